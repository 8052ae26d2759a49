/*
 * Passes a parameter write on to the engine only when the range check finds no bad field;
 * otherwise no bit is requested.
 */
#include "session/ParameterWrite.h"

#include "engine/EngineState.h"

namespace pl::session {

std::optional<values::OutOfRange> requestParameterWrite(Workspace& ws, std::uint32_t alsoRequest)
{
    if (std::optional<values::OutOfRange> bad = values::firstOutOfRange(ws.parameterSet)) return bad;
    ws.control.request(engine::ReqWriteParameters | alsoRequest);
    return std::nullopt;
}

}  // namespace pl::session
