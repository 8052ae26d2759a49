#include "engine/AcquisitionAction.h"

#include <cstdio>
#include <string>

#include "engine/ActionContext.h"
#include "engine/CommandTable.h"
#include "engine/ParameterCodec.h"
#include "engine/SampleDecoder.h"
#include "engine/SampleTap.h"
#include "text/Printf.h"

namespace pl::engine {
namespace {

constexpr int kFinalBlockSamples = 2;
constexpr int kFrameCounterWrap = 2000;
constexpr int kRepeatSlots = 3;  // copies of the last value, so the trace runs to the end
// A full step or ramp recording ends every scope request with it.
constexpr std::uint32_t kFullRecordingBits = 0xFF00;
// A SoftTimer slot the link leaves free: when a step or ramp stream should be over, then how
// long the line has been quiet since.
constexpr int kAcquisitionEndTimer = 5;
// Allowance for the valve's set-up and the line's buffering beyond the samples' own time.
constexpr int kStreamEndGraceMs = 1000;
// A line quiet this long after the stream's time holds no more samples.
constexpr int kStreamQuietMs = 1000;

}  // namespace

AcquisitionAction::AcquisitionAction(Mode mode, blocks::ScopeSetup& scope, blocks::SampleStore& samples)
    : mode_(mode), scope_(scope), samples_(samples), first_(firstStepOf(mode))
{
    int step = first_ + 1;
    for (Item what : itemsOf(mode)) {
        setup_.push_back(SetupStep{what, step});
        step += stepsOf(what);
    }
    blockStep_ = blockStepOf(mode);
    finalStep_ = mode == Mode::RollTrigger ? blockStep_ + 2 : 0;
}

std::string_view AcquisitionAction::streamName() const
{
    return mode_ == Mode::RollTrigger ? "TAS more" : "SAS more";
}

std::uint8_t AcquisitionAction::channelSelectionByte(const blocks::ScopeSetup& s)
{
    unsigned byte = 0;
    if (s.AnalogChannel1Signal == 1) byte |= 0x40;
    if (s.AnalogChannel2Signal >= 0 && s.AnalogChannel2Signal <= 3) {
        byte |= static_cast<unsigned>(s.AnalogChannel2Signal) << 4;
    }
    if (s.AnalogChannel3Signal == 1 || s.AnalogChannel3Signal == 2) {
        byte |= static_cast<unsigned>(s.AnalogChannel3Signal) << 2;
    }
    if (s.AnalogChannel4Signal >= 1 && s.AnalogChannel4Signal <= 3) {
        byte |= static_cast<unsigned>(s.AnalogChannel4Signal);
    }
    return static_cast<std::uint8_t>(byte);
}

void AcquisitionAction::applyChannelEcho(std::uint8_t a, blocks::ScopeSetup& s)
{
    s.AnalogChannel1Echo = (a >= 64 && a <= 127) ? 1 : 0;
    s.AnalogChannel2Echo = (a >> 4) & 3;
    const int ch3 = (a >> 2) & 3;
    s.AnalogChannel3Echo = (ch3 == 1 || ch3 == 2) ? ch3 : 0;
    s.AnalogChannel4Echo = a & 3;
    s.ChannelEchoValid = 1;
}

void AcquisitionAction::run(ActionContext& ctx)
{
    const int step = ctx.step();
    if (step < blockStep_ && ctx.requested(ReqStopAcquisition)) {
        ctx.goTo(kStopStep);
        return;
    }
    if (step == first_) {
        initialise(ctx);
        return;
    }
    for (const SetupStep& s : setup_) {
        if (step >= s.step && step < s.step + stepsOf(s.what)) {
            setup(ctx, s);
            return;
        }
    }
    if (step == blockStep_) {
        int n = timing_->blockSamples();
        if (mode_ == Mode::RollTrigger) {
            if (triggered_) n = std::min(n, timing_->postTriggerLimit() + 1 - postTriggerCount_);
        } else if (draining_) {
            n = 1;
            ctx.startTimer(kAcquisitionEndTimer, kStreamQuietMs);
        } else {
            n = std::min(n, timing_->recordLength() - static_cast<int>(appender_->count()) - 2);
        }
        requestBlock(ctx, std::max(n, 1));
    } else if (step == blockStep_ + 1) {
        takeBlock(ctx);
    } else if (finalStep_ != 0 && step == finalStep_) {
        requestBlock(ctx, kFinalBlockSamples);
    } else if (finalStep_ != 0 && step == finalStep_ + 1) {
        takeFinalBlock(ctx);
    }
}

void AcquisitionAction::initialise(ActionContext& ctx)
{
    const blocks::ScopeSetup& s = scope_;
    switch (mode_) {
        case Mode::Step:
            ctx.info(" Start Step Mode Acquisition ");
            break;
        case Mode::Ramp:
            ctx.info(" Start Ramp Mode Acquisition ");
            break;
        case Mode::RollTrigger:
            ctx.info(" Start Roll-Trigger Mode Acquisition ");
            break;
    }
    // Samples are aligned only once the stream runs; the set-up answers are plain bytes,
    // also when a retry starts the recording over while the old stream was on.
    ctx.link().StreamingMode.store(0);
    ctx.engine().AcquisitionRunning.store(1);
    ctx.engine().DisplayPending.store(0);
    sinceDisplay_ = 0;
    triggered_ = false;
    postTriggerCount_ = 0;
    frameCounter_ = 0;
    streamTimed_ = false;
    draining_ = false;

    const int mode = mode_ == Mode::RollTrigger ? AcquisitionTiming::kModeRollTrigger
                     : mode_ == Mode::Ramp      ? AcquisitionTiming::kModeRamp
                                                : AcquisitionTiming::kModeStep;
    timing_.emplace(mode, s.AcquisitionTime, s.SampleRateIndex);
    // The appender is told the mode of this action, whatever the set-up's mode field says.
    blocks::ScopeSetup shape = s;
    shape.AcquisitionMode = mode;
    appender_.emplace(samples_);
    appender_->start(shape);
    ctx.next();
}

void AcquisitionAction::setup(ActionContext& ctx, const SetupStep& s)
{
    blocks::ScopeSetup& scope = scope_;
    if (s.what == Item::Drain) {
        if (mode_ != Mode::RollTrigger) {
            ctx.port().clearComPortInputBuffer();
            ctx.port().clearRcvQueue();
        }
        frameCounter_ = 0;
        ctx.next();
        return;
    }

    std::uint8_t code = 0;
    std::uint8_t value = 0;
    switch (s.what) {
        case Item::PRS:
            code = CmdPRS;
            value = static_cast<std::uint8_t>(timing_->periodMs());
            break;
        case Item::ATS:
            code = CmdATS;
            value = static_cast<std::uint8_t>(scope.AcquisitionTime & 0xFF);
            break;
        case Item::ATR:
            code = CmdATR;
            if (ctx.step() == s.step) scope.AcquisitionTimeEchoValid = 0;
            break;
        case Item::SBS:
            code = CmdSBS;
            value = parameter_codec::toHalfPercentByte(scope.SetpointBegin);
            break;
        case Item::SBR:
            code = CmdSBR;
            if (ctx.step() == s.step) scope.SetpointBeginEchoValid = 0;
            break;
        case Item::SES:
            code = CmdSES;
            value = parameter_codec::toHalfPercentByte(scope.SetpointEnd);
            break;
        case Item::SER:
            code = CmdSER;
            if (ctx.step() == s.step) scope.SetpointEndEchoValid = 0;
            break;
        case Item::RSS:
            code = CmdRSS;
            value = parameter_codec::toByte(scope.RampTime, 10.0);
            break;
        case Item::ACS:
            code = CmdACS;
            value = channelSelectionByte(scope);
            break;
        case Item::ACR:
            code = CmdACR;
            break;
        case Item::Start:
            if (mode_ == Mode::RollTrigger) {
                code = CmdTAS;
                value = static_cast<std::uint8_t>(scope.MasterSlave & 0xFF);
            } else {
                code = CmdSAS;
                value = static_cast<std::uint8_t>((scope.MasterSlave != 0 ? 0x80 : 0) |
                                                  (mode_ == Mode::Ramp ? 1 : 0));
            }
            break;
        case Item::Drain:
            break;
    }

    if (ctx.exchange(s.step, code, value) != ExchangeResult::Answered) return;
    const std::span<const std::uint8_t> answer = ctx.reply();
    const std::uint8_t v = answer.size() > 1 ? answer[1] : 0;
    switch (s.what) {
        case Item::ATR:
            scope.AcquisitionTimeEcho = v;
            scope.AcquisitionTimeEchoValid = 1;
            break;
        case Item::SBR:
            scope.SetpointBeginEcho = static_cast<float>(v * 0.5);
            scope.SetpointBeginEchoValid = 1;
            break;
        case Item::SER:
            scope.SetpointEndEcho = static_cast<float>(v * 0.5);
            scope.SetpointEndEchoValid = 1;
            break;
        case Item::ACR:
            applyChannelEcho(v, scope);
            break;
        case Item::Start:
            if (mode_ == Mode::RollTrigger) {
                ctx.startTimer(link::DisplayTimer, 0);
                if (SampleTap* tap = ctx.engine().StreamTap.load()) tap->streamStarted();
            } else if (!ctx.testMode()) {
                // Samples lost on the line leave the last block short for good: the time the
                // valve streams tells when to stop waiting for them.
                ctx.startTimer(kAcquisitionEndTimer,
                               timing_->blockDurationMs(timing_->recordLength()) + kStreamEndGraceMs);
                streamTimed_ = true;
            }
            ctx.link().StreamingMode.store(1);
            break;
        default:
            break;
    }
    ctx.goTo(s.step + 3);
}

void AcquisitionAction::requestBlock(ActionContext& ctx, int n)
{
    blockSize_ = n;
    const int bytes = n * sample_decoder::kFrameSize;
    if (ctx.testMode()) {
        // The simulator delivers the whole block at once; the timer holds it back until the
        // valve would have sampled it.
        ctx.link().ExpectedReplyLength.store(bytes);
        ctx.port().simulate(mode_ == Mode::RollTrigger ? StreamRollTrigger : StreamStepRamp);
        ctx.startTimer(link::DisplayTimer, timing_->blockDurationMs(n));
    }
    ctx.awaitBlock(mode_ == Mode::RollTrigger ? StreamRollTrigger : StreamStepRamp, bytes);
    ctx.next();
}

int AcquisitionAction::storeFrame(const std::uint8_t* frame)
{
    blocks::ScopeSetup& scope = scope_;
    // Binary channels 1 and 4 always show Digital Output and Digital Input. Written only on a
    // change, as the scope view reads the set-up while samples arrive.
    if (scope.BinaryChannel1Signal != 0) scope.BinaryChannel1Signal = 0;
    if (scope.BinaryChannel4Signal != 4) scope.BinaryChannel4Signal = 4;
    const SampleValues v =
        sample_decoder::decode(frame, {scope.BinaryChannel1Signal, scope.BinaryChannel2Signal,
                                       scope.BinaryChannel3Signal, scope.BinaryChannel4Signal});
    blocks::Sample sample;
    for (std::size_t c = 0; c < 4; ++c) {
        sample.analog[c] = v.analog[c];
        sample.binary[c] = v.binary[c];
    }
    const int slot = static_cast<int>(appender_->append(sample));
    ++sinceDisplay_;
    return slot;
}

void AcquisitionAction::triggerTest(ActionContext& ctx, int slot)
{
    const blocks::ScopeSetup& scope = scope_;
    if (scope.TriggerChannel == 0 || frameCounter_ <= 1) {
        triggered_ = false;
        postTriggerCount_ = 0;
        return;
    }
    if (slot < 1) return;  // no earlier sample to compare with

    const blocks::SampleStore& store = samples_;
    const blocks::Sample p = store.sampleAt(static_cast<std::size_t>(slot - 1));
    const blocks::Sample c = store.sampleAt(static_cast<std::size_t>(slot));
    SampleValues prev;
    SampleValues cur;
    for (std::size_t i = 0; i < 4; ++i) {
        prev.analog[i] = p.analog[i];
        prev.binary[i] = p.binary[i];
        cur.analog[i] = c.analog[i];
        cur.binary[i] = c.binary[i];
    }
    const TriggerSettings t{scope.TriggerChannel, scope.TriggerSlope, scope.TriggerValue};
    if (!sample_decoder::triggerCrossed(t, prev, cur)) return;
    if (!triggered_) {
        char text[128];
        const char* slope = t.slope == 0 ? "Rising" : "Falling";
        if (t.channel <= 4) {
            const auto i = static_cast<std::size_t>(t.channel - 1);
            std::snprintf(text, sizeof text, "%s Trigger, Ana-Ch:%d, Value:%d, %1.1f, %1.1f", slope,
                          t.channel, t.value, static_cast<double>(cur.analog[i]),
                          static_cast<double>(prev.analog[i]));
        } else {
            const auto i = static_cast<std::size_t>(t.channel - 5);
            std::snprintf(text, sizeof text, "%s Trigger, Bin-Ch:%d, %d, %d", slope, t.channel - 4,
                          cur.binary[i], prev.binary[i]);
        }
        ctx.info(text);
    }
    triggered_ = true;
}

void AcquisitionAction::announceDisplay(ActionContext& ctx)
{
    const std::size_t count = appender_->count();
    ctx.engine().DisplayPending.store(1);
    ctx.info(text::printfString("Display update %d", static_cast<int>(count)));
    ctx.notify({NotifySamples, count}, Delivery::Sent);
}

void AcquisitionAction::pacedDisplay(ActionContext& ctx)
{
    if (sinceDisplay_ <= timing_->displayInterval()) return;
    if (ctx.engine().DisplayPending.load() == 1) {
        // The view has not drawn the last update yet; the samples wait for the next one.
        ctx.info("Display update too fast");
        return;
    }
    sinceDisplay_ = 0;
    if (mode_ == Mode::RollTrigger && appender_->count() > 0) {
        samples_.repeatLast(appender_->count() - 1, kRepeatSlots);
    }
    announceDisplay(ctx);
}

void AcquisitionAction::takeBlock(ActionContext& ctx)
{
    const AnswerState state = ctx.awaitAnswer();
    if (state == AnswerState::Waiting) {
        if (mode_ != Mode::RollTrigger) checkStreamEnd(ctx);
        return;
    }
    if (ctx.testMode() && ctx.timerRunning(link::DisplayTimer)) return;
    const std::span<const std::uint8_t> block = ctx.reply();
    if (state != AnswerState::Received || block.empty() || block[0] != sample_decoder::kStartByte) {
        ctx.answerFailed(state, streamName());
        return;
    }

    const std::size_t frames = block.size() / sample_decoder::kFrameSize;
    if (mode_ == Mode::RollTrigger) {
        if (static_cast<int>(appender_->count()) >= timing_->recordLength()) {
            appender_->beginBatch(static_cast<std::size_t>(blockSize_));
        }
        SampleTap* tap = ctx.engine().StreamTap.load();
        for (std::size_t f = 0; f < frames; ++f) {
            const std::uint8_t* frame = block.data() + f * sample_decoder::kFrameSize;
            if (++frameCounter_ > kFrameCounterWrap) frameCounter_ = 2;
            const bool spoiled = frame[0] != sample_decoder::kStartByte;
            if (tap) tap->frame(frame, spoiled);
            if (spoiled) continue;
            const int slot = storeFrame(frame);
            triggerTest(ctx, slot);
            if (triggered_) ++postTriggerCount_;
            if (postTriggerCount_ > timing_->postTriggerLimit()) break;
        }
        pacedDisplay(ctx);
        const bool complete = triggered_ && postTriggerCount_ > timing_->postTriggerLimit();
        if (complete || ctx.requested(ReqStopAcquisition)) {
            ctx.goTo(finalStep_);
        } else {
            ctx.goTo(blockStep_);
        }
        return;
    }

    takeStepRampBlock(ctx, block);
}

void AcquisitionAction::takeStepRampBlock(ActionContext& ctx, std::span<const std::uint8_t> block)
{
    // A spoiled sample keeps its place as a gap: the recording's time axis stays true and the
    // valve's fixed number of samples still fills it.
    for (const int at : sample_decoder::blockFrames(block)) {
        if (static_cast<int>(appender_->count()) >= timing_->recordLength()) break;
        if (at == sample_decoder::kSpoiledFrame) {
            appender_->appendGap();
            ++sinceDisplay_;
        } else {
            storeFrame(block.data() + at);
        }
    }
    if (static_cast<int>(appender_->count()) >= timing_->recordLength()) {
        completeRecording(ctx);
        return;
    }
    pacedDisplay(ctx);
    ctx.goTo(ctx.requested(ReqStopAcquisition) ? kStopStep : blockStep_);
}

void AcquisitionAction::checkStreamEnd(ActionContext& ctx)
{
    if (!streamTimed_ || ctx.timerRunning(kAcquisitionEndTimer)) return;
    ctx.link().exchange.cancel();
    if (!draining_) {
        // The stream's time is over and this block is still short: what is left comes one
        // sample at a time, so none waits behind a block that never fills.
        draining_ = true;
        ctx.goTo(blockStep_);
        return;
    }
    // Quiet since: the valve has sent all it will. A few samples lost on the line are gaps at
    // the end; more missing is a stream that broke off, an answer that did not come.
    const auto length = static_cast<std::size_t>(timing_->recordLength());
    if (length - appender_->count() > blocks::acceptedGaps(length)) {
        ctx.answerFailed(AnswerState::Timeout, streamName());
        return;
    }
    while (appender_->count() < length) appender_->appendGap();
    completeRecording(ctx);
}

void AcquisitionAction::completeRecording(ActionContext& ctx)
{
    const int count = static_cast<int>(appender_->count());
    if (count > 0) samples_.repeatLast(static_cast<std::size_t>(count - 1), kRepeatSlots);
    announceDisplay(ctx);
    // The valve ends a step or ramp recording by itself: no PAS. Its stream is over, so the
    // link leaves sample alignment now; a request still pending would otherwise have its
    // short answers held back as partial samples.
    ctx.link().StreamingMode.store(0);
    ctx.finish(kFullRecordingBits, NotifyAcquisitionStopped);
}

void AcquisitionAction::takeFinalBlock(ActionContext& ctx)
{
    const AnswerState state = ctx.awaitAnswer();
    if (state == AnswerState::Waiting) return;
    if (ctx.testMode() && ctx.timerRunning(link::DisplayTimer)) return;
    const std::span<const std::uint8_t> block = ctx.reply();
    if (state != AnswerState::Received || block.empty() || block[0] != sample_decoder::kStartByte) {
        ctx.answerFailed(state, streamName());
        return;
    }
    const std::size_t frames = block.size() / sample_decoder::kFrameSize;
    SampleTap* tap = ctx.engine().StreamTap.load();
    for (std::size_t f = 0; f < frames; ++f) {
        const std::uint8_t* frame = block.data() + f * sample_decoder::kFrameSize;
        const bool spoiled = frame[0] != sample_decoder::kStartByte;
        if (tap) tap->frame(frame, spoiled);
        if (!spoiled) storeFrame(frame);
    }
    if (appender_->count() > 0) samples_.repeatLast(appender_->count() - 1, kRepeatSlots);
    ctx.addRequest(ReqStopAcquisition);
    ctx.clearRequest(ReqRollTrigger);
    ctx.goTo(kStopStep);
}

}  // namespace pl::engine
