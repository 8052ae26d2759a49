#include "PortList.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <iostream>

#include "ShownText.h"
#include "files/LinkSettings.h"
#include "session/LinkSelection.h"

namespace pl::cli {

namespace {

// Why the settings file cannot be replaced, in the system's words, as far as they can be had
// without writing: the directory or the file refuses it.
std::string writeProblem(const std::string& directory)
{
    const auto path = files::LinkSettings::filePath(directory);
    const std::string dir = directory.empty() ? "." : directory;
    if (::access(dir.c_str(), W_OK) != 0) return std::string("the directory: ") + std::strerror(errno);
    if (path && ::access(path->c_str(), F_OK) == 0 && ::access(path->c_str(), W_OK) != 0)
        return std::strerror(errno);
    return "the file could not be replaced";
}

}  // namespace

std::optional<std::pair<int, std::string>> port_list::parseAssignment(const std::string& text)
{
    const std::size_t eq = text.find('=');
    if (eq == std::string::npos || eq + 1 >= text.size()) return std::nullopt;
    std::string slot = text.substr(0, eq);
    if (slot.size() > 3 && std::toupper(static_cast<unsigned char>(slot[0])) == 'C' &&
        std::toupper(static_cast<unsigned char>(slot[1])) == 'O' &&
        std::toupper(static_cast<unsigned char>(slot[2])) == 'M') {
        slot = slot.substr(3);
    }
    if (slot.size() != 1 || slot[0] < '1' || slot[0] > '8') return std::nullopt;
    // A blank device would be stored as nothing and read back as the slot's default; a control
    // character (a line break) cannot stand in the file.
    const std::string device = text.substr(eq + 1);
    const bool blank = std::all_of(device.begin(), device.end(),
                                   [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; });
    const bool control = std::any_of(device.begin(), device.end(),
                                     [](char c) { return std::iscntrl(static_cast<unsigned char>(c)) != 0; });
    if (blank || control) return std::nullopt;
    return std::make_pair(slot[0] - '1', device);
}

Outcome port_list::list(CliContext& ctx, const std::vector<std::string>& assignments)
{
    const std::string command = "ports";
    files::LinkSettings settings;
    const bool pathTaken = settings.read(ctx.directory);
    if (!assignments.empty()) {
        // Every assignment is checked before the file is touched: one refused changes nothing.
        for (const std::string& a : assignments) {
            const auto parsed = parseAssignment(a);
            if (!parsed) {
                return Outcome::fail(ExitUsage, command + ": " + shown_text::value(a) +
                                                    ": give COM1..COM8=DEVICE, a device path on one line");
            }
            settings.portDevices[static_cast<std::size_t>(parsed->first)] = parsed->second;
        }
        const std::string where =
            std::string(files::LinkSettings::kFileName) + " in " + shown_text::value(ctx.directory);
        if (!pathTaken)
            return Outcome::fail(ExitFile, command + ": cannot write " + where + ": path too long");
        // A file that could not be read is the user's to repair; rewriting it would lose it.
        if (settings.problem) {
            std::string why = settings.problem.describe();
            const std::string defaults = "; the defaults are used";
            if (why.ends_with(defaults)) why.resize(why.size() - defaults.size());
            return Outcome::fail(ExitFile, command + ": " + where + " not changed: " +
                                               shown_text::value(why) + "; repair or remove it first");
        }
        if (!settings.write(ctx.directory)) {
            return Outcome::fail(ExitFile,
                                 command + ": cannot write " + where + ": " + writeProblem(ctx.directory));
        }
    } else if (settings.problem) {
        // As every command that reads the slots says it.
        std::cerr << command << ": " << shown_text::value(settings.problem.describe()) << '\n';
    }

    const std::vector<session::LinkSelection::Detected> devices = session::LinkSelection::detect();
    Report::Json ports = Report::Json::array();
    std::vector<std::string> lines{"[Ports]"};
    for (const session::LinkSelection::Detected& d : devices) {
        Report::Json entry{{"Name", d.name}, {"StableName", d.stableName}, {"Description", d.description}};
        if (d.usbVendor >= 0) {
            entry["UsbVendorId"] = d.usbVendor;
            entry["UsbProductId"] = d.usbProduct;
            entry["Manufacturer"] = d.manufacturer;
            entry["Product"] = d.product;
            entry["SerialNumber"] = d.serialNumber;
        }
        ports.push_back(std::move(entry));
        std::string line = d.name;
        if (!d.stableName.empty()) line += "\t" + d.stableName;
        if (!d.description.empty()) line += "\t" + d.description;
        if (const std::string usb = d.usbText(); !usb.empty()) line += "\t" + usb;
        lines.push_back(std::move(line));
    }
    if (lines.size() == 1) lines.emplace_back("(no serial device found)");
    ctx.report.addJson("Ports", std::move(ports), std::move(lines));

    // A slot keeps its device while the device is away; it is shown as missing, never
    // swapped for another.
    Report::Json slots = Report::Json::array();
    std::vector<std::string> slotLines{"[Slots]"};
    for (int i = 0; i < files::LinkSettings::kSlotCount; ++i) {
        const std::string& device = settings.portDevices[static_cast<std::size_t>(i)];
        const bool present = session::LinkSelection::present(device);
        const bool selected = i == settings.comPortIndex;
        const std::string name = "COM" + std::to_string(i + 1);
        slots.push_back({{"Slot", name}, {"Device", device}, {"Present", present}, {"Selected", selected}});
        slotLines.push_back(name + "\t" + device + (present ? "" : "\tmissing") +
                            (selected ? "\tselected" : ""));
    }
    ctx.report.addJson("Slots", std::move(slots), std::move(slotLines));
    return Outcome::done();
}

}  // namespace pl::cli
