/*
 * Builds the device list from the ports libserialport enumerates and joins it with the links of a
 * by-id directory. The two sources are matched by the node each path resolves to, so different
 * paths to one node count as one device. list() sorts only after addStableNames() has run, which
 * puts devices known from a link alone in order too.
 */
#include "link/SerialDevices.h"

#include <libserialport.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace pl::link {

namespace fs = std::filesystem;

namespace {

std::string text(const char* s)
{
    return s != nullptr ? s : "";
}

// The node a path leads to, or the path itself when it cannot be resolved.
std::string resolved(const std::string& path)
{
    // With an error_code a missing path is reported through ec instead of an exception, and the
    // caller gets its own input back.
    std::error_code ec;
    const fs::path real = fs::canonical(path, ec);
    return ec ? path : real.string();
}

}  // namespace

std::string SerialDevice::usbText() const
{
    if (usbVendor < 0 || usbProduct < 0) return {};
    char ids[32];
    // The masks hold each id to four hex digits, so the text fits the buffer; 0x403 prints as
    // 0403.
    std::snprintf(ids, sizeof ids, "USB %04x:%04x", usbVendor & 0xFFFF, usbProduct & 0xFFFF);
    std::string out = ids;
    if (!serialNumber.empty()) out += ", serial " + serialNumber;
    return out;
}

std::vector<SerialDevice> serial_devices::list()
{
    std::vector<SerialDevice> found;
    sp_port** ports = nullptr;
    if (sp_list_ports(&ports) == SP_OK && ports != nullptr) {
        for (int i = 0; ports[i] != nullptr; ++i) {
            sp_port* p = ports[i];
            SerialDevice d;
            d.name = text(sp_get_port_name(p));
            if (d.name.empty()) continue;
            // A bare name such as ttyS0 becomes /dev/ttyS0, so that it can be resolved and
            // compared as a path.
            if (d.name.front() != '/') d.name = "/dev/" + d.name;
            d.description = text(sp_get_port_description(p));
            if (sp_get_port_transport(p) == SP_TRANSPORT_USB) {
                int vid = -1;
                int pid = -1;
                // Both ids stay -1 unless the query succeeds, and usbText() is then empty.
                if (sp_get_port_usb_vid_pid(p, &vid, &pid) == SP_OK) {
                    d.usbVendor = vid;
                    d.usbProduct = pid;
                }
                d.manufacturer = text(sp_get_port_usb_manufacturer(p));
                d.product = text(sp_get_port_usb_product(p));
                d.serialNumber = text(sp_get_port_usb_serial(p));
            }
            found.push_back(std::move(d));
        }
        // The strings were copied into found above, so nothing there points into the list released
        // here.
        sp_free_port_list(ports);
    }
    addStableNames(found, kByIdDirectory);
    std::sort(found.begin(), found.end(),
              [](const SerialDevice& a, const SerialDevice& b) { return a.name < b.name; });
    return found;
}

void serial_devices::addStableNames(std::vector<SerialDevice>& devices, const std::string& byIdDirectory)
{
    std::error_code ec;
    std::vector<fs::path> links;
    // A directory that cannot be opened yields no entries, and the devices simply keep empty
    // stable names.
    for (const fs::directory_entry& e : fs::directory_iterator(byIdDirectory, ec)) links.push_back(e.path());
    // The same order on every machine, whatever the directory's.
    std::sort(links.begin(), links.end());
    for (const fs::path& link : links) {
        const std::string target = resolved(link.string());
        if (target == link.string()) continue;  // dangling: the device has gone
        auto it = std::find_if(devices.begin(), devices.end(),
                               [&](const SerialDevice& d) { return resolved(d.name) == target; });
        if (it == devices.end()) {
            SerialDevice d;
            d.name = target;
            devices.push_back(d);
            // push_back may move the elements, so the iterator is taken afresh.
            it = devices.end() - 1;
        }
        // When several links lead to one node, the first in sorted order wins.
        if (it->stableName.empty()) it->stableName = link.string();
    }
}

const SerialDevice* serial_devices::find(const std::vector<SerialDevice>& devices, const std::string& path)
{
    if (path.empty()) return nullptr;
    // Literal names are compared first, which needs no file access and still matches a listed
    // device whose node has gone. The result points into devices and is valid only while that
    // vector is unchanged.
    for (const SerialDevice& d : devices) {
        if (d.name == path || (!d.stableName.empty() && d.stableName == path)) return &d;
    }
    const std::string target = resolved(path);
    for (const SerialDevice& d : devices) {
        if (resolved(d.name) == target) return &d;
    }
    return nullptr;
}

bool serial_devices::present(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && fs::exists(path, ec);
}

}  // namespace pl::link
