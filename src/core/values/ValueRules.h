#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pl::values {

// The value rules of the editing dialogs and the command-line tool, applied to a typed
// number: integers are cut to their whole part and clamped; decimals are clamped and end up as
// their display text shows them (the dialog re-reads the box it rewrote before the value is
// kept).

// A decimal number, the whole text: optional sign, digits, optional fraction or exponent.
// Nothing for empty text, trailing junk, blanks, infinities or NaN.
std::optional<double> parseNumber(std::string_view text);

// Whole part (toward zero), then clamped to min..max.
std::int32_t integerValue(double typed, double min, double max);

// Clamped to min..max, then rounded as the printf format shows it.
float decimalValue(double typed, double min, double max, const char* format);

// The integration time grid: n = trunc((v + 0.005) x 20), value n x 0.05.
float snapToTwentieths(float value);
std::int32_t twentieths(float value);  // n

// Cut to the whole half percent below: trunc(v x 2) x 0.5.
float halfPercentBelow(float value);

// printf with one value, in the C locale's number format.
std::string format(const char* format, double value);
std::string format(const char* format, std::int32_t value);

// The number a display format shows, as a double (for JSON): 0.1f gives 0.1.
double displayed(double value, const char* format);

// The edit rules of the parameter pages, applied to the text of an edit box when it loses the
// focus. Nothing typed is rejected: the text is cut to what the rule keeps and clamped.
// Both read at most the first 13 characters; an empty text is 0.

// Integer fields: the text is cut at the first character that is neither a digit nor '-',
// the rest converted as a signed number ("4-2" gives 4, "1a2" gives 1, "--5" gives 0).
std::int32_t integerEditRule(std::string_view text, std::int32_t min, std::int32_t max);

// Decimal fields: the text is cut at the first character that is not a digit or '.', where a
// leading '-' is kept only when min is below 0 ("2,5" gives 2.0, "-3" with min 0.1 gives 0.1).
// The number keeps every digit typed ("12.345" stays 12.345); the box shows it in its format.
float decimalEditRule(std::string_view text, double min, double max);

// A spin button that moves a field in steps: how many steps make a unit (10 for a step of
// 0.1, 1 for whole numbers) or, for integer fields stepped by more than 1, the divisor.
struct SpinScale {
    std::int32_t stepsPerUnit = 1;  // float fields: position = trunc(value x stepsPerUnit)
    std::int32_t unitsPerStep = 1;  // integer fields: position = value / unitsPerStep

    // The position a value stands at. Float products are taken in float, as the field is
    // stored, so 0.7 x 10 is 7 and not 6.999...
    std::int32_t position(float value) const;
    std::int32_t position(std::int32_t value) const;
    float floatValue(std::int32_t position) const;
    std::int32_t intValue(std::int32_t position) const;
};

// One click of a spin button: position + change, held within lower..upper.
std::int32_t stepPosition(std::int32_t position, std::int32_t change, std::int32_t lower, std::int32_t upper);

}  // namespace pl::values
