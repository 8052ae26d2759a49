#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "files/LinkSettings.h"
#include "link/PortProblem.h"
#include "link/SerialDevices.h"

namespace pl::link {
struct LinkState;
class ComPort;
}  // namespace pl::link

namespace pl::session {

using link::PortProblem;

// The one owner of what the link talks through: the selected slot, the device each slot
// stands for, and the rate found on it. The Serial Port dialog, the command-line tool, a
// project load and a changed RGL_com.ini all go through here, so whenever the selected device
// changes the rate is forgotten and the next request opens the new device and tests its rate.
class LinkSelection {
public:
    using Devices = std::array<std::string, files::LinkSettings::kSlotCount>;

    LinkSelection(link::LinkState& link, link::ComPort& port) : link_(link), port_(port) {}

    int slot() const;
    Devices devices() const;
    std::string device(int slot) const;
    std::string selectedDevice() const { return device(slot()); }
    // 0 until the engine has found the valve's rate; 2 = 19200, 3 = 57600.
    int rateIndex() const;

    // A serial device of this machine, as the Serial Port dialog and `ports` offer it.
    using Detected = link::SerialDevice;
    // The serial devices of this machine, each with its stable name.
    static std::vector<Detected> detect();
    // The detected device that `path` names (its node, its stable name or a link to it), or null.
    static const Detected* find(const std::vector<Detected>& detected, const std::string& path);
    // Whether `path` leads to an existing file (links followed).
    static bool present(const std::string& path);
    // Opens `device` as the link would and closes it again: Kind::None when it can be opened,
    // else why not (for a message before the threads start).
    static PortProblem probe(const std::string& device);

    // Selects `slot` with these devices; true when anything changed (the rate is then tested
    // again by the next request). Change only while the engine is idle.
    bool choose(int slot, const Devices& devices);
    bool apply(const files::LinkSettings& settings)
    {
        return choose(settings.comPortIndex, settings.portDevices);
    }

    // Back to the first slot with the rate unknown, as a new or loaded project starts (a load
    // then applies RGL_com.ini). Change only while the engine is idle.
    void startOver();

    // Reads RGL_com.ini in `directory` and applies it. Remembers the file's stamp for follow().
    files::ProfileProblem load(const std::string& directory);
    // Applies RGL_com.ini again when it changed since it was last loaded or followed (another
    // program, e.g. the command-line tool's `ports --assign`, rewrote it). True when it did.
    bool follow(const std::string& directory);
    // The file as this program last wrote it: not a change to follow.
    void noteWritten(const std::string& directory);

private:
    struct Stamp {
        std::int64_t modified = -1;
        std::int64_t size = -1;
        std::uint64_t inode = 0;
        bool operator==(const Stamp&) const = default;
    };
    static Stamp stampOf(const std::string& directory);

    link::LinkState& link_;
    link::ComPort& port_;
    Stamp seen_;
};

}  // namespace pl::session
