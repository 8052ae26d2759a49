#include "Workspace.h"
#include "frame/DialogHost.h"
#include "history/HistoryStore.h"
#include "history/ValveHistoryDialog.h"

namespace pl::ui {

bool openValveHistory(DialogHost& host)
{
    ValveHistoryDialog dialog(host.ui, host.owner,
                              QString::fromStdString(history::HistoryStore::defaultLocation(false)));
    dialog.exec();
    // The frame updates the title after the command.
    if (dialog.modified()) host.ui.workspace().projectModified = true;
    return true;
}

}  // namespace pl::ui
