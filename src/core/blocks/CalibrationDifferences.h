#pragma once
#include <bitset>
#include <cstddef>
#include <cstdint>

#include "CalibrationData.h"

namespace pl::blocks {

// Which calibration rows hold a target that differs from what the valve reported: a row
// differs when its echo is valid and one of its ten values is not the target's. Only the rows
// the valve transfers count (the first row of matrices 0..5, all ten of matrices 6 and 7).
class CalibrationDifferences {
public:
    explicit CalibrationDifferences(const CalibrationData& c);

    // Whether the valve transfers the row.
    static bool rowInUse(std::size_t row);

    bool row(std::size_t row) const { return row < CalibrationData::Rows && rows_.test(row); }
    // Any row of the matrix, in any temperature range.
    bool matrix(std::int32_t matrix) const;
    // The row of one temperature range of matrix 6 or 7.
    bool range(std::int32_t matrix, std::int32_t range) const;
    bool any() const { return rows_.any(); }

private:
    std::bitset<CalibrationData::Rows> rows_;
};

}  // namespace pl::blocks
