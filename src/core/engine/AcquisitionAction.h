#pragma once
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "blocks/SampleAppender.h"
#include "blocks/ScopeSetup.h"
#include "engine/AcquisitionTiming.h"
#include "engine/Action.h"

namespace pl::engine {

// One of the three start actions of a recording (step, ramp, roll/trigger): sends the set-up
// from the ScopeSetup, starts the sample stream, stores the samples in the SampleStore block
// by block, paces the scope view with notification 48 and ends the recording.
class AcquisitionAction final : public Action {
public:
    enum class Mode { Step, Ramp, RollTrigger };

    static constexpr int kRollFirstStep = 432;
    static constexpr int kRampFirstStep = 480;
    static constexpr int kStepFirstStep = 528;
    static constexpr int kStopStep = 576;

    explicit AcquisitionAction(Mode mode);

    int firstStep() const { return first_; }
    // The last step this mode uses; the steps up to the end of its block stay unused.
    int lastStep() const { return finalStep_ != 0 ? finalStep_ + 1 : blockStep_ + 1; }
    std::uint32_t requestBit() const;

    void run(ActionContext& ctx) override;

    // The ACS byte: which signal each analog channel shows.
    static std::uint8_t channelSelectionByte(const blocks::ScopeSetup& s);
    // Stores an ACR answer into the channel echo fields.
    static void applyChannelEcho(std::uint8_t answer, blocks::ScopeSetup& s);

private:
    enum class Item { PRS, ATS, ATR, SBS, SBR, SES, SER, RSS, ACS, ACR, Drain, Start };
    struct SetupStep {
        Item what;
        int step;
    };

    void initialise(ActionContext& ctx);
    void setup(ActionContext& ctx, const SetupStep& s);
    void requestBlock(ActionContext& ctx, int n);
    void takeBlock(ActionContext& ctx);
    void takeFinalBlock(ActionContext& ctx);
    int storeFrame(ActionContext& ctx, const std::uint8_t* frame);
    void triggerTest(ActionContext& ctx, int slot);
    void pacedDisplay(ActionContext& ctx);
    void announceDisplay(ActionContext& ctx);
    std::string_view streamName() const;

    Mode mode_;
    int first_;
    std::vector<SetupStep> setup_;
    int blockStep_ = 0;  // requests a block; the next step takes it
    int finalStep_ = 0;  // roll/trigger only: the closing block of two samples

    // Recording state, set up by the first step.
    std::optional<AcquisitionTiming> timing_;
    std::optional<blocks::SampleAppender> appender_;
    int blockSize_ = 0;  // samples of the block awaited
    int frameCounter_ = 0;
    bool triggered_ = false;
    int postTriggerCount_ = 0;
    int sinceDisplay_ = 0;
};

}  // namespace pl::engine
