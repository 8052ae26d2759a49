#pragma once

// The numbered texts by name: the one place a text's number is written. Windows, the report
// and the command-line tool call text(id::…) instead of keeping numbers of their own.
namespace pl::text::id {

// Shared words.
inline constexpr unsigned Error = 6;
inline constexpr unsigned Cancel = 39;
inline constexpr unsigned NoValue = 134;  // " -- ", where the valve has given no value yet
inline constexpr unsigned Custom = 130;
inline constexpr unsigned Factory = 132;
inline constexpr unsigned Write = 143;
inline constexpr unsigned Read = 144;
inline constexpr unsigned Valve = 140;
inline constexpr unsigned Close = 334;
inline constexpr unsigned NoBackup = 806;     // write without backing the valve's values up first…
inline constexpr unsigned NothingSent = 502;  // "Nothing was sent to the valve: a value is outs…"
inline constexpr unsigned ProgramTitle = 32024;

// The printed report.
inline constexpr unsigned ProjectInfo = 30;
inline constexpr unsigned CannotStartPrint = 34;
inline constexpr unsigned ProjectHeading = 40;
inline constexpr unsigned ProjectFileName = 41;
inline constexpr unsigned ProjectName = 42;
inline constexpr unsigned ProjectVersion = 43;
inline constexpr unsigned CompanyHeading = 44;
inline constexpr unsigned CompanyName = 45;
inline constexpr unsigned CompanyAddress = 46;
inline constexpr unsigned CompanyCity = 47;
inline constexpr unsigned CompanyPhoneFax = 48;
inline constexpr unsigned CompanyEmail = 49;
inline constexpr unsigned Parameters = 55;
inline constexpr unsigned Page = 57;
inline constexpr unsigned PrintDate = 58;
inline constexpr unsigned PrintTime = 59;
inline constexpr unsigned ExportReport = 404;
inline constexpr unsigned CannotWriteReport = 520;
inline constexpr unsigned PdfFilter = 521;

// Scope set-up.
inline constexpr unsigned ScopeSetup = 60;
inline constexpr unsigned AnalogChannel1 = 61;  // .. 64 channel 4
inline constexpr unsigned BinaryChannel1 = 65;  // .. 68 channel 4
inline constexpr unsigned RollMode = 69;
inline constexpr unsigned TriggerChannel = 70;
inline constexpr unsigned Trigger = 71;
inline constexpr unsigned TriggerSlope = 72;
inline constexpr unsigned Falling = 73;
inline constexpr unsigned Rising = 74;
inline constexpr unsigned TriggerValue = 75;
inline constexpr unsigned SampleRate = 76;
inline constexpr unsigned AcquisitionMode = 77;
inline constexpr unsigned StepMode = 78;
inline constexpr unsigned RampMode = 79;
inline constexpr unsigned TriggerMode = 80;
inline constexpr unsigned SetpointBegin = 81;
inline constexpr unsigned SetpointEnd = 82;
inline constexpr unsigned RampTime = 83;
inline constexpr unsigned AcquisitionTime = 145;
inline constexpr unsigned MasterSlave = 352;
inline constexpr unsigned Master = 353;
inline constexpr unsigned Slave = 354;

// Calibration.
inline constexpr unsigned CalibrationTitle = 84;
inline constexpr unsigned DisplayMatrix = 92;
inline constexpr unsigned CalibrationProgress = 135;
inline constexpr unsigned SelectArray = 136;
inline constexpr unsigned TemperatureArray = 137;
inline constexpr unsigned Temperature = 138;
inline constexpr unsigned OutsideTemperature = 139;
inline constexpr unsigned MatrixValues = 178;
inline constexpr unsigned OffsetDac = 179;
inline constexpr unsigned SpanDac = 180;
inline constexpr unsigned CalibrationMatrixTitle = 326;
inline constexpr unsigned DisplayFactor = 327;
inline constexpr unsigned DecimalPoint = 328;
inline constexpr unsigned DecimalPointNo = 329;  // .. 332 Left
inline constexpr unsigned CopyEchoes = 355;
inline constexpr unsigned TargetDiffers = 440;
inline constexpr unsigned CalibrationState = 441;
inline constexpr unsigned TargetHeading = 442;
inline constexpr unsigned EchoHeading = 443;
inline constexpr unsigned CalibrationSettingsTitle = 444;
inline constexpr unsigned NeedsWriteEnable = 445;
inline constexpr unsigned NeedsCopy = 446;
inline constexpr unsigned MatricesOnly = 447;

// Parameters.
inline constexpr unsigned ParametersTitle = 191;
inline constexpr unsigned ParameterSetting = 192;
inline constexpr unsigned CopyFromValve = 193;
inline constexpr unsigned ForwardOffset = 194;
inline constexpr unsigned ForwardGain = 196;
inline constexpr unsigned SlaveOffset = 349;
inline constexpr unsigned SlaveGain = 350;
inline constexpr unsigned ValuesDiffer = 380;  // "%d values differ from the valve"
inline constexpr unsigned OneValueDiffers = 381;
inline constexpr unsigned NoValueDiffers = 382;
inline constexpr unsigned NotReadYet = 383;

// Further windows, messages and the command-line tool.
inline constexpr unsigned AboutPneumalinkSoftware = 114;  // "About - Pneumalink Software "
inline constexpr unsigned ProgramVersion = 115;           // "Program Version"
inline constexpr unsigned OK = 7;                         // "OK"
inline constexpr unsigned CouldNotOpen = 25;              // "Could not open File\n"
inline constexpr unsigned HelpTitle = 362;                // "Help"
inline constexpr unsigned NotRegular = 364;               // "It is not a regular file."
inline constexpr unsigned AppTitle = 57344;               // "Pneumalink Software"
inline constexpr unsigned UnknownName = 31;               // "UNKNOWN"
inline constexpr unsigned SaveQuestion = 32;       // "Do you want to save the modified project ? …"…"
inline constexpr unsigned ExitRefused = 113;       // "Communication active. Exit not possible!\nPres…"
inline constexpr unsigned SerialSetpointOn = 421;  // "Serial Setpoint is ON. Switch it OFF befo…"
inline constexpr unsigned Caution = 357;           // " !!! Caution !!! \n Only authorized personnel is a…"
inline constexpr unsigned ExportPicture = 400;     // "Export Picture…"
inline constexpr unsigned ExportData = 401;        // "Export Data…"
inline constexpr unsigned StepAnalysis = 402;      // "Step Analysis"
inline constexpr unsigned LoadReference = 403;     // "Load Reference…"
inline constexpr unsigned ValveHistory = 760;      // "Valve History…"
inline constexpr unsigned OpenLongTermLog = 700;   // "Open Long-Term Log…"
inline constexpr unsigned CommunicationError = 106;   // "Communication Error"
inline constexpr unsigned FirmwareTooOld = 348;       // "Controller Firmware must be greater 4"…"
inline constexpr unsigned OpenProject = 26;           // "Open Project"
inline constexpr unsigned NoProject = 27;             // "No Project is open"
inline constexpr unsigned SaveProject = 28;           // "Save Project"
inline constexpr unsigned ProjectFiles = 50;          // "Project Files"
inline constexpr unsigned AllFiles = 51;              // "All Files"
inline constexpr unsigned ReplaceQuestion = 360;      // "This project file exists already. Do you w…"
inline constexpr unsigned NameShortened = 361;        // "The file name is longer than a project can s…"
inline constexpr unsigned SettingsUnusable = 363;     // "A settings file cannot be used. The progr…"
inline constexpr unsigned SettingsTooLarge = 365;     // "It is larger than 1 MiB."
inline constexpr unsigned SettingsEncoding = 366;     // "Its text encoding cannot be read."
inline constexpr unsigned DatasChangedYouReally = 1;  // "Data's are changed. Do you really want…"
inline constexpr unsigned FileLabel = 4;              // "File: "
inline constexpr unsigned UnknownState = 8;           // "--"
inline constexpr unsigned ProjectLabel = 10;          // "Project: "
inline constexpr unsigned SetpointLabel = 129;        // "Setpoint: "
inline constexpr unsigned ParameterSetLabel = 133;    // "Parameter Set: "
inline constexpr unsigned NormalSetpoint = 216;       // "Normal (0 - 100%)"
inline constexpr unsigned WaitingForValve = 489;      // "Waiting for the valve on %1: no answer for…"
inline constexpr unsigned ManualTitle = 600;          // "Pneumalink Help"
inline constexpr unsigned ManualContents = 602;       // "Contents"
inline constexpr unsigned ManualSearch = 603;         // "Search the manual"
inline constexpr unsigned ManualNoMatch = 604;        // "No section holds all these words."
inline constexpr unsigned SerialPortMissing = 487;    // "(missing)"
inline constexpr unsigned SerialPort = 2;             // "Serial Port"
inline constexpr unsigned ComPort = 38;               // "Com Port"
inline constexpr unsigned LinkSendFailed = 490;       // "communication error: %1 could not be sent o…"
inline constexpr unsigned LinkNoAnswer = 491;         // "communication error: no answer to %1 on %2…"…"
inline constexpr unsigned LinkBadAnswer = 492;        // "communication error: bad answer to %1 on %2……"
inline constexpr unsigned LinkNoValve = 493;          // "no valve answers on %1 at 19200 or 57600 baud……"
inline constexpr unsigned LinkRefused = 494;          // "valve on %1 refused: %2 (reports %3)"
inline constexpr unsigned LinkHardStop = 495;         // "hard stop: no valve reached on %1"
inline constexpr unsigned LinkDeviceGone = 503;       // "the device %1 disappeared (unplugged, or it…"
inline constexpr unsigned LinkDeviceGoneAdvice = 496;      // "Is the adapter still plugged in? Plug…"
inline constexpr unsigned LinkNoAnswerAdvice = 497;        // "The valve stopped answering. Is it powe…"
inline constexpr unsigned LinkBadAnswerAdvice = 498;       // "The line is noisy: check the cable and…"
inline constexpr unsigned LinkNoValveAdvice = 499;         // "Is the valve powered and connected to th…"
inline constexpr unsigned PartlyWrittenParameters = 500;   // "The valve may hold a partly writte…"
inline constexpr unsigned PartlyWrittenCalibration = 501;  // "The valve may hold a partly writt…"
inline constexpr unsigned NotStepMode = 470;     // "A step analysis needs a step recording; this o…"
inline constexpr unsigned NotANumber = 560;      // "The recording holds a value that is no number a…"
inline constexpr unsigned MissingSamples = 561;  // "The recording holds samples up to %1 s only…"
inline constexpr unsigned StepAndBack = 562;     // "The setpoint steps at %1 s and comes back befo…"
inline constexpr unsigned NoChannelShowsSetpoint = 471;  // "No channel shows the setpoint: Anal…"
inline constexpr unsigned NoChannelShowsMeasured = 472;  // "No channel shows the measured press…"
inline constexpr unsigned SwitchedOffHoldsNo = 473;      // "%1 is switched off and holds no signal"…"
inline constexpr unsigned SetpointMeasuredPressureCannot = 474;  // "Setpoint and measured press…"
inline constexpr unsigned RecordingTooShortStep = 475;           // "The recording is too short for a ste…"
inline constexpr unsigned SetpointNotStepStays = 476;            // "The setpoint does not step: it stays…"
inline constexpr unsigned RecordingStartsStepThere = 477;        // "The recording starts with the ste…"
inline constexpr unsigned StepComesTooLate = 478;            // "The step comes too late, at %1 s: it must…"
inline constexpr unsigned MeasuredPressureAlreadyNew = 479;  // "The measured pressure is alread…"
inline constexpr unsigned NoAccess = 480;         // "No access to the serial port %1: the user %2 may…"
inline constexpr unsigned NoAccessRelogin = 481;  // "No access to the serial port %1 yet: the u…"
inline constexpr unsigned NoAccessNoGroup = 482;  // "No access to the serial port %1: the user…"
inline constexpr unsigned PortProblemBusyHolder = 483;  // "The serial port %1 is busy: %2 is us…"
inline constexpr unsigned PortProblemBusy = 484;        // "The serial port %1 is busy: another progra…"
inline constexpr unsigned PortProblemMissing = 485;     // "The serial port %1 does not exist.\nIs…"
inline constexpr unsigned PortProblemOther = 486;       // "The serial port %1 cannot be opened: %2."…"
inline constexpr unsigned NewProject = 29;              // "New Project"
inline constexpr unsigned ManualNotFound = 601;         // the manual's files were not found
inline constexpr unsigned PaneNameTemplate = 3;         // widest text of a status bar's name pane…
inline constexpr unsigned PaneValueTemplate = 9;        // widest text of a status bar's value pane…

// Further windows, messages and the command-line tool.
inline constexpr unsigned LongTermLogFilter = 702;    // "Pneumalink logs (*.pllog);;All files (*)…"
inline constexpr unsigned LongTermCannotOpen = 708;   // "%1 cannot be opened as a long-term log:…"
inline constexpr unsigned LongTermWindowTitle = 701;  // "Long-Term Log"
inline constexpr unsigned LongTermExport = 706;       // "Export Shown Range…"
inline constexpr unsigned LongTermGapAt = 709;        // "Gap: %1, from %2 to %3"
inline constexpr unsigned LongTermNoSample = 710;     // "no sample here"
inline constexpr unsigned LongTermSelectFirst = 711;  // "Select a window first: drag across the…"
inline constexpr unsigned LongTermWindowGap = 712;    // "The selected window holds a gap; a step…"
inline constexpr unsigned LongTermChannels = 713;     // "A step analysis needs Analog Channel 1 sh…"
inline constexpr unsigned LongTermStatus = 715;       // "%1 samples, gaps: %2, from %3 to %4"
inline constexpr unsigned LongTermGrowing = 720;      // "(still being written)"
inline constexpr unsigned LongTermDamaged = 722;      // "Part of the log is damaged and is not show…"
inline constexpr unsigned LongTermWindow = 724;       // "Window: %1 to %2 (%3 s)"
inline constexpr unsigned LongTermDataFilter = 409;   // "CSV data (*.csv)"
inline constexpr unsigned LongTermCannotWrite = 410;  // "Cannot write %1:\n%2"
inline constexpr unsigned LongTermFigureNames = 460;  // "Dead Time"
inline constexpr unsigned LongTermNotReached = 468;   // "not reached"
inline constexpr unsigned CharacterNotAllowed = 33;   // "Character not allowed! "
inline constexpr unsigned FolderFailed = 488;         // "The working folder %1 cannot be created: %2.\…"
inline constexpr unsigned LongTermZoomIn = 703;
inline constexpr unsigned LongTermZoomOut = 704;
inline constexpr unsigned LongTermWholeLog = 705;
inline constexpr unsigned LongTermStepAnalysis = 707;
inline constexpr unsigned GapSpoiledSample = 716;  // .. 719 by gap reason: stream lost, device…

}  // namespace pl::text::id
