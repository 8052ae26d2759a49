/*
 * Loads and stores the selected serial port slot and the device path behind each slot, using
 * ProfileFile for the file itself. Slots count from 0 in memory and from 1 in the file, and
 * slotName() makes that shift for both directions. Reading starts from the defaults and lays the
 * file's entries over them; writing loads the file first, so it changes its own keys among
 * whatever else is there.
 */
#include "files/LinkSettings.h"

#include "files/ProfileFile.h"

namespace pl::files {

namespace {

constexpr const char* kPortSection = "SERIAL-PORT";
constexpr const char* kPortKey = "PORT";
constexpr const char* kDeviceSection = "PORT-DEVICES";

std::string slotName(int slot)
{
    return "COM" + std::to_string(slot + 1);
}

}  // namespace

LinkSettings::LinkSettings()
{
    for (int i = 0; i < kSlotCount; ++i) portDevices[i] = defaultDevice(i);
}

std::string LinkSettings::defaultDevice(int slot)
{
    return "/dev/ttyS" + std::to_string(slot);
}

std::optional<std::string> LinkSettings::filePath(const std::string& directory)
{
    return ProfileFile::pathIn(directory, kFileName);
}

bool LinkSettings::read(const std::string& directory)
{
    *this = LinkSettings();
    const auto path = filePath(directory);
    if (!path) return false;
    ProfileFile file(*path);
    file.load();
    problem = file.problem();
    const std::string port = file.get(kPortSection, kPortKey, "COM1");
    for (int i = 0; i < kSlotCount; ++i) {
        if (port == slotName(i)) comPortIndex = i;
        const std::string device = file.get(kDeviceSection, slotName(i), "");
        if (!device.empty()) portDevices[i] = device;
    }
    return true;
}

bool LinkSettings::write(const std::string& directory) const
{
    const auto path = filePath(directory);
    if (!path) return false;
    ProfileFile file(*path);
    file.load();
    const int slot = (comPortIndex >= 0 && comPortIndex < kSlotCount) ? comPortIndex : 0;
    bool ok = file.set(kPortSection, kPortKey, slotName(slot));
    for (int i = 0; i < kSlotCount; ++i) {
        // Both branches yield a temporary string, which the reference keeps alive for this pass.
        // An empty path is stored as its default: slot 2 becomes /dev/ttyS2 under COM3.
        const std::string& device = portDevices[i].empty() ? defaultDevice(i) : portDevices[i];
        ok = file.set(kDeviceSection, slotName(i), device) && ok;
    }
    // A value the file cannot hold changes nothing: no other line is rewritten either.
    return ok && file.save();
}

}  // namespace pl::files
