/*
 * Maps a menu command to one of the calibration dialogs and its slot, then runs the dialog there.
 */
#include "Workspace.h"
#include "calibration/CalibrationDialog.h"
#include "frame/Commands.h"
#include "frame/DialogHost.h"

namespace pl::ui {

bool openCalibration(DialogHost& host, int command)
{
    CalibrationDialog::Kind kind{};
    DialogSlotId slot{};
    switch (command) {
        case CmdCalibration:
            kind = CalibrationDialog::Kind::Calibration;
            slot = DialogSlotId::Calibration;
            break;
        case CmdCalibration2:
            kind = CalibrationDialog::Kind::CalibrationSettings;
            slot = DialogSlotId::Calibration2;
            break;
        case CmdCalibrationMatrix:
            kind = CalibrationDialog::Kind::CalibrationMatrix;
            slot = DialogSlotId::CalibrationMatrix;
            break;
        // False tells the caller that the command is not a calibration command; no dialog has been
        // built by then.
        default:
            return false;
    }
    CalibrationDialog dialog(kind, host.ui, host.owner);
    host.runInSlot(slot, dialog);
    // The flag is only ever set here, so an unchanged dialog leaves earlier project changes
    // marked.
    if (dialog.modified()) host.ui.workspace().projectModified = true;
    return true;
}

}  // namespace pl::ui
