#pragma once
#include <array>
#include <optional>
#include <string>

#include "files/ProfileFile.h"

namespace pl::files {

// The link settings file RGL_com.ini: the selected port slot (section SERIAL-PORT, key PORT,
// "COM1".."COM8") and, because this system has no COM ports, the device path each slot stands
// for (section PORT-DEVICES, keys COM1..COM8; a slot without an entry is /dev/ttyS<n-1>).
// The baud rate is never stored. Other sections and keys in the file survive a rewrite.
//
// The caller copies the results to where the link takes them: comPortIndex to the LinkState's
// ComPortIndex, portDevices to ComPort::setDevicePath.
class LinkSettings {
public:
    static constexpr int kSlotCount = 8;
    static constexpr const char* kFileName = "RGL_com.ini";
    LinkSettings();

    // The device path a slot stands for when the file names none.
    static std::string defaultDevice(int slot);

    // The file in the directory (the bare file name for an empty directory), or nothing when
    // the path would be too long (ProfileFile::kMaxPathLength).
    static std::optional<std::string> filePath(const std::string& directory);

    // Reads the file: a PORT value of exactly "COM1".."COM8" (case-sensitive) selects slot 0..7,
    // anything else, a missing key or a missing file selects 0. Empty device entries keep the
    // default. Returns false only when the path was refused (the defaults are then in place).
    // A file that cannot be used leaves the defaults too and says why in `problem`.
    bool read(const std::string& directory);

    // Writes PORT ("COM1" for an index outside 0..7) and the eight device entries.
    // Returns false when the path is refused, or the file cannot be written or used.
    bool write(const std::string& directory) const;

    int comPortIndex = 0;
    std::array<std::string, kSlotCount> portDevices;
    ProfileProblem problem;  // set by read()
};

}  // namespace pl::files
