/*
 * Maps a command number to the function that carries it out, passing the caller's host along and
 * handing the result back unchanged. It keeps no state, so a new dialog command needs its case
 * here and an opener declared with the others.
 */
#include <QString>

#include "Workspace.h"
#include "frame/Commands.h"
#include "frame/DialogHost.h"
#include "shell/UiContext.h"

namespace pl::ui {

bool runDialogCommand(int id, DialogHost& host)
{
    switch (id) {
        case CmdParameters:
            return openParameters(host);
        case CmdScopeSetup:
            return openScopeSetup(host);
        case CmdValveInfo:
            return openValveInfo(host);
        case CmdValveHistory:
            return openValveHistory(host);
        case CmdStatusInfo:
            return openStatusInfo(host);
        case CmdSerialSetpoint:
            return openSerialSetpoint(host);
        case CmdTestFunction:
            return openTestFunction(host);
        // Three commands share one opener, which is why the number goes along. The flag is tested
        // first: with calibration disabled the opener is not called and the command reports false.
        case CmdCalibration:
        case CmdCalibration2:
        case CmdCalibrationMatrix:
            return host.ui.workspace().flags.calibrationEnabled && openCalibration(host, id);
        case CmdPrint:
            return printProject(host);
        case CmdExportReportPdf:
            return exportReportPdf(host);
        case CmdExportPicture:
            return exportScopePicture(host);
        case CmdExportData:
            return exportScopeData(host);
        case CmdStepAnalysis:
            return toggleStepAnalysis(host);
        case CmdLoadReference:
            return loadReference(host);
        case CmdOpenLongTermLog:
            return openLongTermLog(host);
        // Lets the caller tell that the number has no case here.
        default:
            return false;
    }
}

}  // namespace pl::ui
