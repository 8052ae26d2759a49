#include "frame/DialogHost.h"
#include "print/PrintCommands.h"
#include "print/PrintPrompts.h"

namespace pl::ui {

bool printProject(DialogHost& host)
{
    QtPrintPrompts prompts;
    return PrintCommands::printProject(host, prompts);
}

bool exportReportPdf(DialogHost& host)
{
    QtPrintPrompts prompts;
    return PrintCommands::exportReportPdf(host, prompts);
}

}  // namespace pl::ui
