// The rules that move the time window, the percent range and the readout cursor.
#include <gtest/gtest.h>

#include "picture/ScopeZoom.h"

namespace pl::ui {
namespace {

// Builds the state the tests start from. The cursor is placed at the window's start so that it
// begins inside the window, and rangeMin and rangeMax keep their defaults, which the tests expect
// to be -11 and 100.
ScopeViewState window(float start, float end, float full = 20.0f, float period = 0.004f)
{
    ScopeViewState s;
    s.samplePeriod = period;
    s.fullTime = full;
    s.windowStart = start;
    s.windowEnd = end;
    s.readoutTime = start;
    return s;
}

// The cases imply a plot from x 430 to 1130, so 700 pixels span the window. Dragging 430 to 500
// over 20 s selects 70 / 700 * 20 = 2 s, taken from the window's end instead when time runs back.
TEST(ScopeZoomTest, RectangleZoomsTheWindowAndTheRange)
{
    struct Case {
        const char* what;
        bool trigger;
        ScopeViewState before;
        scope_zoom::Rect rect;
        float start, end;
        int rangeMin, rangeMax;
    };
    // In the narrow case the drag covers 1.010 to about 1.0114 s. The window becomes 1.008 to
    // 1.020 s, three samples of 4 ms with both ends on a sample. For the range, 135 pixels make 30
    // points, or 4.5 pixels a point, so 25 pixels are under 6 points and change nothing. The last
    // drag ends two pixels past the plot, and its end is held at 20 s.
    const Case cases[] = {
        {"first tenth, step mode", false, window(0, 20), {430, 300, 500, 310}, 0.0f, 2.0f, -11, 100},
        {"first tenth, time runs back", true, window(0, 20), {430, 300, 500, 310}, 18.0f, 20.0f, -11, 100},
        {"narrower than three samples",
         false,
         window(1.0f, 1.1f),
         {500, 300, 510, 310},
         1.008f,
         1.020f,
         -11,
         100},
        {"a click without a drag", false, window(2.0f, 4.0f), {0, 0, 0, 0}, 2.0f, 4.0f, -11, 100},
        {"a click, whole recording", false, window(0.0f, 20.0f), {0, 0, 0, 0}, 0.0f, 20.0f, -11, 100},
        {"a band of 5 % keeps the range", false, window(0, 20), {430, 300, 1130, 325}, 0.0f, 20.0f, -11, 100},
        {"a band of 30 % becomes the range",
         false,
         window(0, 20),
         {430, 150, 1130, 285},
         0.0f,
         20.0f,
         58,
         88},
        {"never beyond the recording",
         false,
         window(18.0f, 20.0f),
         {1100, 300, 1132, 310},
         19.912f,
         20.0f,
         -11,
         100},
    };
    for (const Case& c : cases) {
        ScopeViewState s = c.before;
        scope_zoom::zoomTo(s, c.trigger, c.rect);
        EXPECT_FLOAT_EQ(s.windowStart, c.start) << c.what;
        EXPECT_FLOAT_EQ(s.windowEnd, c.end) << c.what;
        EXPECT_EQ(s.rangeMin, c.rangeMin) << c.what;
        EXPECT_EQ(s.rangeMax, c.rangeMax) << c.what;
        // The cursor has to move along with the window: in the case where time runs back it starts
        // at 0 s while the new window is 18 to 20 s.
        EXPECT_GE(s.readoutTime, s.windowStart) << c.what;
        EXPECT_LE(s.readoutTime, s.windowEnd) << c.what;
    }
}

TEST(ScopeZoomTest, NarrowestWindowIsThreeSamplesAtEveryRate)
{
    for (float period : {0.004f, 0.01f, 0.2f}) {
        ScopeViewState s = window(0, 20, 20, period);
        // One pixel of a 20 s window is about 0.029 s. That is some seven samples at 4 ms, so the
        // limit takes more than one zoom to reach, but less than one sample at 0.2 s, where the
        // first zoom meets it. The remaining rounds show that the width then stays put.
        for (int i = 0; i < 12; ++i) scope_zoom::zoomTo(s, false, {600, 300, 601, 310});
        EXPECT_NEAR(s.windowEnd - s.windowStart, 3 * period, 1e-5) << period;
        EXPECT_GE(s.windowStart, 0.0f);
        EXPECT_LE(s.windowEnd, 20.0f);
    }
}

TEST(ScopeZoomTest, ZoomBackOnlyWhenZoomed)
{
    ScopeViewState s = window(0, 8, 8);
    EXPECT_FALSE(scope_zoom::zoomBack(s, 8.0f));
    // A changed range counts as zoomed even while the window still covers the whole recording.
    s.rangeMin = 20;
    EXPECT_TRUE(scope_zoom::zoomBack(s, 8.0f));
    EXPECT_EQ(s.rangeMin, -11);
    s = window(2, 3, 8);
    EXPECT_TRUE(scope_zoom::zoomBack(s, 8.0f));
    EXPECT_EQ(s.windowStart, 0.0f);
    EXPECT_EQ(s.windowEnd, 8.0f);
    EXPECT_EQ(s.fullTime, 8.0f);
}

TEST(ScopeZoomTest, CursorFollowsTheMouseOnWholeSamples)
{
    // A pixel of this 2 s window is about 2.9 ms, shorter than the 4 ms sample period, so
    // neighbouring positions can give the same sample.
    struct Case {
        bool trigger;
        int x;
        float t;
    };
    const Case cases[] = {
        {false, 1300, 4.0f},   // beyond the right edge: the window's end
        {false, 0, 2.0f},      // beyond the left edge: its start
        {false, 780, 3.0f},    // the middle
        {false, 431, 2.004f},  // 2.00286 s up to the next sample
        {true, 430, 4.0f},     // time runs back: the left edge is the end
        {true, 1130, 2.0f},
    };
    for (const Case& c : cases) {
        // The state is const: readoutAt only returns the time, and storing it as the cursor is
        // left to the caller.
        const ScopeViewState s = window(2.0f, 4.0f);
        EXPECT_FLOAT_EQ(scope_zoom::readoutAt(s, c.trigger, c.x), c.t) << c.x;
    }
}

TEST(ScopeZoomTest, TypedReadoutTime)
{
    // The value is what the cursor gets, and shown is the text that replaces the input. A null
    // here stands for an empty optional, which also covers input read only in part, such as 1.2.3.
    struct Case {
        const char* typed;
        float value;
        const char* shown;  // nullptr: the typed text stays
    };
    const Case cases[] = {
        {"1.0013", 1.004f, "1.004"},                        // up to the next 4 ms
        {"1.004", 1.004f, nullptr},  {"abc", 0.5f, "0.5"},  // nothing readable: 0, then the window's start
        {"30", 10.0f, "10.0"},                              // beyond the end
        {"2.5s", 2.5f, "2.5"},                              // cut at the letter
        {"1.2.3", 1.2f, nullptr},                           // the second point ends the number
        {"", 0.5f, "0.5"},           {"0000000000001.5", 1.0f, nullptr},  // only 13 characters count
    };
    for (const Case& c : cases) {
        const ScopeViewState s = window(0.5f, 10.0f);
        const scope_zoom::Typed typed = scope_zoom::typedReadout(s, c.typed);
        EXPECT_FLOAT_EQ(typed.value, c.value) << c.typed;
        if (c.shown == nullptr) {
            EXPECT_FALSE(typed.shown) << c.typed;
        } else {
            // Stops the test before an empty optional is dereferenced below.
            ASSERT_TRUE(typed.shown) << c.typed;
            EXPECT_EQ(*typed.shown, c.shown) << c.typed;
        }
    }
}

TEST(ScopeZoomTest, SnapRoundsUpInsideAndDownAtTheEnd)
{
    ScopeViewState s = window(0, 8);
    EXPECT_FLOAT_EQ(scope_zoom::snap(s, 1.0013f), 1.004f);
    EXPECT_FLOAT_EQ(scope_zoom::snap(s, 8.0f), 8.0f);
    // With 0.2 s samples the end at 7.9 s lies between two samples, 39.5 periods in. Rounding up
    // would give 8.0 s, outside the window, so the result is 39 periods, or 7.8 s. Inside the
    // window 3.1 s, 15.5 periods, still goes up to 16.
    s.samplePeriod = 0.2f;
    s.windowEnd = 7.9f;
    EXPECT_FLOAT_EQ(scope_zoom::snap(s, 7.9f), 7.8f);  // at the end: down
    EXPECT_FLOAT_EQ(scope_zoom::snap(s, 3.1f), 3.2f);

    // Outside the window the cursor goes to the snapped middle.
    s = window(2.0f, 3.0f);
    s.readoutTime = 7.0f;
    scope_zoom::applyCursorRule(s);
    EXPECT_FLOAT_EQ(s.readoutTime, 2.5f);
}

}  // namespace
}  // namespace pl::ui
