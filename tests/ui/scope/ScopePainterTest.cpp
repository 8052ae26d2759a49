// The picture at the pixel level: what a technician reads off it must sit where the values say.
#include <QFontMetricsF>
#include <QPainter>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cmath>

#include "ScopeFixture.h"
#include "picture/ScopeScale.h"

namespace pl::ui::test {
namespace {

const QColor kCyan(0, 255, 255);
const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);
const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);
const QColor kGrey(192, 192, 192);

using PainterTest = ScopeFixture;

// Rows of a column (within [top, bottom]) that have the colour.
std::vector<int> rowsOf(const QImage& image, int x, int top, int bottom, const QColor& colour)
{
    std::vector<int> rows;
    for (int y = top; y <= bottom; ++y) {
        if (QColor(image.pixel(x, y)) == colour) rows.push_back(y);
    }
    return rows;
}

TEST_F(PainterTest, AnalogTracesSitAtTheHeightOfTheirValue)
{
    // Channels 1 and 2 on the left scale, 3 and 4 on the bipolar right one.
    struct Case {
        int channel;
        float value;
        QColor colour;
        int y;  // 600 + ((rangeMin - v) x 500 / r + 0.5) or the bipolar form
    };
    const Case cases[] = {
        {0, 50.0f, kCyan, 326},
        {0, 100.0f, kCyan, 100},
        {3, -50.0f, kBlue, 439},
        {3, 100.0f, kBlue, 100},
    };
    ws->scopeSetup.AnalogChannel4Signal = 0;  // shown
    for (const Case& c : cases) {
        blocks::Sample s;
        s.analog[0] = s.analog[1] = s.analog[2] = s.analog[3] = -200.0f;  // far below the plot
        s.analog[c.channel] = c.value;
        fill(s);
        const QImage image = render();
        const std::vector<int> rows = rowsOf(image, 780, 95, 605, c.colour);
        ASSERT_FALSE(rows.empty()) << c.channel << " " << c.value;
        // A 2-wide pen: the row itself and its neighbour.
        EXPECT_LE(std::abs(rows.front() - c.y), 1) << c.channel << " " << c.value;
        EXPECT_LE(rows.back() - rows.front(), 1) << c.channel << " " << c.value;
    }
}

// On a high-density screen (two device pixels per screen pixel) every line is twice as many
// device pixels wide, so traces and axes look as thick as on any other screen.
TEST_F(PainterTest, LinesWidenWithTheScreensPixelDensity)
{
    blocks::Sample s;
    s.analog[0] = 50.0f;
    s.binary[1] = 1;
    fill(s);
    struct Case {
        int scale;
        std::size_t traceRows;   // the analog trace's pen
        std::size_t binaryRows;  // the binary trace's pen
    };
    for (const Case& c : {Case{1, 2, 3}, Case{2, 4, 6}}) {
        options.lineScale = c.scale;
        const QImage image = render();
        EXPECT_EQ(rowsOf(image, 700, 95, 605, kCyan).size(), c.traceRows) << c.scale;
        EXPECT_EQ(rowsOf(image, 700, 700, 745, QColor(255, 0, 0)).size(), c.binaryRows) << c.scale;
    }
}

TEST_F(PainterTest, ChannelShowingNoneIsNeitherDrawnNorRead)
{
    blocks::Sample s;
    s.analog[3] = 20.0f;
    fill(s);
    ASSERT_EQ(ws->scopeSetup.AnalogChannel4Signal, 4);  // "none"
    const QImage image = render();
    EXPECT_TRUE(rowsOf(image, 780, 95, 605, kBlue).empty());
    state.readoutAnalog[3] = 20.0f;
    const auto fields =
        scope_painter::textFields(state, {ws->sampleStore, ws->scopeSetup, pictureTexts}, options);
    EXPECT_EQ(fields[7].text, "--");  // channel 4's value field
    EXPECT_EQ(fields[1].text, "0.0");
}

TEST_F(PainterTest, FiveThousandSamplesGiveEightTimeDivisions)
{
    ASSERT_EQ(scope_scale::visibleSamples(state), 5000);
    EXPECT_EQ(scope_scale::divisionCount(state), 8);
    const QImage image = render();
    // Ticks under the base line: nine marks, 87 or 88 units apart.
    std::vector<int> ticks;
    for (int x = 425; x <= 1135; ++x) {
        if (QColor(image.pixel(x, 605)) == kBlack && QColor(image.pixel(x - 1, 605)) != kBlack)
            ticks.push_back(x);
    }
    ASSERT_EQ(ticks.size(), 9u);
    for (std::size_t i = 1; i < ticks.size(); ++i) {
        const int gap = ticks[i] - ticks[i - 1];
        EXPECT_TRUE(gap == 87 || gap == 88) << gap;
    }

    struct Case {
        float start, end, period;
        int divisions;
    };
    const Case cases[] = {
        {0.0f, 0.032f, 0.004f, 8},   // 8 samples
        {0.0f, 0.0015f, 0.004f, 1},  // under half a sample
        {0.0f, 8.0f, 0.004f, 3},     // 2000 samples: 2000 / 625 rounded
        {0.0f, 20.0f, 0.2f, 4},      // 100 samples: 100 / 25
        {2.0f, 2.2f, 0.004f, 10},    // 50 samples: 50 / 5
    };
    for (const Case& c : cases) {
        state.windowStart = c.start;
        state.windowEnd = c.end;
        state.samplePeriod = c.period;
        EXPECT_EQ(scope_scale::divisionCount(state), c.divisions) << c.start << ".." << c.end;
    }
}

TEST_F(PainterTest, PercentScalesLabelBothSides)
{
    const auto fields = scope_painter::textFields(state, {ws->sampleStore, ws->scopeSetup, texts()}, options);
    QStringList left;
    QStringList right;
    for (const auto& f : fields) {
        if (f.logical.left() == 330) left << f.text;
        if (f.logical.left() == 1160) right << f.text;
    }
    EXPECT_EQ(left, (QStringList{"100 %", " 90", " 80", " 70", " 60", " 50", " 40", " 30", " 20", " 10",
                                 "  0", "-10"}));
    EXPECT_EQ(right, (QStringList{"100 %", " 80", " 60", " 40", " 20", "  0", "-20", "-40", "-60", "-80",
                                  "-100", "-120"}));

    struct Case {
        int min, max, count, step;
    };
    const Case cases[] = {{-11, 100, 11, 10}, {40, 49, 9, 1}, {40, 65, 12, 2}, {10, 12, 2, 1}, {5, 5, 1, 1}};
    for (const Case& c : cases) {
        state.rangeMin = c.min;
        state.rangeMax = c.max;
        const auto d = scope_scale::percentDivisions(state);
        EXPECT_EQ(d.count, c.count) << c.min << ".." << c.max;
        EXPECT_EQ(d.step, c.step) << c.min << ".." << c.max;
    }
}

TEST_F(PainterTest, CursorLineStandsAtTheReadoutTime)
{
    struct Case {
        std::int32_t mode;
        float readout;
        int x;
    };
    // 20 s over 700 units: 5 s is 175 units from the start, or from the end when time runs back.
    const Case cases[] = {
        {blocks::ScopeSetup::StepMode, 5.0f, 605},
        {blocks::ScopeSetup::TriggerMode, 5.0f, 955},
        {blocks::ScopeSetup::StepMode, 20.0f, 1130},
    };
    for (const Case& c : cases) {
        useMode(c.mode, 20);
        state.readoutTime = c.readout;
        const QImage image = render();
        // Between the plot and the bands only the cursor crosses.
        EXPECT_EQ(at(image, c.x, 620), kBlack) << c.readout;
        EXPECT_EQ(at(image, c.x - 1, 620), kWhite) << c.readout;
        EXPECT_EQ(at(image, c.x + 1, 620), kWhite) << c.readout;
        EXPECT_EQ(scope_painter::markerRect(state, c.mode == blocks::ScopeSetup::TriggerMode),
                  QRect(QPoint(c.x - 8, 860), QPoint(c.x + 8, 910)));
    }
}

TEST_F(PainterTest, ThePictureKeepsItsProportionsAndFillsTheAreaCentred)
{
    const QImage full = render();
    // Half size: the whole picture, at half scale; the frame's right edge (x 1229) at 614.
    const QImage half = render(QSize(640, 480));
    EXPECT_EQ(at(half, 614, 300), kBlack);
    EXPECT_EQ(at(half, 639, 479), kWhite);
    EXPECT_EQ(at(half, 302, 620 / 2), at(full, 604, 620));  // the base line's neighbourhood follows

    // Larger in proportion: scaled up, no grey left; the frame's right edge near 1230 x 1.25.
    const QImage large = render(QSize(1600, 1200));
    int edge = 1520;
    while (edge < 1560 && at(large, edge, 500) != kBlack) ++edge;
    EXPECT_NEAR(edge, 1537, 1);
    EXPECT_EQ(at(large, 1590, 500), kWhite);
    EXPECT_EQ(at(large, 10, 1190), kWhite);

    // Wider than 4:3: the picture 1:1 in the middle, the grey split both sides.
    const QImage wide = render(QSize(1600, 960));
    EXPECT_EQ(at(wide, 100, 500), kGrey);
    EXPECT_EQ(at(wide, 1500, 500), kGrey);
    for (int x : {400, 780, 1130}) {
        for (int y : {100, 326, 600, 680, 860})
            EXPECT_EQ(wide.pixel(x + 160, y), full.pixel(x, y)) << x << "," << y;
    }
}

TEST_F(PainterTest, NoLabelIsCutAtAnyWindowSize)
{
    fillStep();
    // Window sizes in screen pixels, on an ordinary and on a high-density screen (two device
    // pixels per screen pixel), where the view draws in device pixels.
    for (const double ratio : {1.0, 2.0}) {
        for (const QSize size : {QSize(1024, 768), QSize(1280, 960), QSize(1600, 1000), QSize(1920, 1080)}) {
            // The view's font grows and shrinks with the picture.
            QFont font = ScopePaintOptions::screenFont(false);
            font.setPixelSize(static_cast<int>(std::lround(16 * scope_painter::viewScale(size) * ratio)));
            options.labelFont = font;
            pictureTexts = texts();
            const ScopePictureData data{ws->sampleStore, ws->scopeSetup, pictureTexts};
            const QTransform mapping = scope_painter::viewMapping(size) * QTransform::fromScale(ratio, ratio);
            for (const scope_painter::TextField& f : scope_painter::textFields(state, data, options)) {
                const QRectF r = mapping.mapRect(QRectF(f.logical));
                const QFontMetricsF metrics(scope_painter::fittedFont(font, r, f.text));
                EXPECT_LE(metrics.horizontalAdvance(f.text), r.width())
                    << f.text.toStdString() << " at " << size.width() << "x" << size.height() << " x"
                    << ratio;
                EXPECT_LE(metrics.height(), r.height() + 0.5) << f.text.toStdString() << " x" << ratio;
            }
        }
    }
    // The unit stands clear of the last time on the scale.
    const auto fields =
        scope_painter::textFields(state, {ws->sampleStore, ws->scopeSetup, pictureTexts}, options);
    const auto unit =
        std::find_if(fields.begin(), fields.end(), [](const auto& f) { return f.text == "t/s"; });
    ASSERT_NE(unit, fields.end());
    for (const auto& f : fields) {
        if (&f == &*unit || f.logical.top() <= 800) continue;
        EXPECT_FALSE(f.logical.intersects(unit->logical)) << f.text.toStdString();
    }
}

TEST_F(PainterTest, BinaryTracesStepBetweenBaseAndHighMark)
{
    blocks::Sample low;
    fill(low);
    blocks::Sample high;
    high.binary[1] = 1;
    for (std::size_t i = 2500; i < blocks::SampleStore::Slots; ++i) ws->sampleStore.store(i, high);
    state.readoutTime = 2.0f;  // the cursor out of the way
    const QImage image = render();
    // Band 2: base line 740, high mark 710; the step at sample 2500, x 780.
    EXPECT_FALSE(rowsOf(image, 600, 705, 745, kRed).empty());
    EXPECT_LE(std::abs(rowsOf(image, 600, 705, 745, kRed).front() - 740), 1);
    EXPECT_LE(std::abs(rowsOf(image, 950, 705, 745, kRed).front() - 710), 1);
    EXPECT_GE(rowsOf(image, 780, 705, 745, kRed).size(), 25u);  // the rising edge
}

// A sample spoiled on the line is a gap: no trace through it, neither analog nor binary,
// and nothing drawn at 0 for it.
TEST_F(PainterTest, GapsBreakEveryTraceAndAreNotDrawnAsZero)
{
    blocks::Sample s;
    s.analog[0] = 50.0f;
    s.binary[1] = 1;
    fill(s);
    // Samples 2400..2600 lie at x 766..794.
    for (std::size_t i = 2400; i <= 2600; ++i) ws->sampleStore.store(i, blocks::Sample::gap());
    state.readoutTime = 2.0f;  // the cursor out of the way
    const QImage image = render();
    for (const int x : {600, 950}) {
        EXPECT_FALSE(rowsOf(image, x, 95, 605, kCyan).empty()) << x;
        EXPECT_FALSE(rowsOf(image, x, 705, 745, kRed).empty()) << x;
    }
    EXPECT_TRUE(rowsOf(image, 780, 95, 605, kCyan).empty());
    EXPECT_TRUE(rowsOf(image, 780, 705, 745, kRed).empty());
    // Band 1's trace (binary 0) and every other band stay away from the gap too.
    EXPECT_TRUE(rowsOf(image, 780, 645, 865, kRed).empty());
}

TEST_F(PainterTest, PaperPictureIsBlackAndWhite)
{
    fillStep();
    state.showGrid = true;
    options.forPaper = true;
    const QImage image = render();
    int coloured = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c(image.pixel(x, y));
            if (c.red() != c.green() || c.green() != c.blue()) ++coloured;
        }
    }
    EXPECT_EQ(coloured, 0);
}

TEST_F(PainterTest, OnPaperEachChannelNameHasAStrokeOfItsTrace)
{
    fillStep();
    ws->scopeSetup.AnalogChannel4Signal = 4;  // "none": no trace, no stroke
    ASSERT_TRUE(texts().analogOff[3]);
    options.forPaper = true;
    const QImage image = render();
    // The strokes' rows: channels 1 and 3 above, 2 and 4 below, at the left of each name.
    const int lh = state.labelHeight;
    struct Stroke {
        int x;
        int y;
    };
    const Stroke strokes[4] = {{400, 23 - lh / 3 + lh / 2},
                               {400, 58 - lh / 3 + lh / 2},
                               {990, 23 - lh / 3 + lh / 2},
                               {990, 58 - lh / 3 + lh / 2}};
    std::array<int, 4> black{};
    std::array<int, 4> gaps{};
    for (int c = 0; c < 4; ++c) {
        for (int x = strokes[c].x + 5; x < strokes[c].x + 45; ++x) {
            (QColor(image.pixel(x, strokes[c].y)) == QColor(Qt::black) ? black : gaps)[c]++;
        }
    }
    EXPECT_EQ(gaps[0], 0) << "channel 1 is solid";
    EXPECT_GT(black[1], 0);
    EXPECT_GT(gaps[1], 0) << "channel 2 is dotted";
    EXPECT_GT(black[2], 0);
    EXPECT_GT(gaps[2], 0) << "channel 3 is dashed";
    EXPECT_EQ(black[3], 0) << "channel 4 is switched off";
    // The names moved right of their strokes, off them.
    EXPECT_EQ(QColor(image.pixel(strokes[0].x + 47, strokes[0].y)), QColor(Qt::white));
}

TEST_F(PainterTest, OverlayIsDrawnLastInTheSameMapping)
{
    fillStep();
    QRectF seen;
    options.overlay = [&seen](QPainter& p, const QTransform& toDevice, const ScopeViewState&) {
        seen = toDevice.mapRect(QRectF(430, 100, 700, 500));
        p.fillRect(seen, QColor(255, 0, 255));
    };
    const QImage half = render(QSize(640, 480));
    EXPECT_EQ(seen, QRectF(215, 50, 350, 250));
    EXPECT_EQ(at(half, 300, 150), QColor(255, 0, 255));
}

}  // namespace
}  // namespace pl::ui::test
