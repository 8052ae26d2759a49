/*
 * Runs the valve history dialog on the location set for the working directory, marks the project
 * modified if the dialog reports a change, and returns true however the dialog was closed.
 */
#include "Workspace.h"
#include "frame/DialogHost.h"
#include "history/HistorySetting.h"
#include "history/ValveHistoryDialog.h"
#include "shell/Application.h"

namespace pl::ui {

bool openValveHistory(DialogHost& host)
{
    const std::string directory = Application::workingDirectory().toStdString();
    ValveHistoryDialog dialog(host.ui, host.owner,
                              QString::fromStdString(history::history_setting::location(directory)),
                              QString::fromStdString(directory));
    dialog.exec();
    // The frame updates the title after the command.
    if (dialog.modified()) host.ui.workspace().projectModified = true;
    return true;
}

}  // namespace pl::ui
