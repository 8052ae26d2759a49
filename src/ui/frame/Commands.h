#pragma once

namespace pl::ui {

// Command numbers of the menu and the accelerators.
enum Command : int {
    CmdHelp = 32001,
    CmdAbout = 32002,
    CmdDebug = 32003,
    CmdNewProject = 32004,
    CmdOpenProject = 32005,
    CmdSaveProject = 32006,
    CmdSaveProjectAs = 32007,
    CmdProjectInfo = 32008,
    CmdResetZoom = 32009,
    CmdSerialPort = 32010,
    CmdValveInfo = 32011,
    CmdShowGrid = 32012,
    CmdSerialSetpoint = 32014,
    CmdPrint = 32015,
    CmdScopeSetup = 32016,
    CmdStartAcquisition = 32017,
    CmdStopAcquisition = 32018,
    CmdExit = 32019,
    CmdParameters = 32020,
    CmdCalibration = 32021,
    CmdNextControl = 32022,
    CmdPreviousControl = 32023,
    CmdEnter = 32025,
    CmdStatusInfo = 32026,
    CmdTestFunction = 32027,
    CmdCalibrationMatrix = 32029,
    CmdCalibration2 = 32030,

    // Beyond the classic menu: appended to the popup of their anchor command (MenuBuilder).
    CmdExportPicture = 32101,
    CmdExportData = 32102,
    CmdStepAnalysis = 32103,
    CmdLoadReference = 32104,
    CmdExportReportPdf = 32105,
    CmdValveHistory = 32106,
    CmdOpenLongTermLog = 32107,
};

}  // namespace pl::ui
