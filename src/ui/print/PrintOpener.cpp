/*
 * Runs the print and export commands with the desktop's dialogs, using a prompts object that lives
 * for one call.
 */
#include "frame/DialogHost.h"
#include "print/PrintCommands.h"
#include "print/PrintPrompts.h"

namespace pl::ui {

bool printProject(DialogHost& host)
{
    QtPrintPrompts prompts;
    return print_commands::printProject(host, prompts);
}

bool exportReportPdf(DialogHost& host)
{
    QtPrintPrompts prompts;
    return print_commands::exportReportPdf(host, prompts);
}

}  // namespace pl::ui
