#pragma once
#include "blocks/StatusInfo.h"
#include "engine/Action.h"

namespace pl::engine {

// Reads the status conditions (STR) and LED states (LER) into StatusInfo (steps 400..405,
// end at 406); notification 112. A failed answer also clears StatusValid.
class StatusAction final : public Action {
public:
    static constexpr int kFirstStep = 400;
    static constexpr int kLastStep = 407;

    // Fills `info`.
    explicit StatusAction(blocks::StatusInfo& info) : info_(info) {}
    void run(ActionContext& ctx) override;

private:
    blocks::StatusInfo& info_;
};

}  // namespace pl::engine
