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
inline constexpr unsigned NoBackup = 806;     // write without backing the valve's values up first……
inline constexpr unsigned NothingSent = 502;  // "Nothing was sent to the valve: a value is outs…"
inline constexpr unsigned ProgramTitle = 32024;
inline constexpr unsigned OK = 7;
inline constexpr unsigned No = 19;
inline constexpr unsigned Yes = 119;
inline constexpr unsigned On = 35;
inline constexpr unsigned Off = 36;
inline constexpr unsigned High = 104;
inline constexpr unsigned Low = 105;
inline constexpr unsigned Disabled = 181;
inline constexpr unsigned Enabled = 182;
inline constexpr unsigned Green = 295;
inline constexpr unsigned Yellow = 296;
inline constexpr unsigned Red = 297;
inline constexpr unsigned CopyToClipboard = 420;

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
inline constexpr unsigned SelectPrintTitle = 52;
inline constexpr unsigned PrintObject = 53;
inline constexpr unsigned PrintAll = 54;
inline constexpr unsigned Parameters = 55;
inline constexpr unsigned PrintScopeView = 56;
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
inline constexpr unsigned SignalNone = 337;  // "none": the analog channel is switched off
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
// The pages by the text of their tab; the dialog's own title above stands for the one setting
// outside the tabs, and the shared Error for the error page.
inline constexpr unsigned ControlTab = 195;
inline constexpr unsigned SetpointTab = 214;
inline constexpr unsigned AnalogTab = 242;
inline constexpr unsigned AutosafeTab = 252;
inline constexpr unsigned DigitalInputTab = 265;
inline constexpr unsigned DisplayKeysTab = 279;
inline constexpr unsigned DigitalOutTab = 336;
// Printed headings above a group of rows.
inline constexpr unsigned AnalogIn2Heading = 243;
inline constexpr unsigned AutosafeTimingHeading = 261;
inline constexpr unsigned LedHeading = 294;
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
inline constexpr unsigned CouldNotOpen = 25;              // "Could not open File\n"
inline constexpr unsigned HelpTitle = 362;                // "Help"
inline constexpr unsigned NotRegular = 364;               // "It is not a regular file."
inline constexpr unsigned AppTitle = 57344;               // "Pneumalink Software"
inline constexpr unsigned UnknownName = 31;               // "UNKNOWN"
inline constexpr unsigned SaveQuestion = 32;       // "Do you want to save the modified project ? …"……"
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
inline constexpr unsigned FirmwareTooOld = 348;       // "Controller Firmware must be greater 4"…"…"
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
inline constexpr unsigned LinkNoAnswer = 491;    // "communication error: no answer to %1 on %2…"……"
inline constexpr unsigned LinkBadAnswer = 492;   // "communication error: bad answer to %1 on %2……"
inline constexpr unsigned LinkNoValve = 493;     // "no valve answers on %1 at 19200 or 57600 baud……"
inline constexpr unsigned LinkRefused = 494;     // "valve on %1 refused: %2 (reports %3)"
inline constexpr unsigned LinkHardStop = 495;    // "hard stop: no valve reached on %1"
inline constexpr unsigned LinkDeviceGone = 503;  // "the device %1 disappeared (unplugged, or it…"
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
inline constexpr unsigned SetpointNotStepStays = 476;        // "The setpoint does not step: it stays……"
inline constexpr unsigned RecordingStartsStepThere = 477;    // "The recording starts with the ste…"
inline constexpr unsigned StepComesTooLate = 478;            // "The step comes too late, at %1 s: it must…"
inline constexpr unsigned MeasuredPressureAlreadyNew = 479;  // "The measured pressure is alread…"
inline constexpr unsigned NoAccess = 480;         // "No access to the serial port %1: the user %2 may……"
inline constexpr unsigned NoAccessRelogin = 481;  // "No access to the serial port %1 yet: the u…"
inline constexpr unsigned NoAccessNoGroup = 482;  // "No access to the serial port %1: the user……"
inline constexpr unsigned PortProblemBusyHolder = 483;  // "The serial port %1 is busy: %2 is us…"
inline constexpr unsigned PortProblemBusy = 484;        // "The serial port %1 is busy: another progra…"
inline constexpr unsigned PortProblemMissing = 485;     // "The serial port %1 does not exist.\nIs……"
inline constexpr unsigned PortProblemOther = 486;       // "The serial port %1 cannot be opened: %2."…"
inline constexpr unsigned NewProject = 29;              // "New Project"
inline constexpr unsigned ManualNotFound = 601;         // the manual's files were not found
inline constexpr unsigned PaneNameTemplate = 3;         // widest text of a status bar's name pane……
inline constexpr unsigned PaneValueTemplate = 9;        // widest text of a status bar's value pane……
inline constexpr unsigned LongTermLogFilter = 702;      // "Pneumalink logs (*.pllog);;All files (*)…"
inline constexpr unsigned LongTermCannotOpen = 708;     // "%1 cannot be opened as a long-term log:…"
inline constexpr unsigned LongTermWindowTitle = 701;    // "Long-Term Log"
inline constexpr unsigned LongTermExport = 706;         // "Export Shown Range…"
inline constexpr unsigned LongTermGapAt = 709;          // "Gap: %1, from %2 to %3"
inline constexpr unsigned LongTermNoSample = 710;       // "no sample here"
inline constexpr unsigned LongTermSelectFirst = 711;    // "Select a window first: drag across the…"
inline constexpr unsigned LongTermWindowGap = 712;      // "The selected window holds a gap; a step……"
inline constexpr unsigned LongTermChannels = 713;       // "A step analysis needs Analog Channel 1 sh…"
inline constexpr unsigned LongTermStatus = 715;         // "%1 samples, gaps: %2, from %3 to %4"
inline constexpr unsigned LongTermGrowing = 720;        // "(still being written)"
inline constexpr unsigned LongTermDamaged = 722;        // "Part of the log is damaged and is not show…"
inline constexpr unsigned LongTermWindow = 724;         // "Window: %1 to %2 (%3 s)"
inline constexpr unsigned LongTermDataFilter = 409;     // "CSV data (*.csv)"
inline constexpr unsigned LongTermCannotWrite = 410;    // "Cannot write %1:\n%2"
inline constexpr unsigned StepFigureNames = 460;     // "Dead Time", .. 467 in the order of the step figures
inline constexpr unsigned LongTermNotReached = 468;  // "not reached"
inline constexpr unsigned CharacterNotAllowed = 33;  // "Character not allowed! "
inline constexpr unsigned FolderFailed = 488;        // "The working folder %1 cannot be created: %2.\…"
inline constexpr unsigned LongTermZoomIn = 703;
inline constexpr unsigned LongTermZoomOut = 704;
inline constexpr unsigned LongTermWholeLog = 705;
inline constexpr unsigned LongTermStepAnalysis = 707;
inline constexpr unsigned GapSpoiledSample = 716;     // .. 719 by gap reason: stream lost, device…
inline constexpr unsigned RangeLabel = 407;           // "Range:"
inline constexpr unsigned PictureFilter = 408;        // "PNG picture (*.png)"
inline constexpr unsigned ReferenceUnreadable = 541;  // "The reference recording could not be r…"
inline constexpr unsigned ReferenceShort = 542;       // "the file holds %1 bytes; a project file hol…"
inline constexpr unsigned ZoomBack = 102;             // "Zoom Back"
inline constexpr unsigned ReferenceName = 540;        // "Reference: %1"
inline constexpr unsigned Incomplete = 543;           // "Recording incomplete: %1 of %2 samples arrived"
inline constexpr unsigned ShownWindow = 405;          // "Shown window"
inline constexpr unsigned WholeRecording = 406;       // "Whole recording"
inline constexpr unsigned T63 = 462;                  // "T63"
inline constexpr unsigned Overshoot = 465;            // "Overshoot"
inline constexpr unsigned Settling = 466;             // "Settling Time"
inline constexpr unsigned ReadoutTime = 101;          // "Readout Time"

// Serial setpoint.
inline constexpr unsigned SerialSetpointTitle = 166;     // "Serial Setpoint"
inline constexpr unsigned SerialSetpointLabel = 167;     // "Serial Setpoint /%"
inline constexpr unsigned SerialSetpointTransmit = 168;  // "Transmit"
inline constexpr unsigned SerialSetpointCloseHint =
    170;  // "Close only allowed\n if 'Serial Setpoint' is DISAB…"
inline constexpr unsigned SerialSetpointSwitchingOff =
    422;  // "Communication error: the serial setpoint is being …"
inline constexpr unsigned SerialSetpointNotConfirmed =
    423;  // "The valve has not confirmed OFF and may still foll…"

// Test function.
inline constexpr unsigned TestFunctionTitle = 171;      // "Test Function"
inline constexpr unsigned TestFunctionRamp = 173;       // "Ramp"
inline constexpr unsigned TestFunctionStep = 174;       // "Step"
inline constexpr unsigned TestFunctionMultistep = 175;  // "Multistep"
inline constexpr unsigned TestFunctionTimeLabel = 176;  // "Ramp- /Step-Time / sec"

// Valve info.
inline constexpr unsigned ValveInfoCalibrationStatus = 91;    // "Calibration Status"
inline constexpr unsigned ValveInfoTitle = 107;               // "Valve Info"
inline constexpr unsigned ValveInfoPartNumber = 108;          // "Part Number"
inline constexpr unsigned ValveInfoSerialNumber = 109;        // "Serial No."
inline constexpr unsigned ValveInfoWeek = 110;                // "Week"
inline constexpr unsigned ValveInfoYear = 111;                // "Year"
inline constexpr unsigned ValveInfoRead = 112;                // "Read Valve Info"
inline constexpr unsigned ValveInfoFirmware = 120;            // "Controller Firmware"
inline constexpr unsigned ValveInfoProductionDate = 121;      // "Production Date"
inline constexpr unsigned ValveInfoOperationCounter = 122;    // "Operation Counter"
inline constexpr unsigned ValveInfoDays = 123;                // "Days"
inline constexpr unsigned ValveInfoHours = 124;               // "Hours"
inline constexpr unsigned ValveInfoMinutes = 125;             // "Min"
inline constexpr unsigned ValveInfoCalibrationDate = 126;     // "Calibration Date"
inline constexpr unsigned ValveInfoMonth = 127;               // "Month"
inline constexpr unsigned ValveInfoDay = 128;                 // "Day"
inline constexpr unsigned ValveInfoCalibrationCounter = 141;  // "Calibration Counter"
inline constexpr unsigned ValveInfoCalibration = 177;         // "Calibration"

// Status info.
inline constexpr unsigned StatusInfoTitle = 116;     // "Status Info"
inline constexpr unsigned StatusInfoLed = 325;       // "LED"
inline constexpr unsigned StatusInfoBlinking = 424;  // "Blinking"

// Valve history.
inline constexpr unsigned HistoryTitle = 761;      // "Valve History"
inline constexpr unsigned HistoryFile = 762;       // "History:"
inline constexpr unsigned HistoryOpen = 763;       // "Open"
inline constexpr unsigned HistoryValves = 764;     // "Valves"
inline constexpr unsigned HistoryEvents = 765;     // "Events"
inline constexpr unsigned HistoryStepTrend = 766;  // "Step Trend"
inline constexpr unsigned HistorySerial = 767;     // "Serial number"
inline constexpr unsigned HistoryType = 768;       // "Type"
inline constexpr unsigned HistoryLastEvent = 770;  // "Last event"
inline constexpr unsigned HistoryTime = 771;       // "Time (UTC)"
inline constexpr unsigned HistoryEvent = 772;      // "Event"
inline constexpr unsigned HistoryWrite = 773;      // "Write"
inline constexpr unsigned HistoryWho = 774;        // "User@Station"
inline constexpr unsigned HistoryCompare = 775;    // "Compare"
inline constexpr unsigned HistoryRestore = 776;    // "Restore into the Project"
inline constexpr unsigned HistoryParameter = 777;  // "Parameter"
inline constexpr unsigned HistoryAlike = 778;      // "The two sets hold every parameter alike."
inline constexpr unsigned HistorySelectToCompare =
    779;                                            // "Select a parameter write to compare it with its ba…"
inline constexpr unsigned HistoryRestored = 780;    // "The parameter set of event %1 was copied into the …"
inline constexpr unsigned HistoryNoSet = 781;       // "Event %1 holds no parameter set the valve held: it…"
inline constexpr unsigned HistoryCannotRead = 782;  // "The valve history cannot be read: %1"
inline constexpr unsigned HistoryFigure = 783;      // "Figure:"
inline constexpr unsigned HistoryAxis = 784;        // "Change against the first recording, the baseline (…"
inline constexpr unsigned HistoryNoRecording = 785;  // "No step recording of this valve in the history yet…"
inline constexpr unsigned HistoryClose = 786;        // "Close"
inline constexpr unsigned HistoryPage = 787;         // "Page"
inline constexpr unsigned HistoryHeldBefore = 788;   // "held before %1"
inline constexpr unsigned HistoryEventNumber = 789;      // "event %1"
inline constexpr unsigned HistoryKindRead = 790;         // 790..794 in the order of history::EventKind
inline constexpr unsigned HistoryStateWritten = 795;     // "written"
inline constexpr unsigned HistoryStateFailed = 796;      // "failed"
inline constexpr unsigned HistoryStatePartly = 797;      // "partly written"
inline constexpr unsigned HistoryStateUnfinished = 798;  // "unfinished"
inline constexpr unsigned HistoryBackedUp = 799;         // "backed up"
inline constexpr unsigned HistoryNoBackup = 800;         // "no backup (opted out)"
inline constexpr unsigned HistoryOpened = 801;           // "History %1"
inline constexpr unsigned HistoryDiffers = 802;          // "%1 parameters differ."
inline constexpr unsigned HistoryUseForRecording = 803;  // "Use for Recording"
inline constexpr unsigned HistoryRecordingInto = 804;    // "This station's valve history is now %1."
inline constexpr unsigned HistoryNotUsed = 805;          // "This history is not used for recording: %1"

}  // namespace pl::text::id
