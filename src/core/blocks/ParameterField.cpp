/*
 * Gives access to the shared catalog by view or by pointer, without copying rows.
 */
#include "ParameterField.h"

#include "ParameterCatalog.h"

namespace pl::blocks {

std::span<const ParameterField> parameterFields()
{
    return kParameterCatalog;
}

const ParameterField* findParameterField(std::string_view name)
{
    for (const ParameterField& f : kParameterCatalog) {
        // Compares whole names, case-sensitively; the first match wins.
        if (name == f.name) return &f;
    }
    return nullptr;
}

}  // namespace pl::blocks
