#pragma once
#include "blocks/ParameterSet.h"
#include "engine/Action.h"
#include "engine/ParameterCodec.h"

namespace pl::engine {

// Reads all 33 parameters into the DeviceParameterSet, one exchange each (steps 17..115),
// READ_VALID 0 while it runs and 1 after the last answer; notification 64.
class ParameterReadAction final : public Action {
public:
    static constexpr int kFirstStep = 16;
    static constexpr int kFirstExchange = 17;
    static constexpr int kLastStep = 116;

    // Fills `deviceSet` (the DeviceParameterSet).
    explicit ParameterReadAction(blocks::ParameterSet& deviceSet) : deviceSet_(deviceSet) {}
    void run(ActionContext& ctx) override;

private:
    ParameterReadHold hold_;
    blocks::ParameterSet& deviceSet_;
};

}  // namespace pl::engine
