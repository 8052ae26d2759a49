/*
 * Compares targets with echoes once, in the constructor, and keeps one bit per row. The queries
 * answer from those bits alone, so a later change to the CalibrationData shows only in a newly
 * built object.
 */
#include "CalibrationDifferences.h"

#include <algorithm>

namespace pl::blocks {

CalibrationDifferences::CalibrationDifferences(const CalibrationData& c)
{
    for (std::size_t r = 0; r < CalibrationData::Rows; ++r) {
        if (!rowInUse(r) || !c.echoRowValid(r)) continue;
        const auto* target = c.MatrixTarget[r];
        const auto* echo = c.MatrixEcho[r];
        // RowValues leaves out element 10, whose bytes hold flags rather than a value.
        rows_.set(r, !std::equal(target, target + CalibrationData::RowValues, echo));
    }
}

bool CalibrationDifferences::rowInUse(std::size_t row)
{
    if (row >= CalibrationData::Rows) return false;
    // Undoes CalibrationData::row: row 63 is matrix 6, range 3.
    const auto matrix = static_cast<std::int32_t>(row / CalibrationData::TemperatureRanges);
    return CalibrationData::hasTemperatureRanges(matrix) || row % CalibrationData::TemperatureRanges == 0;
}

bool CalibrationDifferences::matrix(std::int32_t matrix) const
{
    for (std::int32_t r = 0; r < static_cast<std::int32_t>(CalibrationData::TemperatureRanges); ++r) {
        if (const auto at = CalibrationData::row(matrix, r); at && rows_.test(*at)) return true;
    }
    return false;
}

bool CalibrationDifferences::range(std::int32_t matrix, std::int32_t range) const
{
    if (!CalibrationData::hasTemperatureRanges(matrix)) return false;
    const auto at = CalibrationData::row(matrix, range);
    return at && rows_.test(*at);
}

}  // namespace pl::blocks
