// Step figures against responses whose figures are known in closed form or by bisection of
// the continuous response: first order with dead time, second order with overshoot; clean and
// as the valve delivers them (noise, 8-bit samples); up and down.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "analysis/StepAnalysis.h"
#include "text/Texts.h"

namespace pl::analysis {
namespace {

using Response = std::function<double(double)>;  // share of the step reached t seconds after it

constexpr double kPeriod = 0.004;
constexpr std::size_t kSamples = 2000;      // 8 s
constexpr std::size_t kStepIndex = 200;     // 0.8 s
constexpr double kQuantum = 100.0 / 255.0;  // one step of an 8-bit sample
constexpr double kNoise = 0.2;              // standard deviation, percent

Response firstOrder(double deadTime, double tau)
{
    return [=](double t) { return t < deadTime ? 0.0 : 1.0 - std::exp(-(t - deadTime) / tau); };
}

Response secondOrder(double deadTime, double zeta, double omega)
{
    return [=](double t) {
        if (t < deadTime) return 0.0;
        const double s = t - deadTime;
        const double root = std::sqrt(1.0 - zeta * zeta);
        const double wd = omega * root;
        return 1.0 - std::exp(-zeta * omega * s) * (std::cos(wd * s) + zeta / root * std::sin(wd * s));
    };
}

// First time the continuous response reaches a share of the step.
double firstReach(const Response& g, double share)
{
    constexpr double dt = 1e-4;
    for (double t = dt; t < 20.0; t += dt) {
        if (g(t) >= share) {
            double lo = t - dt;
            double hi = t;
            for (int i = 0; i < 60; ++i) {
                const double mid = (lo + hi) / 2.0;
                (g(mid) >= share ? hi : lo) = mid;
            }
            return hi;
        }
    }
    return NAN;
}

// Last time the continuous response is outside the band around 1.
double lastOutside(const Response& g, double band, double end)
{
    constexpr double dt = 1e-4;
    for (double t = end; t > 0.0; t -= dt) {
        if (std::abs(g(t) - 1.0) > band) {
            double lo = t;
            double hi = t + dt;
            for (int i = 0; i < 60; ++i) {
                const double mid = (lo + hi) / 2.0;
                (std::abs(g(mid) - 1.0) > band ? lo : hi) = mid;
            }
            return hi;
        }
    }
    return 0.0;
}

double slopeAt(const Response& g, double t)
{
    constexpr double h = 1e-5;
    return std::abs(g(t + h) - g(t - h)) / (2.0 * h);
}

struct Traces {
    std::vector<double> setpoint;
    std::vector<double> feedback;
};

// The setpoint steps from `from` to `to` at kStepIndex; the feedback starts at `from` and
// follows `g`. Noisy traces carry Gaussian noise and are cut to 8-bit samples, like the valve's.
Traces record(const Response& g, double from, double to, bool noisy, unsigned seed = 7)
{
    std::mt19937 rng(seed);
    std::normal_distribution<double> noise(0.0, kNoise);
    const auto sample = [&](double v) {
        if (!noisy) return v;
        return std::round(std::clamp(v + noise(rng), 0.0, 100.0) / kQuantum) * kQuantum;
    };
    Traces t;
    for (std::size_t i = 0; i < kSamples; ++i) {
        const double sinceStep = (static_cast<double>(i) - static_cast<double>(kStepIndex)) * kPeriod;
        const double sp = i >= kStepIndex ? to : from;
        t.setpoint.push_back(noisy ? std::round(sp / kQuantum) * kQuantum : sp);
        t.feedback.push_back(sample(from + (to - from) * (i >= kStepIndex ? g(sinceStep) : 0.0)));
    }
    return t;
}

// Setpoint minus feedback over the last tenth: what the response still lacks there.
double expectedDeviation(const Response& g, double from, double to)
{
    double lack = 0.0;
    for (std::size_t i = kSamples - kSamples / 10; i < kSamples; ++i)
        lack += 1.0 - g((static_cast<double>(i) - static_cast<double>(kStepIndex)) * kPeriod);
    return (to - from) * lack / static_cast<double>(kSamples / 10);
}

struct Expected {
    double deadTime, t10, t63, t86, t90, t98, settling, overshoot;
};

// Closed forms for first order with dead time L and time constant tau: the level p is
// reached at L + tau ln(1 / (1 - p)), so T63 = L + tau, T86 = L + 2 tau, T98 = L + 3.91 tau;
// a 2 % band is entered at T98.
Expected firstOrderFigures(double L, double tau)
{
    const auto at = [&](double p) { return L + tau * std::log(1.0 / (1.0 - p)); };
    return {at(0.02),
            at(0.10),
            L + tau,
            L + 2.0 * tau,
            at(0.90),
            L + tau * std::log(50.0),
            L + tau * std::log(50.0),
            0.0};
}

Expected secondOrderFigures(const Response& g, double zeta)
{
    return {firstReach(g, 0.02),
            firstReach(g, 0.10),
            firstReach(g, 1.0 - std::exp(-1.0)),
            firstReach(g, 1.0 - std::exp(-2.0)),
            firstReach(g, 0.90),
            firstReach(g, 0.98),
            lastOutside(g, 0.02, 7.0),
            100.0 * std::exp(-std::numbers::pi * zeta / std::sqrt(1.0 - zeta * zeta))};
}

TEST(StepAnalysis, KnownResponsesUpAndDownCleanAndNoisy)
{
    struct Case {
        const char* name;
        Response g;
        Expected expected;
    };
    const Response fast = firstOrder(0.0, 0.05);
    const Response typical = firstOrder(0.1, 0.3);
    const Response slow = firstOrder(0.3, 1.0);
    const Response ringing = secondOrder(0.05, 0.4, 15.0);
    const Response damped = secondOrder(0.02, 0.7, 20.0);
    const Case cases[] = {
        {"first order, L 0, tau 0.05", fast, firstOrderFigures(0.0, 0.05)},
        {"first order, L 0.1, tau 0.3", typical, firstOrderFigures(0.1, 0.3)},
        {"first order, L 0.3, tau 1", slow, firstOrderFigures(0.3, 1.0)},
        {"second order, zeta 0.4", ringing, secondOrderFigures(ringing, 0.4)},
        {"second order, zeta 0.7", damped, secondOrderFigures(damped, 0.7)},
    };
    const double step = 60.0;
    for (const Case& c : cases) {
        for (bool down : {false, true}) {
            for (bool noisy : {false, true}) {
                SCOPED_TRACE(std::string(c.name) + (down ? ", down" : ", up") +
                             (noisy ? ", noisy" : ", clean"));
                const double from = down ? 80.0 : 20.0;
                const double to = down ? 20.0 : 80.0;
                const Traces t = record(c.g, from, to, noisy);
                const StepResult r = step_analysis::analyzeTraces(t.setpoint, t.feedback, kPeriod);
                ASSERT_TRUE(r.ok()) << static_cast<int>(r.problem);
                const StepFigures& f = r.figures;
                EXPECT_NEAR(f.stepTime, 0.8, 1e-9);
                EXPECT_NEAR(f.step, to - from, noisy ? kQuantum : 1e-9);

                // Clean: a quarter period (interpolation between samples). Noisy: a period plus
                // the time the response takes to cross one 8-bit step and two noise deviations.
                const auto tolerance = [&](double at) {
                    if (!noisy) return kPeriod / 4.0;
                    return kPeriod + (kQuantum + 2.0 * kNoise) / (step * slopeAt(c.g, at));
                };
                const auto expectTime = [&](const char* what, const std::optional<double>& got, double want) {
                    ASSERT_TRUE(got.has_value()) << what << " not reached";
                    EXPECT_NEAR(*got, want, tolerance(want)) << what;
                };
                const Expected& e = c.expected;
                expectTime("dead time", f.deadTime, e.deadTime);
                expectTime("T63", f.t63, e.t63);
                expectTime("T86", f.t86, e.t86);
                expectTime("T98", f.t98, e.t98);
                expectTime("settling", f.settlingTime, e.settling);
                ASSERT_TRUE(f.riseTime.has_value());
                EXPECT_NEAR(*f.riseTime, e.t90 - e.t10, tolerance(e.t10) + tolerance(e.t90)) << "rise time";

                const double overshootTolerance = noisy ? (kQuantum + 2.0 * kNoise) / step * 100.0 : 0.05;
                EXPECT_NEAR(f.overshoot, e.overshoot, overshootTolerance) << "overshoot";

                EXPECT_NEAR(f.deviation, expectedDeviation(c.g, from, to), noisy ? 0.1 : 1e-6) << "deviation";
            }
        }
    }
}

TEST(StepAnalysis, LevelsNeverReachedAreEmptyNotGuessed)
{
    struct Case {
        const char* name;
        Response g;
        bool t63, t86, t98, settling;
    };
    const Response slow = firstOrder(0.1, 4.0);
    const Case cases[] = {
        // Stops 5 % short: 98 % and the 2 % band are never reached.
        {"stops short", [](double t) { return 0.95 * (1.0 - std::exp(-t / 0.1)); }, true, true, false, false},
        // T86 would come after the end of the recording.
        {"too slow", slow, true, false, false, false},
        {"does not move", [](double) { return 0.0; }, false, false, false, false},
        // Reaches the setpoint, then sags out of the band before the end.
        {"sags at the end", [](double t) { return t < 5.0 ? 1.0 - std::exp(-t / 0.1) : 0.9; }, true, true,
         true, false},
    };
    for (const Case& c : cases) {
        for (bool noisy : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (noisy ? ", noisy" : ", clean"));
            const Traces t = record(c.g, 10.0, 90.0, noisy);
            const StepResult r = step_analysis::analyzeTraces(t.setpoint, t.feedback, kPeriod);
            ASSERT_TRUE(r.ok());
            EXPECT_EQ(r.figures.t63.has_value(), c.t63);
            EXPECT_EQ(r.figures.t86.has_value(), c.t86);
            EXPECT_EQ(r.figures.t98.has_value(), c.t98);
            EXPECT_EQ(r.figures.settlingTime.has_value(), c.settling);
            // 90 % is no 8-bit value: the noisy setpoint is off by up to half a step.
            EXPECT_NEAR(r.figures.deviation, expectedDeviation(c.g, 10.0, 90.0),
                        noisy ? kQuantum / 2 + 0.1 : 1e-6);
        }
    }
}

TEST(StepAnalysis, SingleSampleSpikesCrossNoLevel)
{
    const Response g = firstOrder(0.1, 0.3);
    const Traces clean = record(g, 20.0, 80.0, false);
    Traces spiky = clean;
    spiky.feedback[kStepIndex + 10] += 30.0;  // before the feedback moves
    spiky.feedback[kStepIndex + 5] -= 30.0;   // the wrong way
    spiky.feedback[1700] -= 30.0;             // after it has settled
    spiky.feedback[1500] += 30.0;
    const StepFigures a = step_analysis::analyzeTraces(clean.setpoint, clean.feedback, kPeriod).figures;
    const StepFigures b = step_analysis::analyzeTraces(spiky.setpoint, spiky.feedback, kPeriod).figures;
    ASSERT_TRUE(b.deadTime && b.t98 && b.settlingTime);
    EXPECT_NEAR(*b.deadTime, *a.deadTime, kPeriod / 4);
    EXPECT_NEAR(*b.t98, *a.t98, kPeriod / 4);
    EXPECT_NEAR(*b.settlingTime, *a.settlingTime, kPeriod / 4);
    EXPECT_NEAR(b.overshoot, 0.0, 1e-9);
}

TEST(StepAnalysis, DeadTimeWaitsForTheFeedbackToLeaveItsNoiseBand)
{
    // A 10 % step from 50 %, which lies half-way between two 8-bit values, so the feedback
    // flickers between them before the step: 2 % of the step is half an 8-bit step, inside
    // that band. The feedback has moved only once it leaves the band it wandered in.
    const Response g = firstOrder(0.2, 0.1);
    // A period plus the time the response needs to cross one 8-bit step and two deviations.
    const double tolerance = kPeriod + (kQuantum + 2.0 * kNoise) / (10.0 / 0.1);
    for (double to : {60.0, 40.0}) {
        for (unsigned seed = 1; seed <= 10; ++seed) {
            SCOPED_TRACE(std::to_string(to) + " seed " + std::to_string(seed));
            const Traces t = record(g, 50.0, to, true, seed);
            const StepResult r = step_analysis::analyzeTraces(t.setpoint, t.feedback, kPeriod);
            ASSERT_TRUE(r.ok());
            ASSERT_TRUE(r.figures.deadTime.has_value());
            const double moved = 0.2 + 0.1 * std::log(1.0 / (1.0 - r.figures.deadTimeShare));
            EXPECT_GE(*r.figures.deadTime, 0.2 - tolerance);
            EXPECT_LE(*r.figures.deadTime, moved + tolerance);
        }
    }
}

TEST(StepAnalysis, MarkersAreRecordingTimes)
{
    const Traces t = record(firstOrder(0.1, 0.3), 20.0, 80.0, false);
    StepOptions options;
    options.bandPercent = 5.0;
    const StepResult r = step_analysis::analyzeTraces(t.setpoint, t.feedback, kPeriod, options);
    ASSERT_TRUE(r.ok());
    const StepMarkers m = markersOf(r.figures);
    EXPECT_NEAR(m.step, 0.8, 1e-9);
    ASSERT_TRUE(m.deadTime && m.t63 && m.settling);
    EXPECT_NEAR(*m.t63, 0.8 + 0.1 + 0.3, kPeriod / 4);
    EXPECT_NEAR(*m.settling, 0.8 + 0.1 + 0.3 * std::log(20.0), kPeriod / 4);  // into a 5 % band
    EXPECT_LT(*m.deadTime, *m.t63);
    EXPECT_FALSE(m.peak.has_value());
    EXPECT_DOUBLE_EQ(m.target, 80.0);
    EXPECT_DOUBLE_EQ(m.bandLow, 77.0);
    EXPECT_DOUBLE_EQ(m.bandHigh, 83.0);
}

// A recording in the sample store as the engine leaves it, with its set-up.
class StepRecording : public ::testing::Test {
public:
    void SetUp() override
    {
        blocks::resetToDefaults(setup);
        setup.AcquisitionMode = blocks::ScopeSetup::StepMode;
        setup.AcquisitionTime = 8;
        fill(kStepIndex, 10.0, 90.0, 10.0);
    }

    void fill(std::size_t stepIndex, double from, double to, double feedbackFrom)
    {
        const Response g = firstOrder(0.05, 0.2);
        for (std::size_t i = 0; i < blocks::SampleStore::Slots; ++i) {
            const double since = (static_cast<double>(i) - static_cast<double>(stepIndex)) * kPeriod;
            blocks::Sample s;
            s.analog[0] = static_cast<float>(i >= stepIndex ? to : from);
            s.analog[1] = static_cast<float>(i >= stepIndex ? feedbackFrom + (to - feedbackFrom) * g(since)
                                                            : feedbackFrom);
            s.analog[2] = static_cast<float>(s.analog[0] - s.analog[1]);
            store->store(i, s);
        }
    }

    std::unique_ptr<blocks::SampleStore> store = std::make_unique<blocks::SampleStore>();
    blocks::ScopeSetup setup;
};

TEST_F(StepRecording, FiguresFromTheStoreWithTheSetUpsChannels)
{
    const StepResult r = step_analysis::analyze(*store, setup);
    ASSERT_TRUE(r.ok()) << step_analysis::describe(r, text::Texts::builtIn);
    EXPECT_EQ(r.figures.setpointChannel, 0);
    EXPECT_EQ(r.figures.feedbackChannel, 1);
    EXPECT_EQ(r.figures.sampleCount, 2000u);
    ASSERT_TRUE(r.figures.t63.has_value());
    EXPECT_NEAR(*r.figures.t63, 0.25, kPeriod / 4);

    // Analog Input 2 on channel 2 is taken only when named.
    setup.AnalogChannel2Signal = 1;
    EXPECT_EQ(step_analysis::analyze(*store, setup).problem, StepProblem::NoFeedbackChannel);
    StepOptions options;
    options.feedbackChannel = 1;
    const StepResult named = step_analysis::analyze(*store, setup, options);
    ASSERT_TRUE(named.ok());
    EXPECT_NEAR(*named.figures.t63, 0.25, kPeriod / 4);
}

TEST_F(StepRecording, RecordingsWithoutAStepSayWhy)
{
    struct Case {
        const char* name;
        std::function<void(StepRecording&, StepOptions&)> change;
        StepProblem problem;
        const char* message;  // part of the message
    };
    const Case cases[] = {
        {"trigger mode", [](StepRecording& t, StepOptions&) { t.setup.AcquisitionMode = 2; },
         StepProblem::NotStepMode, "Trigger Mode"},
        {"ramp mode", [](StepRecording& t, StepOptions&) { t.setup.AcquisitionMode = 1; },
         StepProblem::NotStepMode, "Ramp Mode"},
        {"channel 1 shows analog input 2",
         [](StepRecording& t, StepOptions&) { t.setup.AnalogChannel1Signal = 1; },
         StepProblem::NoSetpointChannel, "Analog Channel 1 shows Analog Input 2"},
        {"channel 2 shows PWM out", [](StepRecording& t, StepOptions&) { t.setup.AnalogChannel2Signal = 2; },
         StepProblem::NoFeedbackChannel, "Analog Channel 2 shows PWM Out"},
        {"the valve confirmed another signal",
         [](StepRecording& t, StepOptions&) {
             t.setup.ChannelEchoValid = 1;
             t.setup.AnalogChannel2Echo = 3;
         },
         StepProblem::NoFeedbackChannel, "PWM Out2"},
        {"named channel is off",
         [](StepRecording& t, StepOptions& o) {
             t.setup.AnalogChannel3Signal = 3;
             o.feedbackChannel = 2;
         },
         StepProblem::ChannelOff, "Analog Channel 3 is switched off"},
        {"one channel for both",
         [](StepRecording&, StepOptions& o) { o.setpointChannel = o.feedbackChannel = 1; },
         StepProblem::SameChannel, "Analog Channel 2"},
        {"too short", [](StepRecording&, StepOptions& o) { o.sampleCount = 10; }, StepProblem::TooShort,
         "10 samples"},
        {"flat setpoint", [](StepRecording& t, StepOptions&) { t.fill(kStepIndex, 35.0, 35.5, 35.0); },
         StepProblem::NoStep, "stays at 35.0 %"},
        {"step at the start", [](StepRecording& t, StepOptions&) { t.fill(2, 10.0, 90.0, 10.0); },
         StepProblem::StepAtStart, "starts with the step"},
        {"step in the last tenth", [](StepRecording& t, StepOptions&) { t.fill(1900, 10.0, 90.0, 10.0); },
         StepProblem::StepTooLate, "at 7.600 s"},
        {"feedback already there",
         [](StepRecording& t, StepOptions&) { t.fill(kStepIndex, 10.0, 90.0, 90.0); },
         StepProblem::FeedbackAlreadyThere, "90.0 %"},
        // The setpoint moves, but not as a step that stays: never "does not step".
        {"step in the last three samples",
         [](StepRecording& t, StepOptions&) { t.fill(1997, 10.0, 90.0, 10.0); }, StepProblem::StepTooLate,
         "at 7.988 s"},
        {"step in the very last sample",
         [](StepRecording& t, StepOptions&) { t.fill(1999, 10.0, 90.0, 10.0); }, StepProblem::StepTooLate,
         "at 7.996 s"},
        {"up and down again",
         [](StepRecording& t, StepOptions&) {
             for (std::size_t i = 1000; i < blocks::SampleStore::Slots; ++i) {
                 blocks::Sample s = t.store->sampleAt(i);
                 s.analog[0] = 10.0f;
                 t.store->store(i, s);
             }
         },
         StepProblem::StepAndBack, "steps at 0.800 s and comes back"},
        // Damaged samples: one NaN would otherwise reach the running median's sorted window.
        {"feedback holds NaN",
         [](StepRecording& t, StepOptions&) {
             blocks::Sample s = t.store->sampleAt(500);
             s.analog[1] = std::numeric_limits<float>::quiet_NaN();
             t.store->store(500, s);
         },
         StepProblem::NotANumber, "no number at 2.000 s"},
        {"setpoint holds infinity",
         [](StepRecording& t, StepOptions&) {
             blocks::Sample s = t.store->sampleAt(0);
             s.analog[0] = std::numeric_limits<float>::infinity();
             t.store->store(0, s);
         },
         StepProblem::NotANumber, "no number at 0.000 s"},
        // A set-up made longer after the recording: the valve confirmed 8 s, the set-up says 20.
        {"set-up longer than the confirmed recording",
         [](StepRecording& t, StepOptions&) {
             t.setup.AcquisitionTimeEcho = 8;
             t.setup.AcquisitionTimeEchoValid = 1;
             t.setup.AcquisitionTime = 20;
         },
         StepProblem::MissingSamples, "samples up to 8.000 s only, but its set-up claims 20.000 s"},
        // The same without the echo: from 3 s on every channel holds the store's zero fill.
        {"recording that ends early",
         [](StepRecording& t, StepOptions&) {
             for (std::size_t i = 750; i < blocks::SampleStore::Slots; ++i)
                 t.store->store(i, blocks::Sample{});
         },
         StepProblem::MissingSamples, "samples up to 3.000 s only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        StepOptions options;
        c.change(*this, options);
        const StepResult r = step_analysis::analyze(*store, setup, options);
        EXPECT_EQ(r.problem, c.problem);
        const std::string message = step_analysis::describe(r, text::Texts::builtIn);
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }
}

TEST_F(StepRecording, AStepDownToZeroIsARecordingNotAZeroFill)
{
    // Every channel ends at exactly 0, but the feedback gets there long after the setpoint.
    fill(kStepIndex, 80.0, 0.0, 80.0);
    for (std::size_t i = 1500; i < blocks::SampleStore::Slots; ++i) store->store(i, blocks::Sample{});
    const StepResult r = step_analysis::analyze(*store, setup);
    ASSERT_TRUE(r.ok()) << step_analysis::describe(r, text::Texts::builtIn);
    ASSERT_TRUE(r.figures.t63.has_value());
    EXPECT_NEAR(*r.figures.t63, 0.25, kPeriod / 4);
}

TEST(StepAnalysis, SetUpCheckBeforeRecording)
{
    blocks::ScopeSetup s;
    blocks::resetToDefaults(s);
    EXPECT_EQ(step_analysis::checkSetup(s).problem, StepProblem::NotStepMode);
    s.AcquisitionMode = blocks::ScopeSetup::StepMode;
    EXPECT_TRUE(step_analysis::checkSetup(s).ok());
    // The valve gets half percent steps cut towards zero: 10.9 is sent as 10.5.
    s.SetpointBegin = 10.0f;
    s.SetpointEnd = 10.9f;
    EXPECT_EQ(step_analysis::checkSetup(s).problem, StepProblem::NoStep);
    s.SetpointEnd = 11.0f;
    EXPECT_TRUE(step_analysis::checkSetup(s).ok());
    s.AnalogChannel1Signal = 1;
    EXPECT_EQ(step_analysis::checkSetup(s).problem, StepProblem::NoSetpointChannel);
    StepOptions named;
    named.setpointChannel = 0;
    EXPECT_TRUE(step_analysis::checkSetup(s, named).ok());
}

// Samples spoiled on the line are gaps in the store: the analysis leaves them out and keeps
// every other sample's time, so a gap across the rise moves no figure; read as 0 they would
// make a dip that crosses every level.
TEST_F(StepRecording, GapsAreLeftOutAndTheOtherSamplesKeepTheirTimes)
{
    const StepResult whole = step_analysis::analyze(*store, setup);
    ASSERT_TRUE(whole.ok());
    for (std::size_t i : {std::size_t{3}, kStepIndex + 20, kStepIndex + 60, kStepIndex + 61, kStepIndex + 62,
                          kStepIndex + 63, kStepIndex + 64, std::size_t{1999}}) {
        store->store(i, blocks::Sample::gap());
    }
    const StepResult r = step_analysis::analyze(*store, setup);
    ASSERT_TRUE(r.ok()) << step_analysis::describe(r, text::Texts::builtIn);
    EXPECT_EQ(r.figures.sampleCount, 2000u - 8u);
    EXPECT_DOUBLE_EQ(r.figures.stepTime, whole.figures.stepTime);
    for (const auto& [got, want] :
         {std::pair{r.figures.deadTime, whole.figures.deadTime}, std::pair{r.figures.t63, whole.figures.t63},
          std::pair{r.figures.t90, whole.figures.t90},
          std::pair{r.figures.settlingTime, whole.figures.settlingTime}}) {
        ASSERT_TRUE(got.has_value() && want.has_value());
        EXPECT_NEAR(*got, *want, kPeriod / 4);
    }
    EXPECT_NEAR(r.figures.overshoot, whole.figures.overshoot, 0.01);

    // A value that is no number in a sample that arrived is damage, not a gap.
    store->AnalogSamples[1][kStepIndex + 100].store(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(step_analysis::analyze(*store, setup).problem, StepProblem::NotANumber);
}

}  // namespace
}  // namespace pl::analysis
