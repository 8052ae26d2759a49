#include "analysis/StepAnalysis.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "blocks/ScopeSignalNames.h"
#include "text/TextIds.h"
#include "values/ValueRules.h"

namespace pl::analysis {

namespace {

using blocks::ScopeSetup;
using blocks::ScopeSignalNames;

// Samples a setpoint level must hold to count as the step, and the least run of samples
// that makes a level reached or the band left.
constexpr std::size_t kSetpointRun = 3;
constexpr std::size_t kMinRun = 3;
constexpr std::size_t kMinBefore = 5;
// Median window: at least 3 (drops single spikes, leaves a monotone curve as it is), at most
// 15 samples; in between as wide as the noise needs to stay within 1 % of the step.
constexpr std::size_t kMinWindow = 3;
constexpr std::size_t kMaxWindow = 15;
constexpr double kNoiseShare = 0.01;

double median(std::vector<double> values)
{
    if (values.empty()) return 0.0;
    const auto mid = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), mid, values.end());
    return *mid;
}

double medianOf(const std::vector<double>& v, std::size_t from, std::size_t to)
{
    return median(std::vector<double>(v.begin() + static_cast<std::ptrdiff_t>(from),
                                      v.begin() + static_cast<std::ptrdiff_t>(to)));
}

double meanOf(const std::vector<double>& v, std::size_t from, std::size_t to)
{
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i) sum += v[i];
    return to > from ? sum / static_cast<double>(to - from) : 0.0;
}

// Centred running median; the window shrinks at the ends. The window is kept sorted and
// slides by one removal and one insertion per sample.
std::vector<double> runningMedian(const std::vector<double>& v, std::size_t window)
{
    const std::size_t n = v.size();
    const std::size_t half = window / 2;
    std::vector<double> out(n);
    std::vector<double> sorted;
    sorted.reserve(window + 1);
    for (std::size_t i = 0; i < std::min(n, half); ++i)
        sorted.insert(std::upper_bound(sorted.begin(), sorted.end(), v[i]), v[i]);
    for (std::size_t i = 0; i < n; ++i) {
        if (i + half < n) {
            const double in = v[i + half];
            sorted.insert(std::upper_bound(sorted.begin(), sorted.end(), in), in);
        }
        if (i > half) sorted.erase(std::lower_bound(sorted.begin(), sorted.end(), v[i - half - 1]));
        out[i] = sorted[sorted.size() / 2];
    }
    return out;
}

// Standard deviation of the noise from sample-to-sample changes inside [from, to), where the
// signal should be flat; summed into sum/count.
void addNoise(const std::vector<double>& v, std::size_t from, std::size_t to, double& sum, std::size_t& count)
{
    for (std::size_t i = std::max<std::size_t>(from, 1); i < to; ++i) {
        const double d = v[i] - v[i - 1];
        sum += d * d;
        ++count;
    }
}

// The first index from `start` on where the signal lies beyond `level` (in direction `dir`)
// and stays there for `run` samples.
std::optional<std::size_t> firstHeld(const std::vector<double>& z, std::size_t start, double level,
                                     double dir, std::size_t run)
{
    std::size_t held = 0;
    for (std::size_t i = start; i < z.size(); ++i) {
        if ((z[i] - level) * dir > 0.0) {
            if (++held >= run) return i + 1 - held;
        } else {
            held = 0;
        }
    }
    return std::nullopt;
}

// Seconds after the step (at index k) at which the signal crosses `level`, reaching it at
// index s: linear between s - 1 and s. `at` holds each sample's place in the recording, which
// a gap left out moves on by more than one.
double crossingTime(const std::vector<double>& z, const std::vector<double>& at, std::size_t k, std::size_t s,
                    double level, double period)
{
    if (s <= k) return 0.0;
    const double before = z[s - 1];
    const double now = z[s];
    const double frac = now != before ? std::clamp((level - before) / (now - before), 0.0, 1.0) : 1.0;
    return (at[s - 1] + frac * (at[s] - at[s - 1]) - at[k]) * period;
}

std::string replaceFirst(std::string text, const std::string& value)
{
    const std::size_t at = text.find("%1");
    if (at == std::string::npos) return text + " " + value;
    return text.replace(at, 2, value);
}

std::string replaceSecond(std::string text, const std::string& value)
{
    const std::size_t at = text.find("%2");
    if (at == std::string::npos) return text + " " + value;
    return text.replace(at, 2, value);
}

// Where every channel falls to exactly 0 at once and stays there to `n`: the rest of a
// recording that stopped early is the store's zero fill, not samples. A real step to 0 never
// looks like that, since the feedback follows the setpoint only after a while. n when none.
std::size_t stepZeroFillStart(const blocks::SampleStore& store, std::size_t n, std::size_t sc, std::size_t fc)
{
    std::size_t start = n;
    while (start > 0) {
        const blocks::Sample s = store.sampleAt(start - 1);
        bool zero = true;
        for (std::size_t c = 0; c < blocks::SampleStore::Channels; ++c)
            zero = zero && s.analog[c] == 0.0f && s.binary[c] == 0;
        if (!zero) break;
        --start;
    }
    if (start == 0 || start == n) return n;
    return store.analog(sc, start - 1) != 0.0f && store.analog(fc, start - 1) != 0.0f ? start : n;
}

std::string number(const char* format, double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

}  // namespace

std::array<std::int32_t, 4> step_analysis::recordedSignals(const ScopeSetup& s)
{
    if (s.ChannelEchoValid != 0) {
        return {s.AnalogChannel1Echo, s.AnalogChannel2Echo, s.AnalogChannel3Echo, s.AnalogChannel4Echo};
    }
    return {s.AnalogChannel1Signal, s.AnalogChannel2Signal, s.AnalogChannel3Signal, s.AnalogChannel4Signal};
}

namespace step_analysis {
namespace {

StepResult chooseChannels(const ScopeSetup& setup, const StepOptions& options, bool confirmed)
{
    StepResult r;
    const std::array<std::int32_t, 4> signals =
        confirmed ? recordedSignals(setup)
                  : std::array<std::int32_t, 4>{setup.AnalogChannel1Signal, setup.AnalogChannel2Signal,
                                                setup.AnalogChannel3Signal, setup.AnalogChannel4Signal};
    using List = ScopeSignalNames::List;
    constexpr std::array<List, 4> lists{List::AnalogChannel1, List::AnalogChannel2, List::AnalogChannel3,
                                        List::AnalogChannel4};
    ScopeSignalNames names;
    names.select(setup.MasterSlave);
    const auto shownText = [&](int channel) {
        return static_cast<unsigned>(names
                                         .textNumber(lists[static_cast<std::size_t>(channel)],
                                                     signals[static_cast<std::size_t>(channel)])
                                         .value_or(0));
    };
    const auto usable = [&](int channel) {
        return !names.isNone(lists[static_cast<std::size_t>(channel)],
                             signals[static_cast<std::size_t>(channel)]);
    };

    // Position 0 of channel 1 is the setpoint, position 0 of channel 2 the internal sensor.
    if (options.setpointChannel) {
        r.figures.setpointChannel = *options.setpointChannel;
    } else if (signals[0] != 0) {
        r.problem = StepProblem::NoSetpointChannel;
        r.value = signals[0];
        r.signalText = shownText(0);
        return r;
    } else {
        r.figures.setpointChannel = 0;
    }
    if (options.feedbackChannel) {
        r.figures.feedbackChannel = *options.feedbackChannel;
    } else if (signals[1] != 0) {
        r.problem = StepProblem::NoFeedbackChannel;
        r.value = signals[1];
        r.signalText = shownText(1);
        return r;
    } else {
        r.figures.feedbackChannel = 1;
    }
    for (int channel : {r.figures.setpointChannel, r.figures.feedbackChannel}) {
        if (channel < 0 || channel > 3 || !usable(channel)) {
            r.problem = StepProblem::ChannelOff;
            r.value = channel;
            return r;
        }
    }
    if (r.figures.setpointChannel == r.figures.feedbackChannel) {
        r.problem = StepProblem::SameChannel;
        r.value = r.figures.setpointChannel;
    }
    return r;
}

StepResult analyzeSamples(const std::vector<double>& sp, const std::vector<double>& fb,
                          const std::vector<double>& at, double period, const StepOptions& options)
{
    StepResult r;
    StepFigures& f = r.figures;
    const std::size_t n = std::min(sp.size(), fb.size());
    f.period = period;
    f.sampleCount = n;
    f.bandPercent = options.bandPercent;
    if (n < MinSamples) {
        r.problem = StepProblem::TooShort;
        r.value = static_cast<double>(n);
        return r;
    }
    // One NaN would make every median and level below meaningless (and the sorted window
    // of the running median inconsistent).
    for (std::size_t i = 0; i < n; ++i) {
        if (!std::isfinite(sp[i]) || !std::isfinite(fb[i])) {
            r.problem = StepProblem::NotANumber;
            r.value = at[i] * period;
            return r;
        }
    }

    // The first samples give the setpoint's level before the step, the last tenth its level
    // after it.
    const std::size_t tail = std::max<std::size_t>(n / 10, 1);
    const std::size_t last = n - tail;
    const double begin = medianOf(sp, 0, kSetpointRun);
    const double end = medianOf(sp, last, n);
    if (std::abs(end - begin) < MinStep) {
        // The setpoint may still have moved: too late for the last tenth's level to show it,
        // or away and back again. Only "stays" when it never leaves its level.
        std::size_t held = 0;
        for (std::size_t i = 0; i < n; ++i) {
            held = std::abs(sp[i] - begin) >= MinStep ? held + 1 : 0;
            if (held < kSetpointRun && i + 1 < n) continue;
            if (held == 0) break;
            const std::size_t moved = i + 1 - held;
            r.value = at[moved] * period;
            r.problem = moved >= last ? StepProblem::StepTooLate : StepProblem::StepAndBack;
            f.stepTime = r.value;
            return r;
        }
        r.problem = StepProblem::NoStep;
        r.value = begin;
        return r;
    }
    const double dir = end > begin ? 1.0 : -1.0;
    const std::optional<std::size_t> stepAt = firstHeld(sp, 0, (begin + end) / 2.0, dir, kSetpointRun);
    if (!stepAt) {
        r.problem = StepProblem::NoStep;
        r.value = begin;
        return r;
    }
    const std::size_t k = *stepAt;
    f.stepTime = at[k] * period;
    if (k < kMinBefore) {
        r.problem = StepProblem::StepAtStart;
        return r;
    }
    if (k >= last) {
        r.problem = StepProblem::StepTooLate;
        r.value = f.stepTime;
        return r;
    }

    f.setpointBefore = medianOf(sp, 0, k);
    f.setpointAfter = medianOf(sp, k, n);
    const std::size_t before = k - std::min(k, tail);
    f.feedbackBefore = meanOf(fb, before, k);
    f.step = f.setpointAfter - f.feedbackBefore;
    if (f.step * dir < MinStep) {
        r.problem = StepProblem::FeedbackAlreadyThere;
        r.value = f.feedbackBefore;
        return r;
    }
    const double size = std::abs(f.step);
    const double target = f.setpointAfter;

    double sum = 0.0;
    std::size_t count = 0;
    addNoise(fb, before, k, sum, count);
    addNoise(fb, last + 1, n, sum, count);
    f.noise = count > 0 ? std::sqrt(sum / (2.0 * static_cast<double>(count))) : 0.0;
    // A median of w samples has about 1.25 sigma / sqrt(w) of noise; keep three of those
    // within kNoiseShare of the step.
    const double wanted = std::pow(3.75 * f.noise / (kNoiseShare * size), 2.0);
    std::size_t window =
        static_cast<std::size_t>(std::clamp(std::ceil(wanted), double{kMinWindow}, double{kMaxWindow}));
    if (window % 2 == 0) ++window;
    f.smoothing = window;
    const std::size_t run = std::max(kMinRun, window);
    const std::vector<double> z = runningMedian(fb, window);

    const auto reach = [&](double share) -> std::optional<double> {
        const double level = f.feedbackBefore + share * f.step;
        const std::optional<std::size_t> s = firstHeld(z, k, level, dir, run);
        if (!s) return std::nullopt;
        return crossingTime(z, at, k, *s, level, period);
    };
    // The feedback has moved when it leaves the band its filtered noise took before the step,
    // should that be wider than the dead-time level.
    double quiet = 0.0;
    for (std::size_t i = before; i + window / 2 < k; ++i)
        quiet = std::max(quiet, (z[i] - f.feedbackBefore) * dir);
    f.deadTimeShare = std::max(DeadTimeLevel, quiet / size);
    f.deadTime = reach(f.deadTimeShare);
    f.t10 = reach(0.10);
    f.t63 = reach(T63Level);
    f.t86 = reach(T86Level);
    f.t90 = reach(0.90);
    f.t98 = reach(0.98);
    if (f.t10 && f.t90) f.riseTime = *f.t90 - *f.t10;

    // Settling: after the last stretch of `run` samples outside the band, the first time the
    // feedback is inside it for `run` samples (shorter excursions are noise).
    const double band = options.bandPercent / 100.0 * size;
    f.bandLow = target - band;
    f.bandHigh = target + band;
    std::vector<double> distance(n, 0.0);
    for (std::size_t i = k; i < n; ++i) distance[i] = std::abs(z[i] - target);
    std::size_t lastOut = k;
    std::size_t outside = 0;
    for (std::size_t i = k; i < n; ++i) {
        outside = distance[i] > band ? outside + 1 : 0;
        if (outside >= run) lastOut = i + 1;
    }
    // Inside is "beyond" the band edge, seen from outside.
    if (const std::optional<std::size_t> s = firstHeld(distance, lastOut, band, -1.0, run)) {
        f.settlingTime = crossingTime(distance, at, k, *s, band, period);
    }

    double peak = 0.0;
    std::size_t peakAt = k;
    for (std::size_t i = k; i < n; ++i) {
        const double beyond = (z[i] - target) * dir;
        if (beyond > peak) {
            peak = beyond;
            peakAt = i;
        }
    }
    f.overshoot = peak / size * 100.0;
    if (peak > 0.0) f.peakTime = (at[peakAt] - at[k]) * period;

    double deviation = 0.0;
    for (std::size_t i = last; i < n; ++i) deviation += sp[i] - fb[i];
    f.deviation = deviation / static_cast<double>(tail);
    return r;
}

}  // namespace
}  // namespace step_analysis

StepResult step_analysis::checkSetup(const ScopeSetup& setup, const StepOptions& options)
{
    if (setup.AcquisitionMode != ScopeSetup::StepMode) {
        StepResult r;
        r.problem = StepProblem::NotStepMode;
        r.value = setup.AcquisitionMode;
        return r;
    }
    StepResult r = chooseChannels(setup, options, false);
    if (!r.ok()) return r;
    // The valve is sent the setpoints in half percent steps, cut towards zero.
    const double begin = values::halfPercentBelow(setup.SetpointBegin);
    const double end = values::halfPercentBelow(setup.SetpointEnd);
    if (std::abs(end - begin) < MinStep) {
        r.problem = StepProblem::NoStep;
        r.value = begin;
    }
    return r;
}

StepResult step_analysis::analyze(const blocks::SampleStore& store, const ScopeSetup& setup,
                                  const StepOptions& options)
{
    if (setup.AcquisitionMode != ScopeSetup::StepMode) return checkSetup(setup, options);
    StepResult channels = chooseChannels(setup, options, setup.ChannelEchoValid != 0);
    if (!channels.ok()) return channels;

    const std::size_t n =
        std::min(options.sampleCount != 0 ? options.sampleCount : blocks::recordLength(setup),
                 blocks::SampleStore::Slots);
    const double period = blocks::samplePeriod(setup);
    // A set-up changed after the recording claims samples the valve never sent; the missing
    // ones would be analysed as a step to 0.
    if (options.sampleCount == 0 && setup.AcquisitionTimeEchoValid != 0 && setup.AcquisitionTimeEcho >= 0 &&
        setup.AcquisitionTimeEcho < setup.AcquisitionTime) {
        StepResult r = channels;
        r.problem = StepProblem::MissingSamples;
        r.value = setup.AcquisitionTimeEcho;
        r.other = setup.AcquisitionTime;
        return r;
    }
    const auto sc = static_cast<std::size_t>(channels.figures.setpointChannel);
    const auto fc = static_cast<std::size_t>(channels.figures.feedbackChannel);
    if (const std::size_t fill = stepZeroFillStart(store, n, sc, fc); fill < n) {
        StepResult r = channels;
        r.problem = StepProblem::MissingSamples;
        r.value = static_cast<double>(fill) * period;
        r.other = static_cast<double>(n) * period;
        return r;
    }
    // Samples spoiled on the line are gaps: left out, the others keep their times.
    std::vector<double> setpoint;
    std::vector<double> feedback;
    std::vector<double> at;
    for (std::size_t i = 0; i < n; ++i) {
        if (store.isGap(i)) continue;
        setpoint.push_back(store.analog(sc, i));
        feedback.push_back(store.analog(fc, i));
        at.push_back(static_cast<double>(i));
    }
    StepResult r = analyzeSamples(setpoint, feedback, at, period, options);
    r.figures.setpointChannel = channels.figures.setpointChannel;
    r.figures.feedbackChannel = channels.figures.feedbackChannel;
    return r;
}

StepResult step_analysis::analyzeTraces(const std::vector<double>& sp, const std::vector<double>& fb,
                                        double period, const StepOptions& options)
{
    std::vector<double> at(std::min(sp.size(), fb.size()));
    for (std::size_t i = 0; i < at.size(); ++i) at[i] = static_cast<double>(i);
    return analyzeSamples(sp, fb, at, period, options);
}

std::string step_analysis::describe(const StepResult& result,
                                    const std::function<std::string(unsigned)>& text)
{
    const auto channelName = [&](double channel) {
        return text(text::id::AnalogChannel1 + static_cast<unsigned>(std::clamp(channel, 0.0, 3.0)));
    };
    const auto signalName = [&]() {
        return result.signalText != 0 ? text(result.signalText) : number("%.0f", result.value);
    };
    switch (result.problem) {
        case StepProblem::None:
            return {};
        case StepProblem::NotStepMode: {
            const auto mode = static_cast<std::int32_t>(result.value);
            const std::string name = mode == ScopeSetup::RampMode      ? text(text::id::RampMode)
                                     : mode == ScopeSetup::TriggerMode ? text(text::id::TriggerMode)
                                                                       : number("%.0f", result.value);
            return replaceFirst(text(text::id::NotStepMode), name);
        }
        case StepProblem::NoSetpointChannel:
            return replaceFirst(text(text::id::NoChannelShowsSetpoint), signalName());
        case StepProblem::NoFeedbackChannel:
            return replaceFirst(text(text::id::NoChannelShowsMeasured), signalName());
        case StepProblem::ChannelOff:
            return replaceFirst(text(text::id::SwitchedOffHoldsNo), channelName(result.value));
        case StepProblem::SameChannel:
            return replaceFirst(text(text::id::SetpointMeasuredPressureCannot), channelName(result.value));
        case StepProblem::TooShort:
            return replaceFirst(text(text::id::RecordingTooShortStep), number("%.0f", result.value));
        case StepProblem::NoStep:
            return replaceFirst(text(text::id::SetpointNotStepStays), number("%.1f", result.value));
        case StepProblem::StepAtStart:
            return text(text::id::RecordingStartsStepThere);
        case StepProblem::StepTooLate:
            return replaceFirst(text(text::id::StepComesTooLate), number("%.3f", result.value));
        case StepProblem::FeedbackAlreadyThere:
            return replaceFirst(text(text::id::MeasuredPressureAlreadyNew), number("%.1f", result.value));
        case StepProblem::NotANumber:
            return replaceFirst(text(text::id::NotANumber), number("%.3f", result.value));
        case StepProblem::MissingSamples:
            return replaceSecond(replaceFirst(text(text::id::MissingSamples), number("%.3f", result.value)),
                                 number("%.3f", result.other));
        case StepProblem::StepAndBack:
            return replaceFirst(text(text::id::StepAndBack), number("%.3f", result.value));
    }
    return {};
}

}  // namespace pl::analysis
