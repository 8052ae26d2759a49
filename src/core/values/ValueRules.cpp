#include "values/ValueRules.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace pl::values {

std::optional<double> parseNumber(std::string_view text)
{
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    // from_chars also takes "inf" and "nan"; only plain numbers are values here.
    const char first = text.front() == '-' && text.size() > 1 ? text[1] : text.front();
    if (!(first >= '0' && first <= '9') && first != '.') return std::nullopt;
    double value = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::int32_t integerValue(double typed, double min, double max)
{
    const double whole = std::trunc(typed);
    return static_cast<std::int32_t>(std::clamp(whole, min, max));
}

float decimalValue(double typed, double min, double max, const char* format)
{
    const double clamped = std::clamp(typed, min, max) + 0.0;  // + 0.0: no "-0.0"
    // Round through the float the field holds, as the box shows the stored float.
    return static_cast<float>(displayed(static_cast<float>(clamped), format));
}

float snapToTwentieths(float value)
{
    const int n = static_cast<int>(std::trunc((double{value} + 0.005) * 20.0));
    return static_cast<float>(n * 0.05);
}

float halfPercentBelow(float value)
{
    return static_cast<float>(std::trunc(double{value} * 2.0) * 0.5);
}

std::string format(const char* format, double value)
{
    char text[64] = {};
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string format(const char* format, std::int32_t value)
{
    char text[64] = {};
    std::snprintf(text, sizeof text, format, static_cast<int>(value));
    return text;
}

double displayed(double value, const char* format)
{
    const std::string text = values::format(format, value);
    double shown = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), shown);
    return shown;
}

}  // namespace pl::values
