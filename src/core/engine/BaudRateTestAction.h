#pragma once
#include "blocks/DeviceInfo.h"
#include "engine/Action.h"

namespace pl::engine {

// Finds the rate the controller answers at: opens the port at 19,200 baud, asks VER, and on
// silence or garbage tries 57,600; no answer at either ends with notification 7. A firmware
// below 4 is reported once and ends the test like a failed one.
class BaudRateTestAction final : public Action {
public:
    static constexpr int kFirstStep = 816;
    static constexpr int kLastStep = 821;
    static constexpr int kMinimumFirmware = 4;

    // Fills the firmware version of `info` when the valve answers.
    explicit BaudRateTestAction(blocks::DeviceInfo& info) : info_(info) {}
    void run(ActionContext& ctx) override;

private:
    blocks::DeviceInfo& info_;
};

}  // namespace pl::engine
