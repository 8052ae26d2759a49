#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "blocks/SampleAppender.h"
#include "blocks/SampleStore.h"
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

private:
    enum class Item { PRS, ATS, ATR, SBS, SBR, SES, SER, RSS, ACS, ACR, Drain, Start };
    // The set-up of each mode, in the order sent; Drain empties the port before the start.
    static constexpr Item kStepItems[] = {Item::ATS, Item::ATR, Item::SBS, Item::SBR,   Item::SES,
                                          Item::SER, Item::ACS, Item::ACR, Item::Drain, Item::Start};
    static constexpr Item kRampItems[] = {Item::ATS, Item::ATR, Item::SBS, Item::SBR,   Item::SES,  Item::SER,
                                          Item::RSS, Item::ACS, Item::ACR, Item::Drain, Item::Start};
    static constexpr Item kRollItems[] = {Item::PRS, Item::ACS, Item::ACR, Item::Drain, Item::Start};
    static constexpr int stepsOf(Item what) { return what == Item::Drain ? 1 : 3; }
    static constexpr std::span<const Item> itemsOf(Mode mode)
    {
        return mode == Mode::Step   ? std::span<const Item>(kStepItems)
               : mode == Mode::Ramp ? std::span<const Item>(kRampItems)
                                    : std::span<const Item>(kRollItems);
    }
    // Where the block loop starts: behind the set-up.
    static constexpr int blockStepOf(Mode mode)
    {
        int step = firstStepOf(mode) + 1;
        for (Item what : itemsOf(mode)) step += stepsOf(what);
        return step;
    }

public:
    static constexpr int firstStepOf(Mode mode)
    {
        return mode == Mode::Step ? kStepFirstStep : mode == Mode::Ramp ? kRampFirstStep : kRollFirstStep;
    }
    // The block request and take; roll/trigger adds the closing block of two samples.
    static constexpr int lastStepOf(Mode mode)
    {
        return blockStepOf(mode) + (mode == Mode::RollTrigger ? 3 : 1);
    }

    // Sends the set-up in `scope` (and stores the channel echoes there), fills `samples`.
    AcquisitionAction(Mode mode, blocks::ScopeSetup& scope, blocks::SampleStore& samples);

    int firstStep() const { return first_; }
    int lastStep() const { return lastStepOf(mode_); }

    void run(ActionContext& ctx) override;

    // The ACS byte: which signal each analog channel shows.
    static std::uint8_t channelSelectionByte(const blocks::ScopeSetup& s);
    // Stores an ACR answer into the channel echo fields.
    static void applyChannelEcho(std::uint8_t answer, blocks::ScopeSetup& s);

private:
    struct SetupStep {
        Item what;
        int step;
    };

    void initialise(ActionContext& ctx);
    void setup(ActionContext& ctx, const SetupStep& s);
    void requestBlock(ActionContext& ctx, int n);
    void takeBlock(ActionContext& ctx);
    void takeFinalBlock(ActionContext& ctx);
    void takeStepRampBlock(ActionContext& ctx, std::span<const std::uint8_t> block);
    void checkStreamEnd(ActionContext& ctx);
    void completeRecording(ActionContext& ctx);
    int storeFrame(const std::uint8_t* frame);
    void triggerTest(ActionContext& ctx, int slot);
    void pacedDisplay(ActionContext& ctx);
    void announceDisplay(ActionContext& ctx);
    std::string_view streamName() const;

    Mode mode_;
    blocks::ScopeSetup& scope_;
    blocks::SampleStore& samples_;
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
    // Step and ramp: the valve sends the record length and stops. Once its time is over, the
    // blocks shrink to single samples, and a line that stays quiet then ends the stream.
    bool streamTimed_ = false;
    bool draining_ = false;
};

}  // namespace pl::engine
