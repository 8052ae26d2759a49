/*
 * Applies the number rules for typed, stored and displayed values. Typed text has two ways in:
 * parseNumber() refuses anything but one plain number, while the two edit rules accept any text,
 * cut it and clamp it. format() makes the display text, and displayed() reads that text back,
 * which is how decimalValue() keeps just the digits shown. SpinScale and stepPosition() work in
 * whole steps instead of values.
 */
#include "values/ValueRules.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "text/Printf.h"

namespace pl::values {

std::optional<double> parseNumber(std::string_view text)
{
    // from_chars does not accept a leading "+".
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    // from_chars also takes "inf" and "nan"; only plain numbers are values here.
    const char first = text.front() == '-' && text.size() > 1 ? text[1] : text.front();
    if (!(first >= '0' && first <= '9') && first != '.') return std::nullopt;
    double value = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must reach the end of the text: "12x" converts to 12 but stops at the "x". A
    // number too large for a double, such as 1e999, fails through ec.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::int32_t integerValue(double typed, double min, double max)
{
    const double whole = std::trunc(typed);
    // Clamping comes before the cast, since converting 1e300 to int32 is undefined. NaN would pass
    // through the clamp, so typed must be a number, as parseNumber() ensures.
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
    return static_cast<float>(twentieths(value) * 0.05);
}

std::int32_t twentieths(float value)
{
    // The 0.005 makes up for floats just under a grid point: 0.35f is slightly less than 0.35 and
    // would be cut to 6 without it, but gives 7.1 and so 7. 0.37 gives 7.5, also 7.
    return static_cast<std::int32_t>(std::trunc((double{value} + 0.005) * 20.0));
}

float halfPercentBelow(float value)
{
    // 12.7 gives 25.4, cut to 25, so 12.5.
    return static_cast<float>(std::trunc(double{value} * 2.0) * 0.5);
}

// The format must take exactly the argument passed: a floating-point conversion here, an integer
// one in the overload below.
std::string format(const char* format, double value)
{
    return text::printfString(format, value);
}

std::string format(const char* format, std::int32_t value)
{
    return text::printfString(format, static_cast<int>(value));
}

double displayed(double value, const char* format)
{
    // The qualifier is needed because the parameter hides the function of the same name.
    const std::string text = values::format(format, value);
    double shown = 0.0;
    // from_chars skips no blanks, so a format that puts a space or a word before the number gives
    // 0.0.
    std::from_chars(text.data(), text.data() + text.size(), shown);
    return shown;
}

namespace {

// Edit boxes are read into a 14-byte buffer.
constexpr std::size_t kEditRuleLength = 13;

std::string_view editText(std::string_view text)
{
    return text.substr(0, std::min(text.size(), kEditRuleLength));
}

}  // namespace

std::int32_t integerEditRule(std::string_view text, std::int32_t min, std::int32_t max)
{
    text = editText(text);
    std::size_t kept = 0;
    while (kept < text.size() && ((text[kept] >= '0' && text[kept] <= '9') || text[kept] == '-')) ++kept;
    text = text.substr(0, kept);
    // A leading sign, then the digits up to the first other character (a later '-').
    bool negative = false;
    std::size_t i = 0;
    if (!text.empty() && text[0] == '-') {
        negative = true;
        i = 1;
    }
    // 12 digits at most: far beyond any field's range, and no overflow in 64 bits.
    std::int64_t number = 0;
    // "4-2" stops at the second sign with 4; "--5" stops before any digit and stays 0.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) number = number * 10 + (text[i] - '0');
    if (negative) number = -number;
    // Clamped in 64 bits, because 12 digits do not fit the result type. Text without a number is 0
    // here and so becomes min when min is above 0.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(number, min, max));
}

float decimalEditRule(std::string_view text, double min, double max)
{
    text = editText(text);
    std::size_t kept = 0;
    if (!text.empty() && text[0] == '-' && min < 0.0) kept = 1;
    while (kept < text.size() && ((text[kept] >= '0' && text[kept] <= '9') || text[kept] == '.')) ++kept;
    text = text.substr(0, kept);
    // The longest number at the front: "1.2.3" is 1.2; "-", "." and "" are 0.
    double number = 0.0;
    if (std::from_chars(text.data(), text.data() + text.size(), number).ec != std::errc()) number = 0.0;
    float value = static_cast<float>(number);
    // 0.01 as a float lies just below the double 0.01, so typing exactly min may end up here; it
    // gets the same float back.
    if (value < min) {
        value = static_cast<float>(min);
    } else if (value > max) {
        value = static_cast<float>(max);
    }
    return value + 0.0f;  // no "-0.0"
}

std::int32_t SpinScale::position(float value) const
{
    const float product = value * static_cast<float>(stepsPerUnit);
    // A record from a file may hold anything, NaN included.
    if (!std::isfinite(product)) return 0;
    // The limits lie inside the int32 range, so the cast is defined for any finite product.
    return static_cast<std::int32_t>(std::clamp(product, -2.0e9f, 2.0e9f));
}

std::int32_t SpinScale::position(std::int32_t value) const
{
    // The remainder is dropped: with 10 units per step, 47 stands at position 4, and intValue()
    // turns that into 40.
    return value / unitsPerStep;
}

float SpinScale::floatValue(std::int32_t position) const
{
    // Divided in double and narrowed once, so position 7 at ten steps per unit gives the float
    // nearest 0.7, which position() maps back to 7.
    return static_cast<float>(static_cast<double>(position) / stepsPerUnit);
}

std::int32_t SpinScale::intValue(std::int32_t position) const
{
    return position * unitsPerStep;
}

std::int32_t stepPosition(std::int32_t position, std::int32_t change, std::int32_t lower, std::int32_t upper)
{
    // The sum is taken in 64 bits, so it cannot overflow before it is clamped. 99 + 5 with upper
    // 100 gives 100.
    const std::int64_t proposed = std::int64_t{position} + change;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(proposed, lower, upper));
}

}  // namespace pl::values
