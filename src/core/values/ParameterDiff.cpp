/*
 * Lists the settings in which two parameter sets differ, by walking the page table and comparing
 * what each field would show.
 */
#include "values/ParameterDiff.h"

#include "values/ValueRules.h"

namespace pl::values {

bool shownValuesDiffer(const blocks::ParameterField& field, const blocks::ParameterSet& first,
                       const blocks::ParameterSet& second)
{
    if (field.isFloat()) {
        // Two NaNs that print alike count as equal here, which a comparison of the floats would
        // deny.
        return format(field.format, double{first.*field.floatField}) !=
               format(field.format, double{second.*field.floatField});
    }
    // List fields compare by index, so two entries with the same text still differ.
    return first.*field.intField != second.*field.intField;
}

std::vector<ParameterDifference> parameterDifferences(const blocks::ParameterSet& first,
                                                      const blocks::ParameterSet& second,
                                                      const TextLookup& text)
{
    std::vector<ParameterDifference> differences;
    for (const DisplayedParameter& p : displayedParameters()) {
        const blocks::ParameterField& f = p.field();
        if (!shownValuesDiffer(f, first, second)) continue;
        // The pointer refers to the static table behind displayedParameters(), so it outlives the
        // returned list.
        differences.push_back({&p, shownValue(f, first, text), shownValue(f, second, text)});
    }
    return differences;
}

}  // namespace pl::values
