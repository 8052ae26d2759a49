#include "PortList.h"

#include <cctype>

#include "files/LinkSettings.h"
#include "link/SerialDevices.h"

namespace pl::cli {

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
    return std::make_pair(slot[0] - '1', text.substr(eq + 1));
}

Outcome port_list::list(CliContext& ctx, const std::vector<std::string>& assignments)
{
    const std::string command = "ports";
    files::LinkSettings settings;
    settings.read(ctx.directory);
    if (!assignments.empty()) {
        for (const std::string& a : assignments) {
            const auto parsed = parseAssignment(a);
            if (!parsed) {
                return Outcome::fail(ExitUsage, command + ": " + a + ": give COM1..COM8=DEVICE");
            }
            settings.portDevices[static_cast<std::size_t>(parsed->first)] = parsed->second;
        }
        if (!settings.write(ctx.directory)) {
            return Outcome::fail(ExitFile, command + ": cannot write " + files::LinkSettings::kFileName +
                                               " in " + ctx.directory);
        }
    }

    const std::vector<link::SerialDevice> devices = link::SerialDevices::list();
    Report::Json ports = Report::Json::array();
    std::vector<std::string> lines{"[Ports]"};
    for (const link::SerialDevice& d : devices) {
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
        const bool present = link::SerialDevices::present(device);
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
