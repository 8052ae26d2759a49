/*
 * Turns zoom rectangles, mouse positions and typed text into a time window, percent range and
 * cursor time. zoomTo and readoutAt map logical units to times over kPlotWidth, mirrored in
 * trigger mode, and snap puts cursor times on whole periods. The functions keep no state of their
 * own: they read and change the ScopeViewState they are given. snap and the cursor rule depend on
 * windowEnd, so the window must be stored before the cursor is placed.
 */
#include "picture/ScopeZoom.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "picture/ScopeScale.h"

namespace pl::ui {

namespace {

constexpr std::size_t kTypedLength = 13;

// Never below 1, because snap and zoomTo take remainders by it; 0.004 s gives 4.5, cut to 4.
long long periodMs(const ScopeViewState& s)
{
    return std::max(static_cast<long long>(double{s.samplePeriod} * 1000.0 + 0.5), 1LL);
}

double wholeMs(double t)
{
    return static_cast<double>(static_cast<long long>(t * 1000.0 + 0.5)) * 0.001;
}

// Fixed-point text independent of the process locale.
std::string fixed(double value, int decimals)
{
    char text[64] = {};
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    return std::string(text, result.ptr);
}

}  // namespace

float scope_zoom::snap(const ScopeViewState& s, float t)
{
    // The half millisecond makes up for float times just under a whole one. With a 4 ms period and
    // t 0.0101, ms is 10: below windowEnd it goes up to 12, otherwise down to 8.
    auto ms = static_cast<long long>((double{t} + 0.0005) * 1000.0);
    const long long p = periodMs(s);
    if (ms % p != 0) {
        if (t < s.windowEnd) {
            ms = ms + p - ms % p;
        } else if (t > 0.001f) {
            ms -= ms % p;
        }
    }
    return static_cast<float>(static_cast<double>(ms) * 0.001);
}

void scope_zoom::applyCursorRule(ScopeViewState& s)
{
    if (s.readoutTime < s.windowStart || s.readoutTime > s.windowEnd) {
        s.readoutTime = snap(s, s.windowStart + (s.windowEnd - s.windowStart) / 2.0f);
    }
}

void scope_zoom::zoomTo(ScopeViewState& s, bool triggerMode, const Rect& r)
{
    // A click without a drag leaves no rectangle: nothing to zoom to. (Taken as coordinates,
    // the empty rectangle would squeeze a zoomed window to three samples.)
    if (r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0) {
        applyCursorRule(s);
        return;
    }
    const double a = 3.0 * s.samplePeriod;  // the shortest window
    const long long p = periodMs(s);
    const double oldStart = s.windowStart;
    const double oldEnd = s.windowEnd;
    const double full = s.fullTime;

    // Horizontal: the rectangle's edges as times into the window, outwards on whole periods.
    const double h = (oldEnd - oldStart) / scope_scale::kPlotWidth;
    // With a window of 0 to 8 s, edges at x 605 and 780 give 2 and 4 s; trigger mode mirrors them
    // to 4 and 6 s.
    double tl = h * (r.left - scope_scale::kPlotLeft);
    double tr = h * (r.right - scope_scale::kPlotLeft);
    if (tl > tr) std::swap(tl, tr);
    const auto tlMs = static_cast<long long>((tl + 0.0005) * 1000.0);
    if (tlMs % p != 0) tl = static_cast<double>(tlMs - tlMs % p) * 0.001;
    const auto trMs = static_cast<long long>(tr * 1000.0);
    if (trMs % p != 0) tr = static_cast<double>(trMs + p - trMs % p) * 0.001;
    if (tl > tr) std::swap(tl, tr);
    if (!(tr - tl > a)) tr = tl + a;

    // Time runs backwards in trigger mode.
    double start = triggerMode ? oldEnd - tr : oldStart + tl;
    double end = triggerMode ? oldEnd - tl : oldStart + tr;

    // An edge at or outside the old window, as from a rectangle wider than the plot, keeps the old
    // time.
    if (start > full - a) {
        start = full - a;
    } else if (!(start > oldStart) || !(start > 0.0)) {
        start = oldStart;
    }
    if (end > full) {
        end = full;
    } else if (!(end < oldEnd) || !(end > a)) {
        end = oldEnd;
    }
    // Crossed edges are parted by the shortest window, moving start back or, without room for
    // that, end forward; failing both, the whole recording shows.
    if (start > end) {
        if (start > a) {
            start -= a;
        } else if (end < full - a) {
            end += a;
        } else {
            start = 0.0;
            end = full;
        }
    }
    if (!(end - start > a)) end = start + a;
    s.windowStart = static_cast<float>(wholeMs(start));
    s.windowEnd = static_cast<float>(wholeMs(end));

    // Vertical: heights above the base line, in whole percent.
    const double q = (s.rangeMax - s.rangeMin) * 0.002;
    // In the default range q is 0.222, so a bottom of 475 gives 27 and a top of 225 gives 83. Both
    // count from the old rangeMin of -11, for a new range of 16 to 72.
    auto lo = static_cast<int>(q * (scope_scale::kPlotBottom - r.bottom));
    auto hi = static_cast<int>(q * (scope_scale::kPlotBottom - r.top));
    if (lo > hi) std::swap(lo, hi);
    if (hi - lo > 5) {
        const int base = s.rangeMin;
        s.rangeMax = base + hi;
        s.rangeMin = base + lo;
    }
    applyCursorRule(s);
}

bool scope_zoom::zoomBack(ScopeViewState& s, float acquisitionTime)
{
    if (s.windowStart == 0.0f && s.windowEnd == acquisitionTime &&
        s.rangeMin == ScopeViewState::kDefaultRangeMin && s.rangeMax == ScopeViewState::kDefaultRangeMax) {
        return false;
    }
    // The cursor is left where it is, unlike in reset.
    s.windowStart = 0.0f;
    s.windowEnd = s.fullTime = acquisitionTime;
    s.rangeMin = ScopeViewState::kDefaultRangeMin;
    s.rangeMax = ScopeViewState::kDefaultRangeMax;
    return true;
}

void scope_zoom::reset(ScopeViewState& s, float acquisitionTime)
{
    s.windowStart = 0.0f;
    s.windowEnd = s.fullTime = acquisitionTime;
    s.readoutTime = acquisitionTime / 2.0f;
    s.rangeMin = ScopeViewState::kDefaultRangeMin;
    s.rangeMax = ScopeViewState::kDefaultRangeMax;
}

float scope_zoom::readoutAt(const ScopeViewState& s, bool triggerMode, int x)
{
    const int g = std::clamp(x - scope_scale::kPlotLeft, 0, scope_scale::kPlotWidth);
    float t = static_cast<float>(g * (double{s.windowEnd} - s.windowStart) / scope_scale::kPlotWidth);
    t = triggerMode ? s.windowEnd - t : s.windowStart + t;
    // Snapping rounds up and can pass a windowEnd that is not on a whole period, hence the second
    // clamp.
    return std::clamp(snap(s, t), s.windowStart, s.windowEnd);
}

scope_zoom::Typed scope_zoom::typedReadout(const ScopeViewState& s, std::string_view text)
{
    text = text.substr(0, kTypedLength);
    const std::size_t keep = text.find_first_not_of("0123456789.");
    const bool cut = keep != std::string_view::npos;
    const std::string kept(text.substr(0, keep));
    // Reading stops at a second point; nothing readable is 0.
    double read = 0.0;
    std::from_chars(kept.data(), kept.data() + kept.size(), read);
    float value = static_cast<float>(read);
    const float clamped = std::clamp(value, s.windowStart, s.windowEnd);
    Typed typed{clamped, std::nullopt};
    // Cut or clamped text is shown with one decimal, and a snap that moves the value replaces that
    // with three. In a window of 0 to 8 s with a 4 ms period, 9 shows 8.0 and 2.501 shows 2.504.
    if (cut || clamped != value) typed.shown = fixed(clamped, 1);
    value = clamped;
    const float snapped = snap(s, value);
    if (snapped != value) typed.shown = fixed(snapped, 3);
    typed.value = snapped;
    return typed;
}

}  // namespace pl::ui
