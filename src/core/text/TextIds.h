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
inline constexpr unsigned NoBackup = 806;  // write without backing the valve's values up first
inline constexpr unsigned NothingSent =
    502;  // "Nothing was sent to the valve: a value is outside its range."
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

}  // namespace pl::text::id
