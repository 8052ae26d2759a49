#pragma once
#include <string>
#include <vector>

#include "values/ParameterDisplay.h"

namespace pl::values {

// One setting that two parameter sets hold differently, with both values as the pages show
// them.
struct ParameterDifference {
    const DisplayedParameter* parameter;
    std::string first;
    std::string second;
};

// Whether the pages would show the field differently for the two sets: decimals compare as
// their display format shows them (12.345 and 12.3 are both "12.3"), everything else by value.
bool shownValuesDiffer(const blocks::ParameterField& field, const blocks::ParameterSet& first,
                       const blocks::ParameterSet& second);

// Every setting of displayedParameters() whose shown value differs, in page order.
std::vector<ParameterDifference> parameterDifferences(const blocks::ParameterSet& first,
                                                      const blocks::ParameterSet& second,
                                                      const TextLookup& text);

}  // namespace pl::values
