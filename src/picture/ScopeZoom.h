#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "picture/ScopeViewState.h"

namespace pl::ui {

// The rules that move the scope's time window, percent range and readout cursor: zooming to
// a rectangle, zooming back, the cursor dragged or typed, all on whole sample periods. The
// rectangle and mouse positions are in the picture's logical units. No toolkit types.
namespace scope_zoom {
// A rectangle in logical units, left <= right and top <= bottom; all zero when empty.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// t on whole sample periods (milliseconds): up to the next one while below windowEnd,
// else down to the previous one (above 1 ms).
float snap(const ScopeViewState& s, float t);

// Keeps the cursor inside the window: outside it goes to the snapped middle.
void applyCursorRule(ScopeViewState& s);

// Zooms the window and the percent range to the rectangle, never below three samples or
// beyond the recording; a percent band of 5 % or less keeps the range. An empty
// rectangle (a click) changes nothing.
void zoomTo(ScopeViewState& s, bool triggerMode, const Rect& r);

// The whole recording and the default range; false when that is what is shown already.
bool zoomBack(ScopeViewState& s, float acquisitionTime);

// The whole recording, the default range and the cursor in the middle.
void reset(ScopeViewState& s, float acquisitionTime);

// The cursor time for a mouse at logical x, snapped and inside the window.
float readoutAt(const ScopeViewState& s, bool triggerMode, int x);

// A typed readout time: the value to take and what the field shows afterwards (nothing
// when the typed text stays).
struct Typed {
    float value;
    std::optional<std::string> shown;
};
Typed typedReadout(const ScopeViewState& s, std::string_view text);
}  // namespace scope_zoom

}  // namespace pl::ui
