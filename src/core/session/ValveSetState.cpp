/*
 * Turns two fields of the device's parameter set into the codes of ValveSetState, once the engine
 * is idle.
 */
#include "session/ValveSetState.h"

#include "session/ValveSession.h"

namespace pl::session {

std::optional<ValveSetState> valveSetState(const ValveSession& session, const blocks::ProjectRecords& records)
{
    if (!session.engineIdle()) return std::nullopt;
    const blocks::ParameterSet& device = records.deviceParameterSet;
    ValveSetState state;
    // A set not marked valid still yields a state, with both codes 0, so it differs from the empty
    // result of a busy engine.
    if (device.READ_VALID == 0) return state;
    if (device.SETPOINT_ADJUSTMENT == 0) {
        state.setpointRange = 1;
    } else if (device.SETPOINT_ADJUSTMENT == 1) {
        state.setpointRange = 2;
    }
    // The mapping runs opposite to the setpoint field: 1 gives code 1 and 0 gives code 2. Other
    // values leave 0, unknown.
    if (device.PARAMETER_SETTING == 1) {
        state.parameterSet = 1;
    } else if (device.PARAMETER_SETTING == 0) {
        state.parameterSet = 2;
    }
    return state;
}

}  // namespace pl::session
