#pragma once
#include <cstdint>
#include <optional>

#include "Workspace.h"
#include "values/RangeCheck.h"

namespace pl::session {

// Asks the engine to write the current ParameterSet to the valve (request bit 0x2, together
// with `alsoRequest`, e.g. 0x1 for the read-back), but only when every field the write sends
// holds a finite value inside its range. Otherwise nothing is requested and the first bad
// field comes back, for the caller to show (values::OutOfRange::describe()). A caller that
// edits a private copy hands it back into ParameterSet before it calls this.
std::optional<values::OutOfRange> requestParameterWrite(Workspace& ws, std::uint32_t alsoRequest = 0);

}  // namespace pl::session
