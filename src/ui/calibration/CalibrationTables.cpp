/*
 * Describes the calibration dialogs as constant data, so that one dialog class can build them all.
 * Row definitions tie a label, a target box and an echo box to members of CalibrationData; the
 * dialog table combines these rows with the switches for matrices, transfers and captions.
 * calibrationDialogDef hands out references into that table, and the dialogs keep them while they
 * are open.
 */
#include "calibration/CalibrationTables.h"

#include "text/TextIds.h"

namespace pl::ui {

namespace {

using blocks::CalibrationData;
using E = CalibrationEnabling;

// Upper bounds of the target boxes. Offset and span go up to 4095 in the Calibration dialog but
// only to 255 in the settings dialog, although both edit the same members of the block.
constexpr int kMaxTemperature = 40;
constexpr int kMaxDisplayFactor = 4095;
constexpr int kCalibrationDacMaximum = 4095;
constexpr int kSettingsDacMaximum = 255;

// Offset and span rows, bounded by the DAC the dialog sets.
constexpr SettingRowDef offsetRow(int max, E enabling)
{
    // The field text has to match the name a refused write reports, because the settings panel is
    // searched by it to find the box to show.
    return {.label = "offsetLabel",
            .text = text::id::OffsetDac,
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
            .text = text::id::SpanDac,
            .target = "spanTarget",
            .echo = "spanEcho",
            .field = "SpanDacTarget",
            .targetField = &CalibrationData::SpanDacTarget,
            .echoField = &CalibrationData::SpanDacEcho,
            .echoValid = &CalibrationData::SpanDacEchoValid,
            .max = max,
            .enabling = enabling};
}

// Having no echo name is what makes this row a heading, see isHeading().
constexpr SettingRowDef kTemperatureHeading{.label = "temperatureLabel", .text = text::id::Temperature};
// One validity flag, TemperatureEchoValid, covers this echo and the valve temperature's alike.
constexpr SettingRowDef kOutsideRow{.label = "outsideLabel",
                                    .text = text::id::OutsideTemperature,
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
                                  .text = text::id::Valve,
                                  .echo = "valveEcho",
                                  .echoField = &CalibrationData::ValveTemperatureEcho,
                                  .echoValid = &CalibrationData::TemperatureEchoValid,
                                  .hidden = true};

// Offset and span are locked only while a matrix transfer runs, whereas the outside temperature
// needs an idle engine.
constexpr SettingRowDef kCalibrationRows[] = {
    offsetRow(kCalibrationDacMaximum, E::OutsideTransfer),
    spanRow(kCalibrationDacMaximum, E::OutsideTransfer),
    kTemperatureHeading,
    kOutsideRow,
    kValveRow,
};

// The first row has no target, so the calibration state can be read but not entered. Offset and
// span are always enabled here, since this dialog has no matrix transfer to wait for.
constexpr SettingRowDef kSettingsRows[] = {
    {.label = "stateLabel",
     .text = text::id::CalibrationState,
     .echo = "calibrationState",
     .echoField = &CalibrationData::CalibrationState,
     .echoValid = &CalibrationData::CalibrationStateValid},
    offsetRow(kSettingsDacMaximum, E::Always),
    spanRow(kSettingsDacMaximum, E::Always),
    // The valve echoes the display factor only as valid: the box shows the stored factor.
    {.label = "displayFactorLabel",
     .text = text::id::DisplayFactor,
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

// The initialisers are positional and must follow the member order of CalibrationDialogDef. The
// settings spans point at the row arrays above, which live as long as the program. An empty span,
// as for the matrix dialog, means that no settings panel is built. "Close" is used only while no
// language library is loaded; otherwise the button takes the Cancel text.
const CalibrationDialogDef kDialogs[] = {
    {CalibrationKind::Calibration, 109, "calibrationDialog", text::id::CalibrationTitle, true, true, true, 0,
     kCalibrationRows, false, "Close"},
    {CalibrationKind::CalibrationMatrix,
     129,
     "calibrationMatrixDialog",
     text::id::CalibrationMatrixTitle,
     true,
     false,
     false,
     text::id::MatricesOnly,
     {},
     false,
     nullptr},
    {CalibrationKind::CalibrationSettings, 130, "calibrationSettingsDialog",
     text::id::CalibrationSettingsTitle, false, false, false, 0, kSettingsRows, true, nullptr},
};

}  // namespace

const CalibrationDialogDef& calibrationDialogDef(CalibrationKind kind)
{
    for (const CalibrationDialogDef& d : kDialogs) {
        if (d.kind == kind) return d;
    }
    // A kind without an entry gets the Calibration dialog, so the reference is valid in every
    // case.
    return kDialogs[0];
}

}  // namespace pl::ui
