#include "calibration/CalibrationTables.h"

namespace pl::ui {

namespace {

using blocks::CalibrationData;
using E = CalibrationEnabling;

// Texts of the rows.
constexpr unsigned kTemperature = 138;
constexpr unsigned kOutside = 139;
constexpr unsigned kValve = 140;
constexpr unsigned kOffsetDac = 179;
constexpr unsigned kSpanDac = 180;
constexpr unsigned kDisplayFactor = 327;
constexpr unsigned kCalibrationState = 441;
constexpr unsigned kCalibrationTitle = 84;
constexpr unsigned kMatrixTitle = 326;
constexpr unsigned kCalibration2Title = 444;
constexpr unsigned kMatricesOnly = 447;

constexpr int kMaxTemperature = 40;
constexpr int kMaxDisplayFactor = 4095;
constexpr int kCalibrationDacMaximum = 4095;
constexpr int kSettingsDacMaximum = 255;

// Offset and span rows, bounded by the DAC the dialog sets.
constexpr SettingRowDef offsetRow(int max, E enabling)
{
    return {.label = "offsetLabel",
            .text = kOffsetDac,
            .target = "offsetTarget",
            .echo = "offsetEcho",
            .field = "OffsetDacTarget",
            .targetField = &CalibrationData::OffsetDacTarget,
            .echoField = &CalibrationData::OffsetDacEcho,
            .echoValid = &CalibrationData::OffsetDacEchoValid,
            .max = max,
            .enabling = enabling};
}
constexpr SettingRowDef spanRow(int max, E enabling)
{
    return {.label = "spanLabel",
            .text = kSpanDac,
            .target = "spanTarget",
            .echo = "spanEcho",
            .field = "SpanDacTarget",
            .targetField = &CalibrationData::SpanDacTarget,
            .echoField = &CalibrationData::SpanDacEcho,
            .echoValid = &CalibrationData::SpanDacEchoValid,
            .max = max,
            .enabling = enabling};
}

constexpr SettingRowDef kTemperatureHeading{.label = "temperatureLabel", .text = kTemperature};
constexpr SettingRowDef kOutsideRow{.label = "outsideLabel",
                                    .text = kOutside,
                                    .target = "outsideTarget",
                                    .echo = "outsideEcho",
                                    .field = "OutsideTemperatureTarget",
                                    .targetField = &CalibrationData::OutsideTemperatureTarget,
                                    .echoField = &CalibrationData::OutsideTemperatureEcho,
                                    .echoValid = &CalibrationData::TemperatureEchoValid,
                                    .max = kMaxTemperature,
                                    .storeWhenLeft = true,
                                    .enabling = E::WhenIdle};
// The valve temperature is never read; its row stays hidden.
constexpr SettingRowDef kValveRow{.label = "valveLabel",
                                  .text = kValve,
                                  .echo = "valveEcho",
                                  .echoField = &CalibrationData::ValveTemperatureEcho,
                                  .echoValid = &CalibrationData::TemperatureEchoValid,
                                  .hidden = true};

constexpr SettingRowDef kCalibrationRows[] = {
    offsetRow(kCalibrationDacMaximum, E::OutsideTransfer),
    spanRow(kCalibrationDacMaximum, E::OutsideTransfer),
    kTemperatureHeading,
    kOutsideRow,
    kValveRow,
};

constexpr SettingRowDef kSettingsRows[] = {
    {.label = "stateLabel",
     .text = kCalibrationState,
     .echo = "calibrationState",
     .echoField = &CalibrationData::CalibrationState,
     .echoValid = &CalibrationData::CalibrationStateValid},
    offsetRow(kSettingsDacMaximum, E::Always),
    spanRow(kSettingsDacMaximum, E::Always),
    // The valve echoes the display factor only as valid: the box shows the stored factor.
    {.label = "displayFactorLabel",
     .text = kDisplayFactor,
     .target = "displayFactor",
     .echo = "displayFactorEcho",
     .targetField = &CalibrationData::DisplayFactor,
     .echoField = &CalibrationData::DisplayFactor,
     .echoValid = &CalibrationData::DisplayFactorValid,
     .max = kMaxDisplayFactor,
     .storeWhenLeft = true},
    kTemperatureHeading,
    kOutsideRow,
    kValveRow,
};

const CalibrationDialogDef kDialogs[] = {
    {CalibrationKind::Calibration, 109, "calibrationDialog", kCalibrationTitle, true, true, true, 0,
     kCalibrationRows, false, "Close"},
    {CalibrationKind::CalibrationMatrix,
     129,
     "calibrationMatrixDialog",
     kMatrixTitle,
     true,
     false,
     false,
     kMatricesOnly,
     {},
     false,
     nullptr},
    {CalibrationKind::CalibrationSettings, 130, "calibrationSettingsDialog", kCalibration2Title, false, false,
     false, 0, kSettingsRows, true, nullptr},
};

}  // namespace

const CalibrationDialogDef& calibrationDialogDef(CalibrationKind kind)
{
    for (const CalibrationDialogDef& d : kDialogs) {
        if (d.kind == kind) return d;
    }
    return kDialogs[0];
}

}  // namespace pl::ui
