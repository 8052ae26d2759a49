/*
 * Finds the first value in a record that must not go to the valve. Each firstOutOfRange() overload
 * picks the fields that matter for its record and passes them to check(), stopping at the first
 * that fails. The result carries the name, value and bounds, so describe() can word the message
 * without the record.
 */
#include "values/RangeCheck.h"

#include <cmath>
#include <string_view>

#include "blocks/ParameterField.h"
#include "blocks/ScopeSetupField.h"
#include "values/ValueRules.h"

namespace pl::values {

namespace {

// Bounds are compared as the stored type holds them: 0.01 as a float lies a little below
// the double 0.01, and the dialogs store exactly that float.
std::optional<OutOfRange> check(std::string_view name, double value, bool isFloat, double min, double max,
                                std::string_view unit)
{
    const double lo = isFloat ? double{static_cast<float>(min)} : min;
    const double hi = isFloat ? double{static_cast<float>(max)} : max;
    if (std::isfinite(value) && value >= lo && value <= hi) return std::nullopt;
    // The bounds are reported as given, not in the float form used for the comparison.
    return OutOfRange{std::string(name), value, !isFloat, min, max, std::string(unit)};
}

// NaN and infinity are handled first, because converting them to an integer is undefined. Integers
// avoid "%g", which would show -2147483648 as -2.14748e+09.
std::string number(double v, bool integer)
{
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
    if (integer) return std::to_string(static_cast<long long>(v));
    return format("%g", v);
}

}  // namespace

std::string OutOfRange::describe() const
{
    std::string text = field + " holds " + number(value, integer);
    if (!std::isfinite(value) && !integer) return text + ", which is no number";
    text += ", outside " + number(min, integer) + " .. " + number(max, integer);
    if (!unit.empty()) text += " " + unit;
    return text;
}

std::optional<OutOfRange> firstOutOfRange(const blocks::ParameterSet& set)
{
    for (const blocks::ParameterField& f : blocks::parameterFields()) {
        // A field that is not sent cannot do harm at the valve, so its value does not block the
        // write.
        if (!f.sent()) continue;
        if (auto bad = check(f.name, f.value(set), f.isFloat(), f.min, f.max, f.unit)) return bad;
    }
    return std::nullopt;
}

std::optional<OutOfRange> firstOutOfRange(const blocks::ScopeSetup& setup)
{
    using Kind = blocks::ScopeSetupField::Kind;
    for (const blocks::ScopeSetupField& f : blocks::scopeSetupFields()) {
        if (f.kind == Kind::Echo || f.kind == Kind::Fixed) continue;
        // The mode only chooses which recording is requested; one outside the list starts none.
        if (f.intField == &blocks::ScopeSetup::AcquisitionMode) continue;
        // A field without a floatField is an integer one, so its intField is read instead.
        const bool isFloat = f.floatField != nullptr;
        const double value = isFloat ? double{setup.*f.floatField} : double(setup.*f.intField);
        if (auto bad = check(f.name, value, isFloat, f.min, f.max, "")) return bad;
    }
    return std::nullopt;
}

std::optional<OutOfRange> firstOutOfRange(const blocks::CalibrationData& data)
{
    using C = blocks::CalibrationData;
    constexpr std::size_t kRangedMatrixFirstRow = 60;  // matrices 6 and 7 use all ten rows
    for (std::size_t row = 0; row < C::Rows; ++row) {
        // Below row 60 only the first row of each matrix passes: 0, 10, 20 and so on to 50. From
        // 60 on every row is checked.
        if (row < kRangedMatrixFirstRow && row % C::TemperatureRanges != 0) continue;
        for (std::size_t i = 0; i < C::RowValues; ++i) {
            const std::string name = "MatrixTarget[" + std::to_string(row) + "][" + std::to_string(i) + "]";
            if (auto bad = check(name, data.MatrixTarget[row][i], false, 0, 255, "")) return bad;
        }
    }
    // Reached only when every checked matrix value is in range, so a bad matrix value is named
    // before a bad DAC value or temperature.
    if (auto bad = check("OffsetDacTarget", data.OffsetDacTarget, false, 0, 4095, "")) return bad;
    if (auto bad = check("SpanDacTarget", data.SpanDacTarget, false, 0, 4095, "")) return bad;
    return check("OutsideTemperatureTarget", data.OutsideTemperatureTarget, false, 0, 40, "°C");
}

}  // namespace pl::values
