#pragma once
#include <string>
#include <vector>

namespace pl::link {

// One serial device as the system reports it.
struct SerialDevice {
    std::string name;        // device node, e.g. /dev/ttyUSB0
    std::string stableName;  // its link under /dev/serial/by-id; empty when it has none
    std::string description;
    std::string manufacturer;
    std::string product;
    std::string serialNumber;
    int usbVendor = -1;  // -1 when not a USB device
    int usbProduct = -1;

    // What a port slot should hold for it: the stable name, which survives re-plugging and
    // renumbering, when there is one.
    const std::string& slotName() const { return stableName.empty() ? name : stableName; }
    // "USB 0403:6001, serial A1B2C3D4" for USB devices, else empty.
    std::string usbText() const;
};

// The serial devices of this machine: what libserialport enumerates, each with its stable
// name, plus any device that only a stable name points at.
namespace serial_devices {
inline constexpr const char* kByIdDirectory = "/dev/serial/by-id";

std::vector<SerialDevice> list();
// Adds the stable names found in byIdDirectory (links to device nodes) to the devices,
// and appends a device for each link whose target is not among them.
void addStableNames(std::vector<SerialDevice>& devices, const std::string& byIdDirectory);
// The device that path names (its node, its stable name or any link to the same node),
// or nullptr.
const SerialDevice* find(const std::vector<SerialDevice>& devices, const std::string& path);
// Whether the path leads to an existing file (links followed).
bool present(const std::string& path);
}  // namespace serial_devices

}  // namespace pl::link
