/*
 * Turns a row of the parameter catalog into the words the manual prints for it. The field's kind
 * decides the form: numbers get limits and a step, lists get positions and their names, and the
 * rest is read only. The functions keep no state and return plain text, so a caller that writes
 * HTML passes the results through escapeHtml.
 */
#include "ParameterReference.h"

#include <cstdint>

#include "text/Texts.h"
#include "values/ParameterDisplay.h"
#include "values/ValueRules.h"

namespace pl::manual {

namespace {

using Kind = blocks::ParameterField::Kind;

// The argument's type must fit the field's own format, so a field that is not a float is passed as
// a 32-bit integer, without any fraction.
std::string number(const blocks::ParameterField& field, double v)
{
    return field.isFloat() ? values::format(field.format, v)
                           : values::format(field.format, static_cast<std::int32_t>(v));
}

}  // namespace

std::string unitText(const blocks::ParameterField& field)
{
    // An Index field gets seconds whatever its unit says.
    if (field.kind == Kind::Index) return "s";
    return *field.unit == '\0' ? std::string("-") : std::string(field.unit);
}

std::string rangeText(const blocks::ParameterField& field)
{
    switch (field.kind) {
        case Kind::Integer:
        case Kind::Decimal:
            return number(field, field.min) + " to " + number(field, field.max) + ", step " +
                   number(field, field.step);
        case Kind::Enum:
        case Kind::Index:
            return "list " + values::format("%d", static_cast<std::int32_t>(field.min)) + " to " +
                   values::format("%d", static_cast<std::int32_t>(field.max));
        case Kind::ReadOnly:
            break;
    }
    return "read only";
}

std::string valuesText(const blocks::ParameterField& field)
{
    if (field.kind != Kind::Enum && field.kind != Kind::Index) return "";
    std::string out;
    // Both ends count: min 0 and max 2 give three entries.
    for (auto i = static_cast<std::int32_t>(field.min); i <= static_cast<std::int32_t>(field.max); ++i) {
        if (!out.empty()) out += ", ";
        out += values::format("%d", i) + " = " +
               values::listText(field, i, [](unsigned n) { return text::Texts::builtIn(n); });
    }
    return out;
}

std::string escapeHtml(const std::string& text)
{
    // One pass over the input, so the & of an added entity is not escaped again: "a<b" becomes
    // "a&lt;b".
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\n':
                out += "<br>";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace pl::manual
