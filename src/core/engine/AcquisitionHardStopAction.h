#pragma once
#include <cstdint>

#include "engine/Action.h"
#include "engine/EngineState.h"

namespace pl::engine {

// Stops a valve whose stream may still run at an unknown rate: reopens the port at
// 19,200 and then 57,600 baud and sends PAS at each, without awaiting an answer. Ends with
// notification 49, or 8 when the port cannot be opened. Leaves the rate unknown, so the next
// action runs the baud-rate test.
class AcquisitionHardStopAction final : public Action {
public:
    static constexpr int kFirstStep = 688;
    static constexpr int kLastStep = 694;
    // Every request a stop of the scope ends.
    static constexpr std::uint32_t kScopeRequestBits =
        ReqRollTrigger | ReqRamp | ReqStep | ReqStopAcquisition | ReqHardStop;

    void run(ActionContext& ctx) override;
};

}  // namespace pl::engine
