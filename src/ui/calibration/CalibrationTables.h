#pragma once
#include <cstdint>
#include <span>

#include "blocks/CalibrationData.h"

namespace pl::ui {

// The three factory calibration dialogs:
// - Calibration (109): the matrices with Read, Write and Copy, outside temperature, DAC offset
//   and span;
// - Calibration Matrix (129): the matrices only; Read, Write and Copy stay disabled;
// - Calibration settings (130): outside temperature, DAC offset and span, display factor and
//   decimal point.
enum class CalibrationKind { Calibration, CalibrationMatrix, CalibrationSettings };

// When a target box takes input.
enum class CalibrationEnabling {
    Always,
    WhenIdle,         // only while the engine is idle
    OutsideTransfer,  // not while a matrix transfer runs
};

// One row of the settings panel: a bold heading over the rows below it, or a value with its
// label, its target box (none where the valve only reports the value) and the valve's echo.
struct SettingRowDef {
    const char* label;  // object names
    unsigned text;
    const char* target = nullptr;
    const char* echo = nullptr;   // nullptr: a heading
    const char* field = nullptr;  // the record's name of the target, as a refused write names it
    std::int32_t blocks::CalibrationData::*targetField = nullptr;
    std::int32_t blocks::CalibrationData::*echoField = nullptr;
    std::uint8_t blocks::CalibrationData::*echoValid = nullptr;
    int max = 0;
    bool storeWhenLeft = false;  // the rule runs whenever the box is left, not only after typing
    CalibrationEnabling enabling = CalibrationEnabling::Always;
    bool hidden = false;

    bool isHeading() const { return echo == nullptr; }
};

struct CalibrationDialogDef {
    CalibrationKind kind;
    int resource;
    const char* objectName;
    unsigned title;
    bool matrices;        // the matrix panel with Read, Write and Copy below it
    bool ownValueLabels;  // matrices 4 and 5 show their own value labels
    bool transfers;       // Read, Write and Copy work; otherwise they stay disabled under fixedHint
    unsigned fixedHint;
    std::span<const SettingRowDef> settings;  // empty: no settings panel
    bool decimalPoint;                        // the decimal point group below the settings
    const char* closeCaption;                 // the Close button's own text; nullptr: the Cancel text
};

const CalibrationDialogDef& calibrationDialogDef(CalibrationKind kind);

}  // namespace pl::ui
