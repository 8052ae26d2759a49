#pragma once
#include "engine/Action.h"

namespace pl::engine {

// Ends a recording on the open link: leaves streaming, sends PAS until the valve acknowledges
// it (stream bytes still in flight make the first answers fail; the retry drains them), then
// clears every scope request and sends notification 49.
class AcquisitionStopAction final : public Action {
public:
    static constexpr int kFirstStep = 576;
    static constexpr int kLastStep = 580;

    void run(ActionContext& ctx) override;
};

}  // namespace pl::engine
