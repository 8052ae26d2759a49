#pragma once
#include "blocks/OperatingValues.h"
#include "engine/Action.h"

namespace pl::engine {

// Switches the serial setpoint on (STS with the setpoint in half percent) or off (RTS) as
// OperatingValues says (request 0x2000, steps 592..596); notification 96.
class SetpointAction final : public Action {
public:
    static constexpr int kFirstStep = 592;
    static constexpr int kLastStep = 596;

    // Sends the serial setpoint that `values` holds.
    explicit SetpointAction(const blocks::OperatingValues& values) : values_(values) {}
    void run(ActionContext& ctx) override;

private:
    const blocks::OperatingValues& values_;
};

}  // namespace pl::engine
