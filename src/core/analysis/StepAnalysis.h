#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "analysis/StepFigures.h"
#include "blocks/SampleStore.h"
#include "blocks/ScopeSetup.h"

namespace pl::analysis {

struct StepOptions {
    double bandPercent = 2.0;  // settling band, +/- percent of the step; 0 < band < 50
    // Analog channels 0..3 given by the user; otherwise chosen from the set-up (below).
    std::optional<int> setpointChannel;
    std::optional<int> feedbackChannel;
    // Samples of the recording; 0 takes the record length of the set-up.
    std::size_t sampleCount = 0;
};

// Why a recording gives no figures.
enum class StepProblem {
    None,
    NotStepMode,           // value: the acquisition mode
    NoSetpointChannel,     // value: the signal position Analog Channel 1 shows
    NoFeedbackChannel,     // value: the signal position Analog Channel 2 shows
    ChannelOff,            // value: the channel (0..3) named, which shows "none"
    SameChannel,           // value: the channel (0..3) named for both
    TooShort,              // value: the sample count
    NoStep,                // value: the setpoint level, percent
    StepAtStart,           // no samples before the step
    StepTooLate,           // value: the step time; it lies in the last tenth
    FeedbackAlreadyThere,  // value: the feedback before the step, percent
    NotANumber,            // value: the time of the first sample that is no finite number
    MissingSamples,        // value: seconds of samples the recording holds; other: its set-up's
    StepAndBack,           // value: the time the setpoint leaves its level, to come back later
};

struct StepResult {
    StepProblem problem = StepProblem::None;
    double value = 0.0;       // the detail the problem names
    double other = 0.0;       // a second detail, where the problem names one
    unsigned signalText = 0;  // NoSetpointChannel, NoFeedbackChannel: the shown signal's text
    StepFigures figures;

    bool ok() const { return problem == StepProblem::None; }
};

// The figures of a step recording, computed from the setpoint channel and the feedback
// channel of a SampleStore and its ScopeSetup.
//
// Channels: the set-up's echo fields when the valve confirmed them (ChannelEchoValid), else
// its selection. The setpoint is Analog Channel 1 showing "Setpoint"; the feedback is Analog
// Channel 2 showing "Internal Sensor". No list offers either signal on another channel, so
// at most one channel fits each; "Analog Input 2" is never taken by itself, since only the
// wiring says whether it carries a pressure. The caller may name any channel that is not
// switched off instead.
//
// Noise: a level counts as reached only when the median-filtered feedback stays beyond it
// for several samples, so neither a spike nor noise around a level makes a crossing; times
// are interpolated between the two samples around the crossing.
namespace step_analysis {
inline constexpr double DeadTimeLevel = 0.02;  // of the step
// One and two time constants of a first-order response (63.2 % and 86.5 %), so that
// T63 = dead time + tau and T86 = dead time + 2 tau; T98 is taken at 98 % (about 3.9 tau).
inline constexpr double T63Level = 0.6321205588285577;
inline constexpr double T86Level = 0.8646647167633873;
inline constexpr double MinStep = 1.0;  // percent: smaller setpoint changes are no step
inline constexpr std::size_t MinSamples = 20;

StepResult analyze(const blocks::SampleStore& store, const blocks::ScopeSetup& setup,
                   const StepOptions& options = {});

// The same analysis over plain traces (percent, one value per sample).
StepResult analyzeTraces(const std::vector<double>& setpoint, const std::vector<double>& feedback,
                         double period, const StepOptions& options = {});

// Whether a recording with this set-up (selection fields, before the valve confirmed any)
// can be analysed: step mode, both channels, a setpoint change of at least MinStep.
StepResult checkSetup(const blocks::ScopeSetup& setup, const StepOptions& options = {});

// The signal position each analog channel recorded: the echo fields when the valve
// confirmed them, else the selection.
std::array<std::int32_t, 4> recordedSignals(const blocks::ScopeSetup& setup);

// The problem as one sentence, with texts looked up by number (the string table).
std::string describe(const StepResult& result, const std::function<std::string(unsigned)>& text);
}  // namespace step_analysis

}  // namespace pl::analysis
