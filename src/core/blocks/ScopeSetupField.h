#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "ScopeSetup.h"

namespace pl::blocks {

// One field of the scope set-up with the range the Scope Setup dialog keeps it in.
struct ScopeSetupField {
    enum class Kind {
        Integer,  // int32 edited as a number
        Decimal,  // float32 edited as a number
        Enum,     // int32 list position
        Fixed,    // int32 the engine forces (binary channels 1 and 4); min == max
        Echo,     // the valve's confirmation, never edited
    };

    const char* name;
    Kind kind;
    std::int32_t ScopeSetup::*intField;
    float ScopeSetup::*floatField;
    std::uint8_t ScopeSetup::*flagField;
    double min;
    double max;
    const char* format;
};

// Every field, in record order.
std::span<const ScopeSetupField> scopeSetupFields();

// The field of that name, or nullptr.
const ScopeSetupField* findScopeSetupField(std::string_view name);

}  // namespace pl::blocks
