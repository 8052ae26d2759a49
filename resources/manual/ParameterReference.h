#pragma once
#include <string>

#include "blocks/ParameterField.h"

namespace pl::manual {

// How the manual writes a parameter's unit and range, from the catalog row the program edits
// it with; the manual's generator and its test both use these, so they cannot read it apart.
std::string unitText(const blocks::ParameterField& field);
// Numbers: "0.1 to 20.0, step 0.1" in the field's display format; lists: "0 to N" (positions);
// values the valve reports: "read only".
std::string rangeText(const blocks::ParameterField& field);
// Lists only: "0 = Off, 1 = On" with the built-in texts the pages show; "" otherwise.
std::string valuesText(const blocks::ParameterField& field);

// Markup-safe text: & < > " escaped, line breaks as <br>.
std::string escapeHtml(const std::string& text);

}  // namespace pl::manual
