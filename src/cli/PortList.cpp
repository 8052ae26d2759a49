#include "PortList.h"

#include <libserialport.h>

namespace pl::cli {

Outcome PortList::list(CliContext& ctx)
{
    sp_port** ports = nullptr;
    if (sp_list_ports(&ports) != SP_OK || ports == nullptr) {
        return Outcome::fail(ExitCommunication, "ports: the serial ports could not be listed");
    }
    Report::Json list = Report::Json::array();
    std::vector<std::string> lines;
    for (int i = 0; ports[i] != nullptr; ++i) {
        const char* name = sp_get_port_name(ports[i]);
        const char* description = sp_get_port_description(ports[i]);
        const std::string n = name != nullptr ? name : "";
        const std::string d = description != nullptr ? description : "";
        list.push_back(Report::Json{{"Name", n}, {"Description", d}});
        lines.push_back(n + "\t" + d);
    }
    sp_free_port_list(ports);
    ctx.report.addJson("Ports", std::move(list), std::move(lines));
    return Outcome::done();
}

}  // namespace pl::cli
