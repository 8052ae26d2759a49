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

// Cut to the whole half percent below: trunc(v x 2) x 0.5.
float halfPercentBelow(float value);

// printf with one value, in the C locale's number format.
std::string format(const char* format, double value);
std::string format(const char* format, std::int32_t value);

// The number a display format shows, as a double (for JSON): 0.1f gives 0.1.
double displayed(double value, const char* format);

}  // namespace pl::values
