#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "ParameterSet.h"

namespace pl::blocks {

// One parameter of the set with its editing rules: range, step and display format. The table
// lists the 56 fields from PARAMETER_SETTING to SLAVE_GAIN in offset order.
struct ParameterField {
    enum class Kind {
        Integer,   // int32 edited as a number
        Decimal,   // float32 edited as a number
        Enum,      // int32 list position, chosen by radio buttons or a list
        Index,     // int32 timing index (DELAY_TIME, COIL_ON_TIME, COIL_OFF_TIME)
        ReadOnly,  // reported by the valve, never edited or sent (AUTO_ZERO_VALUE)
    };

    const char* name;
    std::size_t offset;
    Kind kind;
    std::int32_t ParameterSet::*intField;  // set for int32 fields
    float ParameterSet::*floatField;       // set for float32 fields
    const char* unit;                      // "" when the value has none
    double min;                            // editing range (list bounds for Enum and Index)
    double max;
    double step;         // 0 for Enum, Index and ReadOnly
    const char* format;  // printf format of the edit box, "" when not shown as a number

    bool isFloat() const { return floatField != nullptr; }
    double value(const ParameterSet& p) const
    {
        return isFloat() ? double{p.*floatField} : double(p.*intField);
    }
};

// All 56 fields, in offset order.
std::span<const ParameterField> parameterFields();

// The field of that name, or nullptr.
const ParameterField* findParameterField(std::string_view name);

}  // namespace pl::blocks
