/*
 * Reads the text of a decimal edit box in three steps: cut it to the characters that count,
 * convert them, and clamp the result.
 */
#include "values/EditText.h"

#include <charconv>
#include <cstddef>

namespace pl::values {

namespace {
constexpr std::size_t kEditTextLength = 13;
}  // namespace

float decimalFromEditText(std::string_view text, double min, double max)
{
    text = text.substr(0, kEditTextLength);
    std::size_t kept = 0;
    // With min at 0 or above, the loop below stops at the "-" at once: nothing is left, the number
    // is 0.0 and the clamp decides.
    if (!text.empty() && text.front() == '-' && min < 0.0) kept = 1;
    while (kept < text.size() && ((text[kept] >= '0' && text[kept] <= '9') || text[kept] == '.')) ++kept;
    text = text.substr(0, kept);

    // from_chars, not strtod: the decimal point is "." whatever the desktop's locale says.
    double number = 0.0;
    if (std::from_chars(text.data(), text.data() + text.size(), number).ec != std::errc()) number = 0.0;
    float value = static_cast<float>(number);
    if (value < static_cast<float>(min)) {
        value = static_cast<float>(min);
    } else if (value > static_cast<float>(max)) {
        value = static_cast<float>(max);
    }
    return value + 0.0f;  // no "-0.0"
}

}  // namespace pl::values
