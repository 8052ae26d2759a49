/*
 * Keeps the choice of serial port: the slot in use, the device path of each slot and the index of
 * the baud rate. The values live in link_ and port_, which this class reads and changes. load()
 * takes them from the settings file, and follow() does so again when the file's stamp differs from
 * seen_. Choosing another device resets the rate index to 0, so that the rate is tested again.
 */
#include "session/LinkSelection.h"

#include <sys/stat.h>

#include "link/ComPort.h"
#include "link/LinkState.h"
#include "link/PosixSerialPortFactory.h"

namespace pl::session {

std::vector<LinkSelection::Detected> LinkSelection::detect()
{
    return link::serial_devices::list();
}

const LinkSelection::Detected* LinkSelection::find(const std::vector<Detected>& detected,
                                                   const std::string& path)
{
    return link::serial_devices::find(detected, path);
}

bool LinkSelection::present(const std::string& path)
{
    return link::serial_devices::present(path);
}

PortProblem LinkSelection::probe(const std::string& device)
{
    link::PosixSerialPortFactory factory;
    link::OpenFailure failure;
    if (factory.open(device, 19200, failure)) return {};
    PortProblem problem = failure.problem;
    // A failed open without a stated kind becomes Other, so that None is not returned for a device
    // that did not open.
    if (problem.kind == PortProblem::Kind::None) problem.kind = PortProblem::Kind::Other;
    return problem;
}

int LinkSelection::slot() const
{
    return link_.ComPortIndex.load();
}

LinkSelection::Devices LinkSelection::devices() const
{
    Devices d;
    for (int i = 0; i < files::LinkSettings::kSlotCount; ++i)
        d[static_cast<std::size_t>(i)] = port_.devicePath(i);
    return d;
}

std::string LinkSelection::device(int slot) const
{
    return port_.devicePath(slot);
}

int LinkSelection::rateIndex() const
{
    return link_.BaudRateIndex.load();
}

bool LinkSelection::choose(int slot, const Devices& devices)
{
    // A slot out of range falls back to the first one, which keeps the index into `devices` valid.
    if (slot < 0 || slot >= files::LinkSettings::kSlotCount) slot = 0;
    // Compared before anything is stored; afterwards the values would be equal. A new path in any
    // slot counts, not just in the chosen one.
    const bool changed = slot != this->slot() || devices != this->devices();
    for (int i = 0; i < files::LinkSettings::kSlotCount; ++i)
        port_.setDevicePath(i, devices[static_cast<std::size_t>(i)]);
    link_.ComPortIndex.store(slot);
    // The port open on the old device stays open until the rate is tested again.
    if (changed) link_.BaudRateIndex.store(0);
    return changed;
}

// The device paths stay as they are; only the slot and the rate go back to 0.
void LinkSelection::startOver()
{
    link_.ComPortIndex.store(0);
    link_.BaudRateIndex.store(0);
}

LinkSelection::Stamp LinkSelection::stampOf(const std::string& directory)
{
    Stamp stamp;
    const std::optional<std::string> path = files::LinkSettings::filePath(directory);
    struct stat st {};
    // Without a readable file the stamp keeps its defaults, so a file that stays missing does not
    // look like a change.
    if (!path || ::stat(path->c_str(), &st) != 0) return stamp;
    stamp.modified = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    stamp.size = static_cast<std::int64_t>(st.st_size);
    // Tells apart a file replaced by another of the same size and time.
    stamp.inode = static_cast<std::uint64_t>(st.st_ino);
    return stamp;
}

files::ProfileProblem LinkSelection::load(const std::string& directory)
{
    files::LinkSettings settings;
    settings.read(directory);
    seen_ = stampOf(directory);
    // Applied even when the settings report a problem, unlike in follow(); the caller learns of it
    // from the result.
    apply(settings);
    return settings.problem;
}

bool LinkSelection::follow(const std::string& directory)
{
    if (stampOf(directory) == seen_) return false;
    files::LinkSettings settings;
    settings.read(directory);
    // Noted before the problem is checked, so an unusable file is read once and not again until it
    // changes.
    seen_ = stampOf(directory);
    // A file that cannot be used now keeps what the link has: it was fine when loaded.
    if (settings.problem) return false;
    apply(settings);
    return true;
}

// To be called after this program has written the settings itself; otherwise follow() would take
// that write for a change from outside.
void LinkSelection::noteWritten(const std::string& directory)
{
    seen_ = stampOf(directory);
}

}  // namespace pl::session
