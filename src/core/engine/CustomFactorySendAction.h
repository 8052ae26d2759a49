#pragma once
#include "blocks/ParameterSet.h"
#include "engine/Action.h"

namespace pl::engine {

// Switches the valve between its custom and factory parameter sets with one CA telegram
// (steps 640..642, end at 643); notification 66.
class CustomFactorySendAction final : public Action {
public:
    static constexpr int kFirstStep = 640;
    static constexpr int kLastStep = 643;

    // Sends the set the CA byte is packed from.
    explicit CustomFactorySendAction(const blocks::ParameterSet& current) : current_(current) {}
    void run(ActionContext& ctx) override;

private:
    const blocks::ParameterSet& current_;
};

}  // namespace pl::engine
