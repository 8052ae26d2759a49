/*
 * Each function builds one diagnosis dialog on the stack, runs it in its own slot through the host
 * and then returns true; two of them pass the dialog's modified() on to the workspace's
 * projectModified.
 */
#include "Workspace.h"
#include "diagnosis/SerialSetpointDialog.h"
#include "diagnosis/StatusInfoDialog.h"
#include "diagnosis/TestFunctionDialog.h"
#include "diagnosis/ValveInfoDialog.h"
#include "frame/DialogHost.h"

namespace pl::ui {

bool openValveInfo(DialogHost& host)
{
    ValveInfoDialog dialog(host.ui, host.owner);
    host.runInSlot(DialogSlotId::ValveInfo, dialog);
    return true;
}

bool openStatusInfo(DialogHost& host)
{
    // Cleared before the dialog is built, so that it does not start with a status still marked
    // valid from earlier.
    host.ui.workspace().statusInfo.StatusValid = 0;
    StatusInfoDialog dialog(host.ui, host.owner);
    host.runInSlot(DialogSlotId::StatusInfo, dialog);
    return true;
}

bool openSerialSetpoint(DialogHost& host)
{
    SerialSetpointDialog dialog(host.ui, host.owner);
    host.runInSlot(DialogSlotId::SerialSetpoint, dialog);
    // The result code is not looked at, so a change counts however the dialog was closed.
    if (dialog.modified()) host.ui.workspace().projectModified = true;
    return true;
}

bool openTestFunction(DialogHost& host)
{
    TestFunctionDialog dialog(host.ui, host.owner);
    // Only a dialog that ends with OK could have changed project data; this one has Cancel only.
    if (host.runInSlot(DialogSlotId::TestFunction, dialog) == QDialog::Accepted && dialog.modified()) {
        host.ui.workspace().projectModified = true;
    }
    return true;
}

}  // namespace pl::ui
