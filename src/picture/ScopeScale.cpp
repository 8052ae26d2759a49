/*
 * Turns the view state's time window and percent range into plot pixels, sample indices and axis
 * divisions for the painter. Nothing is stored: each result is computed afresh from the state
 * passed in. Window length, sample count and pixels per sample build on one another, so traces,
 * cursor and divisions share one horizontal scale.
 */
#include "picture/ScopeScale.h"

#include <algorithm>
#include <cmath>

namespace pl::ui {

namespace {

constexpr std::size_t kLastSlot = 5099;

// The window length in samples, unrounded.
double windowSamples(const ScopeViewState& s)
{
    // Written as a negated test so that a NaN period also yields 0.
    if (!(s.samplePeriod > 0.0f)) return 0.0;
    const double length = std::min(double{s.windowEnd} - s.windowStart, double{s.fullTime});
    return std::max(length, 0.0) / s.samplePeriod;
}

// Rounds correctly only for values that are not negative.
int rounded(double v)
{
    return static_cast<int>(v + 0.5);
}

}  // namespace

int scope_scale::visibleSamples(const ScopeViewState& s)
{
    return rounded(windowSamples(s));
}

double scope_scale::pixelsPerSample(const ScopeViewState& s)
{
    return static_cast<double>(kPlotWidth) / std::max(visibleSamples(s), 1);
}

// In trigger mode times count back from the end of the acquisition, so the window's left edge is
// windowEnd.
std::size_t scope_scale::firstVisibleIndex(const ScopeViewState& s, bool triggerMode, float acquisitionTime)
{
    if (!(s.samplePeriod > 0.0f)) return 0;
    const double from = triggerMode ? double{acquisitionTime} - s.windowEnd : double{s.windowStart};
    const double index = std::trunc(from / s.samplePeriod + 0.5);
    if (!(index > 0.0)) return 0;
    return std::min(static_cast<std::size_t>(index), kLastSlot);
}

int scope_scale::divisionCount(const ScopeViewState& s)
{
    const int d = visibleSamples(s);
    if (d <= 0) return 1;
    if (d <= 10) return d;
    const double samples = windowSamples(s);
    // Divisions span 5, 25, 125... samples until at most 10 remain: 5000 samples give 1000, 200,
    // 40, then 8.
    double divisor = 5.0;
    int n = rounded(samples / divisor);
    while (n > 10) {
        divisor *= 5.0;
        n = rounded(samples / divisor);
    }
    return std::max(n, 1);
}

scope_scale::PercentDivisions scope_scale::percentDivisions(const ScopeViewState& s)
{
    const int r = std::max(s.rangeMax - s.rangeMin, 1);
    int m = r / 10;
    // Ranges of 11 to 29 get two steps of half the range: 25 gives step 12, count 2.
    if (m <= 2) m = r <= 10 ? r : r / 2;
    m = std::max(m, 1);
    return {m, std::max(r / m, 1)};
}

int scope_scale::percentOffset(const ScopeViewState& s, int step, int i)
{
    const int r = std::max(s.rangeMax - s.rangeMin, 1);
    return static_cast<int>(static_cast<double>(step) * i * kPlotHeight / r);
}

int scope_scale::unipolarY(const ScopeViewState& s, float value)
{
    const int r = s.rangeMax - s.rangeMin;
    if (r == 0) return kPlotBottom;
    return kPlotBottom + static_cast<int>((s.rangeMin - double{value}) * kPlotHeight / r + 0.5);
}

// The scale runs from 2 * rangeMin - 100 to 2 * rangeMax - 100, so a range of 0 to 100 puts -100
// at the bottom and 0 halfway.
int scope_scale::bipolarY(const ScopeViewState& s, float value)
{
    const int r = s.rangeMax - s.rangeMin;
    if (r == 0) return kPlotBottom;
    return kPlotBottom +
           static_cast<int>((2.0 * s.rangeMin - 100.0 - double{value}) * kPlotHeight / (2.0 * r) + 0.5);
}

int scope_scale::cursorOffset(const ScopeViewState& s, bool triggerMode)
{
    if (!(s.samplePeriod > 0.0f)) return 0;
    double t = triggerMode ? double{s.windowEnd} - s.readoutTime : double{s.readoutTime} - s.windowStart;
    t = std::min(t, double{s.fullTime});
    // Snaps to the nearest sample, so the cursor stands on a drawn point.
    const auto idx = static_cast<long long>(t / s.samplePeriod + 0.5);
    return static_cast<int>(static_cast<double>(idx) * pixelsPerSample(s) + 0.5);
}

double scope_scale::divisionTime(const ScopeViewState& s, bool triggerMode, int i, int count)
{
    const double span = double{s.windowEnd} - s.windowStart;
    return triggerMode ? s.windowEnd - span * i / count : s.windowStart + span * i / count;
}

}  // namespace pl::ui
