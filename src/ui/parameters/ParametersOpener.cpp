#include "Workspace.h"
#include "frame/DialogHost.h"
#include "parameters/ParametersDialog.h"

namespace pl::ui {

bool openParameters(DialogHost& host)
{
    ParametersDialog dialog(host.ui, host.owner);
    host.runInSlot(DialogSlotId::Parameters, dialog);
    // The frame updates the title after the command.
    if (dialog.modified()) host.ui.workspace().projectModified = true;
    return true;
}

}  // namespace pl::ui
