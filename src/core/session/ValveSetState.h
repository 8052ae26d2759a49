#pragma once
#include <cstdint>
#include <optional>

#include "blocks/ProjectRecords.h"

namespace pl::session {

class ValveSession;

// What the status bar shows of the set last read from the valve.
struct ValveSetState {
    std::int32_t setpointRange = 0;  // 0 unknown, 1 normal (0 - 100 %), 2 custom
    std::int32_t parameterSet = 0;   // 0 unknown, 1 factory, 2 custom
};

// Taken from the DeviceParameterSet only while the engine is idle, so a read in progress is
// never seen half done (nor read while the engine writes it); nothing while the engine works.
std::optional<ValveSetState> valveSetState(const ValveSession& session,
                                           const blocks::ProjectRecords& records);

}  // namespace pl::session
