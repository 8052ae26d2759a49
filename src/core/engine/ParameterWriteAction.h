#pragma once
#include <vector>

#include "blocks/ParameterSet.h"
#include "engine/Action.h"
#include "engine/ParameterCodec.h"

namespace pl::engine {

// Sends the current ParameterSet, one set telegram per parameter (AZ is read only and
// skipped: 32 exchanges, steps 128..223); notification 65. The DeviceParameterSet is untouched.
class ParameterWriteAction final : public Action {
public:
    static constexpr int kFirstStep = 128;
    static constexpr int kLastStep = 224;

    // Sends `current` (the ParameterSet).
    explicit ParameterWriteAction(const blocks::ParameterSet& current);
    void run(ActionContext& ctx) override;

private:
    const blocks::ParameterSet& current_;
    std::vector<const ParameterRow*> writable_;
};

}  // namespace pl::engine
