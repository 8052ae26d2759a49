#pragma once
#include <optional>
#include <string>

#include "blocks/CalibrationData.h"
#include "blocks/ParameterSet.h"
#include "blocks/ScopeSetup.h"

namespace pl::values {

// A stored value that would reach the valve damaged: not a finite number, or outside the
// range its editing rule keeps it in. Records read from a file are taken as they are, so a
// value can be anything there; the dialogs and `project set` never store such a value.
struct OutOfRange {
    std::string field;  // the record's field name
    double value = 0.0;
    bool integer = false;  // the field is int32
    double min = 0.0;
    double max = 0.0;
    std::string unit;  // "" when the value has none

    // "SETPOINT_SPAN holds -2147483648, outside 10 .. 150 %" or
    // "FORWARD_GAIN holds nan, which is no number".
    std::string describe() const;
};

// The first field of the set that a parameter write sends and that holds a value out of
// range, in record order; nothing when the whole set may go to the valve. AUTO_ZERO_VALUE
// (read only) and SLAVE_GAIN (kept in the project, never sent) are not looked at.
std::optional<OutOfRange> firstOutOfRange(const blocks::ParameterSet& set);

// The same for the scope set-up an acquisition sends: every field the Scope Setup dialog
// edits. The valve's echoes, the two binary channels the engine forces and the mode (which
// only chooses the recording) are not looked at.
std::optional<OutOfRange> firstOutOfRange(const blocks::ScopeSetup& setup);

// The same for the targets a matrix write sends: the rows it transfers (the first row of
// matrices 0..5, every row of 6 and 7) with values 0..255, the DAC values 0..4095 and the
// outside temperature 0..40. A value is named like "MatrixTarget[63][4]".
std::optional<OutOfRange> firstOutOfRange(const blocks::CalibrationData& data);

}  // namespace pl::values
