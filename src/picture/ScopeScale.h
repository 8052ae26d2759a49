#pragma once
#include <cstddef>

#include "picture/ScopeViewState.h"

namespace pl::ui {

// Where things sit in the scope picture's logical 1280 x 960 units: the time window over the
// 700 units of the plot (x 430..1130), the percent range over its 500 units (y 600..100), the
// divisions of both axes and the readout cursor. Shared by the painter, the view's mouse
// handling and the tests; no toolkit types.
namespace scope_scale {
inline constexpr int kLogicalWidth = 1280;
inline constexpr int kLogicalHeight = 960;
inline constexpr int kPlotLeft = 430;    // x of the window start
inline constexpr int kPlotWidth = 700;   // logical units of the time window
inline constexpr int kPlotTop = 100;     // y of rangeMax
inline constexpr int kPlotBottom = 600;  // y of rangeMin
inline constexpr int kPlotHeight = 500;
// The rectangle the mouse zooms in (a little wider than the plot).
inline constexpr int kHitLeft = 428;
inline constexpr int kHitTop = 98;
inline constexpr int kHitRight = 1132;
inline constexpr int kHitBottom = 602;
inline constexpr int kMaxPercentFields = 25;
inline constexpr int kMaxTimeFields = 18;

// Samples in the window, (window length, at most fullTime) / period rounded.
int visibleSamples(const ScopeViewState& s);
// Logical units per sample; a window under one sample counts as one.
double pixelsPerSample(const ScopeViewState& s);
// Index of the first sample shown: counted from the start in step and ramp mode, from the
// oldest sample at acquisitionTime in trigger mode; 0..5099.
std::size_t firstVisibleIndex(const ScopeViewState& s, bool triggerMode, float acquisitionTime);

// Time divisions: the window in samples, reduced by powers of 5 to at most 10.
int divisionCount(const ScopeViewState& s);
inline int divisionX(int i, int count)
{
    return kPlotLeft + (i * kPlotWidth) / count;
}

// Percent divisions of rangeMin..rangeMax: count, step and the offset of division i below
// the top of the plot.
struct PercentDivisions {
    int count;
    int step;
};
PercentDivisions percentDivisions(const ScopeViewState& s);
int percentOffset(const ScopeViewState& s, int step, int i);

// Logical y of a value of analog channel 1 or 2 (0..100 %) and of channel 3 or 4
// (bipolar, -100..100 %; right-hand scale value 2p - 100 sits at the left-hand p).
int unipolarY(const ScopeViewState& s, float value);
int bipolarY(const ScopeViewState& s, float value);
inline int analogY(const ScopeViewState& s, int channel, float value)
{
    return channel < 2 ? unipolarY(s, value) : bipolarY(s, value);
}

// Offset of the readout cursor right of kPlotLeft.
int cursorOffset(const ScopeViewState& s, bool triggerMode);

// Time of division i of count as the time scale labels it.
double divisionTime(const ScopeViewState& s, bool triggerMode, int i, int count);
}  // namespace scope_scale

}  // namespace pl::ui
