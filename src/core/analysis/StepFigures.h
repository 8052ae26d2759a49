#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace pl::analysis {

// The figures of one step response. Times are seconds after the step; a level the feedback
// never reached (and held) is empty, never a guessed number. Levels are percent of the step
// from the feedback's level before the step to the setpoint after it, so a valve that stops
// short of the new setpoint does not reach the upper levels.
struct StepFigures {
    // Analog channels used, 0..3.
    int setpointChannel = 0;
    int feedbackChannel = 1;

    double period = 0.0;  // seconds per sample
    std::size_t sampleCount = 0;

    double stepTime = 0.0;        // seconds from the start of the recording
    double setpointBefore = 0.0;  // percent
    double setpointAfter = 0.0;   // percent: the target of the feedback
    double feedbackBefore = 0.0;  // percent
    double step = 0.0;            // setpointAfter - feedbackBefore; negative for a step down

    // Feedback noise (standard deviation in percent, from sample-to-sample changes where the
    // feedback should be flat) and the median window it chose.
    double noise = 0.0;
    std::size_t smoothing = 1;

    std::optional<double> deadTime;  // until the feedback has moved 2 % of the step
    // The share of the step that counted as moved: 0.02, or more when the filtered feedback
    // already wandered that far before the step.
    double deadTimeShare = 0.02;
    std::optional<double> t10;
    std::optional<double> t63;
    std::optional<double> t86;
    std::optional<double> t90;
    std::optional<double> t98;
    std::optional<double> riseTime;  // T90 - T10
    std::optional<double> settlingTime;

    double overshoot = 0.0;          // percent of the step beyond the setpoint, 0 when none
    std::optional<double> peakTime;  // of the overshoot, when there is one
    double deviation = 0.0;          // setpoint - feedback, mean over the last tenth, percent

    double bandPercent = 2.0;  // settling band, +/- percent of the step
    double bandLow = 0.0;      // percent
    double bandHigh = 0.0;     // percent
};

// The figures a user can name (in limits, in JSON, in a table), each with its unit.
enum class Figure { DeadTime, RiseTime, T63, T86, T98, Overshoot, SettlingTime, Deviation };

struct FigureInfo {
    Figure figure;
    std::string_view name;  // as written in limits and reports: "t63", "overshoot", ...
    std::string_view unit;  // "s", "% of step" or "%"
    unsigned text;          // its label in the string table
};

inline constexpr std::size_t FigureCount = 8;

// In report order.
const std::array<FigureInfo, FigureCount>& figureTable();
const FigureInfo& figureInfo(Figure f);

// The figure's value; empty when not reached.
std::optional<double> figureValue(const StepFigures& figures, Figure f);

// What a view needs to draw the markers: recording times in seconds (as the store's time
// rule gives them) and the band limits in percent.
struct StepMarkers {
    double step = 0.0;
    std::optional<double> deadTime;
    std::optional<double> t63;
    std::optional<double> settling;
    std::optional<double> peak;
    double target = 0.0;
    double bandLow = 0.0;
    double bandHigh = 0.0;
};

StepMarkers markersOf(const StepFigures& figures);

}  // namespace pl::analysis
