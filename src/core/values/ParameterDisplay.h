#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "blocks/ParameterField.h"
#include "blocks/ParameterSet.h"

namespace pl::values {

// Numbered text N (a translation where the caller has one, else the built-in text).
using TextLookup = std::function<std::string(unsigned)>;

using blocks::ValueText;

// A setting as the parameter pages show it: its field, the page (by the numbered text of its
// tab title; the dialog's own title for PARAMETER_SETTING) and, for a list field, the text of
// each value.
struct DisplayedParameter {
    const char* name;
    unsigned pageTitle;
    std::span<const ValueText> texts;

    const blocks::ParameterField& field() const;
};

// PARAMETER_SETTING, then the 53 profile parameters in the order of the pages and of their
// fields on each page, as the parameter catalog places them. AUTO_ZERO_VALUE (measured by the
// valve) and SLAVE_GAIN (never sent) are not settings and are not listed.
std::span<const DisplayedParameter> displayedParameters();
const DisplayedParameter* findDisplayed(const blocks::ParameterField& field);

// The text of list position `index` of a list field (an enumeration, or a timing index shown
// as its seconds); an index outside the list shows as the number itself.
std::string listText(const blocks::ParameterField& field, std::int32_t index, const TextLookup& text);

// A field's value as the pages show it: numbers in their display format, list fields as the
// text of their value.
std::string shownValue(const blocks::ParameterField& field, const blocks::ParameterSet& set,
                       const TextLookup& text);

}  // namespace pl::values
