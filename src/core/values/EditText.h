#pragma once
#include <string_view>

namespace pl::values {

// What a decimal edit box holds once it loses the focus: at most the first 13 characters
// count; a "-" survives in front only when min is below 0, and the text is cut at the first
// character that is neither a digit nor "."; what is left is read as a number (nothing
// readable gives 0.0), kept as a float and clamped to min..max. Nothing typed is ever refused.
float decimalFromEditText(std::string_view text, double min, double max);

}  // namespace pl::values
