/*
 * Keeps the result of one step analysis and paints it over the scope picture as marks and a
 * legend. update() does the analysis and stores it, so paint() only reads cached figures and can
 * run as often as the view needs. Positions are worked out in the picture's logical units and
 * mapped through toDevice by hand, while fonts, pen widths and paddings are in device pixels.
 * legendLines() and paintLegend() share a convention: a line with a tab is a label and its value,
 * a line without one is a message that may wrap.
 */
#include "scope/StepOverlay.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "picture/ScopeScale.h"
#include "text/TextIds.h"

namespace pl::ui {

namespace {

namespace S = scope_scale;

const QColor kMarkColour(128, 0, 128);
const QColor kBandColour(0, 110, 0, 110);
const QColor kStepColour(96, 96, 96);
// Not quite opaque (225 of 255), so what lies beneath the legend and the mark names still shows
// faintly.
const QColor kLegendBackground(255, 255, 255, 225);

// Logical edges of the legend: inside the plot, clear of its right-hand axis.
constexpr int kLegendRight = 1122;
constexpr int kLegendLeft = 438;
constexpr int kLegendTop = 108;
constexpr int kLegendBottom = 592;
constexpr int kLegendMessageWidth = 330;
// Places along each side of the plot the legend may take when the corners are crossed.
constexpr int kLegendPlaces = 6;

// A cosmetic pen keeps its width in device pixels whatever transform the painter has; the flat cap
// keeps dashes from growing into their gaps.
QPen cosmeticPen(const QColor& colour, Qt::PenStyle style = Qt::SolidLine, int width = 1)
{
    QPen pen(colour, width, style, Qt::FlatCap, Qt::MiterJoin);
    pen.setCosmetic(true);
    return pen;
}

// Seconds get three decimals, any other unit one: 0.1234 with "s" gives "0.123 s", 12.34 with "%"
// gives "12.3 %". The unit is passed on with its length, so it need not end in a null character.
QString figureText(const analysis::FigureInfo& info, double value)
{
    if (info.unit == "s") return QString::asprintf("%.3f s", value);
    return QString::asprintf("%.1f ", value) +
           QString::fromUtf8(info.unit.data(), static_cast<qsizetype>(info.unit.size()));
}

}  // namespace

// A failed analysis counts as a result too: hasResult_ becomes true, and legendLines() then gives
// the reason instead of the figures.
void StepOverlay::update(const blocks::SampleStore& store, const blocks::ScopeSetup& setup)
{
    result_ = analysis::step_analysis::analyze(store, setup);
    hasResult_ = true;
}

void StepOverlay::clear()
{
    result_ = {};
    hasResult_ = false;
}

// The reference name comes first and does not depend on the figures. After it comes either one
// message line, when the analysis failed, or one tabbed line per entry of the figure table; a
// figure without a value keeps its line and shows a text in place of the number.
QStringList StepOverlay::legendLines(const TextLookup& text) const
{
    QStringList lines;
    if (!referenceName_.isEmpty()) lines << text(text::id::ReferenceName).arg(referenceName_);
    if (!figuresShown_ || !hasResult_) return lines;
    if (!result_.ok()) {
        lines << QString::fromStdString(analysis::step_analysis::describe(
            result_, [&text](unsigned n) { return text(n).toStdString(); }));
        return lines;
    }
    for (const analysis::FigureInfo& info : analysis::figureTable()) {
        const std::optional<double> value = analysis::figureValue(result_.figures, info.figure);
        lines << text(info.text) + QLatin1Char('\t') +
                     (value ? figureText(info, *value) : text(text::id::LongTermNotReached));
    }
    return lines;
}

// Turns the time into a fractional sample index, then counts pixels from the first visible sample.
// With a period of 0.25 s, 2 s is sample 8; if sample 3 is the first visible and a sample takes 4
// units, x is the plot's left edge plus 20. The result is not limited to the plot, so callers
// clip. A period that is zero, negative or NaN gives the left edge instead of a division by it.
double StepOverlay::timeX(const ScopeViewState& state, double seconds, std::size_t firstVisible)
{
    if (!(state.samplePeriod > 0.0f)) return S::kPlotLeft;
    return S::kPlotLeft + (seconds / double{state.samplePeriod} - static_cast<double>(firstVisible)) *
                              S::pixelsPerSample(state);
}

void StepOverlay::paint(QPainter& painter, const QTransform& toDevice, const ScopeViewState& state,
                        const TextLookup& text, const TraceHits& hits) const
{
    painter.save();
    // Every point below has already been through toDevice, so a transform left on the painter
    // would be applied a second time. restore() gives the caller its own back.
    painter.setWorldTransform(QTransform());
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Marks before the legend, so that the legend's ground covers them where they meet.
    if (figuresShown_ && hasResult_ && result_.ok()) paintMarks(painter, toDevice, state, text);
    const QStringList lines = legendLines(text);
    if (!lines.isEmpty()) paintLegend(painter, toDevice, lines, hits);
    painter.restore();
}

void StepOverlay::paintMarks(QPainter& painter, const QTransform& toDevice, const ScopeViewState& s,
                             const TextLookup& text) const
{
    const analysis::StepFigures& f = result_.figures;
    const analysis::StepMarkers m = analysis::markersOf(f);
    const std::size_t first = S::firstVisibleIndex(s, false, 0.0f);
    const int channel = f.feedbackChannel;
    auto at = [&](double x, double y) { return toDevice.map(QPointF(x, y)); };
    auto yOf = [&](double percent) {
        return static_cast<double>(S::analogY(s, channel, static_cast<float>(percent)));
    };

    // Intersecting keeps whatever clip the caller has set; marks outside the visible time window
    // are cut off here.
    painter.setClipRect(
        toDevice.mapRect(QRectF(S::kPlotLeft, S::kHitTop, S::kPlotWidth + 1, S::kHitBottom - S::kHitTop)),
        Qt::IntersectClip);

    // The settling band from the step to the end of the window.
    const double stepX = timeX(s, m.step, first);
    painter.setPen(cosmeticPen(kBandColour, Qt::DashLine, lineScale_));
    for (double level : {m.bandLow, m.bandHigh}) {
        // When the step has scrolled out to the left, the band starts at the plot's edge.
        painter.drawLine(at(std::max(stepX, double{S::kPlotLeft}), yOf(level)),
                         at(S::kPlotLeft + S::kPlotWidth, yOf(level)));
    }

    painter.setPen(cosmeticPen(kStepColour, Qt::DotLine, lineScale_));
    painter.drawLine(at(stepX, S::kPlotTop), at(stepX, S::kPlotBottom));

    // Vertical marks with their name at the top, each a row lower than the one before so
    // that close marks keep readable names.
    QFont font = painter.font();
    // Three quarters of the painter's font, but at least 8 pixels: 16 becomes 12, 9 would become 6
    // and is held at 8. A font set in points reports a pixel size of -1 and so also ends at 8.
    font.setPixelSize(std::max(8, font.pixelSize() * 3 / 4));
    font.setWeight(QFont::Normal);
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    const struct {
        std::optional<double> time;
        unsigned label;
    } marks[] = {
        {m.deadTime, text::id::StepFigureNames}, {m.t63, text::id::T63}, {m.settling, text::id::Settling}};
    struct MarkLabel {
        QPointF top;
        QString text;
        int row;
    };
    std::vector<MarkLabel> labels;
    int row = 0;
    for (const auto& mark : marks) {
        // A figure that was not reached takes no row: without a dead time, T63 moves up to row 0
        // and settling to row 1.
        if (!mark.time) continue;
        const double x = timeX(s, *mark.time, first);
        painter.setPen(cosmeticPen(kMarkColour, Qt::DashLine, lineScale_));
        painter.drawLine(at(x, S::kPlotTop), at(x, S::kPlotBottom));
        labels.push_back({at(x, S::kPlotTop), text(mark.label), row});
        ++row;
    }
    // The names go over every line, on their own ground, so no dashed line runs through one.
    for (const MarkLabel& label : labels) {
        // Two pixels clear of the line and of the plot's top; with a font height of 12, row 2
        // starts 26 pixels down. The text is placed by its baseline, hence the ascent below.
        const QRectF box(label.top.x() + 2, label.top.y() + 2 + label.row * metrics.height(),
                         metrics.horizontalAdvance(label.text) + 2, metrics.height());
        painter.fillRect(box, kLegendBackground);
        painter.setPen(kMarkColour);
        painter.drawText(QPointF(box.left() + 1, box.top() + metrics.ascent()), label.text);
    }

    // T63 on the feedback trace.
    if (m.t63) {
        // The step carries its sign, so for a step down the level lies below the value before it.
        const QPointF p =
            at(timeX(s, *m.t63, first), yOf(f.feedbackBefore + analysis::step_analysis::T63Level * f.step));
        painter.setPen(cosmeticPen(kMarkColour, Qt::SolidLine, 2 * lineScale_));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(p, 5.0, 5.0);
    }
    // The legend must not be cut by the plot's clip; the caller's clip returns with the restore()
    // in paint().
    painter.setClipping(false);
}

// Measures the lines, picks a place for the box, then draws. The width found first is used for
// both wrapping and drawing; if the two differed, the measured heights would no longer fit the
// text.
void StepOverlay::paintLegend(QPainter& painter, const QTransform& toDevice, const QStringList& lines,
                              const TraceHits& hits) const
{
    QFont font = painter.font();
    font.setPixelSize(std::max(8, font.pixelSize() * 15 / 16));
    font.setWeight(QFont::Normal);
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    const double gap = metrics.horizontalAdvance(QStringLiteral("MM"));
    const double pad = std::ceil(metrics.height() / 3);
    // The length of a mapped line takes only the scale from toDevice, not its offset: at double
    // scale the 330 units become 660 pixels.
    const double messageWidth = toDevice.map(QLineF(0, 0, kLegendMessageWidth, 0)).length();

    // Two columns for figure lines; a line without a value (a message) wraps.
    double labelWidth = 0;
    double valueWidth = 0;
    double width = 0;
    for (const QString& line : lines) {
        const int tab = static_cast<int>(line.indexOf(QLatin1Char('\t')));
        if (tab >= 0) {
            // The widest label and the widest value may come from different lines: labels of 80
            // and 60 with values of 30 and 50 and a gap of 20 need 80 + 20 + 50 = 150.
            labelWidth = std::max(labelWidth, metrics.horizontalAdvance(line.left(tab)));
            valueWidth = std::max(valueWidth, metrics.horizontalAdvance(line.mid(tab + 1)));
        } else {
            width = std::max(width, std::min(metrics.horizontalAdvance(line), messageWidth));
        }
    }
    if (valueWidth > 0) width = std::max(width, labelWidth + gap + valueWidth);
    // A pixel to spare, so a line measured to fit is not wrapped by rounding.
    width = std::ceil(width) + 1;

    std::vector<double> heights;
    double height = 0;
    for (const QString& line : lines) {
        // The height of 10000 only leaves room to wrap; the rectangle returned has the height the
        // text really takes.
        const double h =
            line.contains(QLatin1Char('\t'))
                ? metrics.height()
                : metrics.boundingRect(QRectF(0, 0, width, 10000), Qt::TextWordWrap, line).height();
        heights.push_back(h);
        height += h;
    }

    // A step up settles at the top right, so its legend goes to the bottom right; everything
    // else to the top right. Where the traces run through that corner, the corner of the plot
    // they cross least.
    const bool bottom = result_.ok() && figuresShown_ && hasResult_ && result_.figures.step > 0;
    const double boxWidth = width + 2 * pad;
    const double boxHeight = height + 2 * pad;
    // `down` runs from 0 (against the top of the plot) to 1 (against its bottom).
    const auto boxAt = [&](bool right, double down) {
        const QPointF topCorner = toDevice.map(QPointF(right ? kLegendRight : kLegendLeft, kLegendTop));
        const QPointF bottomCorner = toDevice.map(QPointF(right ? kLegendRight : kLegendLeft, kLegendBottom));
        // The box's own height is taken off the travel, so it stays within both edges: between 108
        // and 592, a box 84 high has its top at 108 for 0, 308 for 0.5 and 508 for 1.
        const double top = topCorner.y() + down * (bottomCorner.y() - boxHeight - topCorner.y());
        const QRectF r(right ? topCorner.x() - boxWidth : topCorner.x(), top, boxWidth, boxHeight);
        return QRectF(std::round(r.left()), std::round(r.top()), r.width(), r.height());
    };
    const double first = bottom ? 1.0 : 0.0;
    QRectF box = boxAt(true, first);
    if (hits) {
        // The corners first, then the places between them along either side.
        std::vector<std::pair<bool, double>> places = {
            {true, first}, {true, 1.0 - first}, {false, first}, {false, 1.0 - first}};
        // Five places a side, at 1/6 to 5/6 of the travel, the right side first.
        for (bool right : {true, false}) {
            for (int k = 1; k < kLegendPlaces; ++k)
                places.emplace_back(right, static_cast<double>(k) / kLegendPlaces);
        }
        // The hit counter works in logical units, so each candidate is mapped back; this needs a
        // toDevice that can be inverted.
        const QTransform toLogical = toDevice.inverted();
        int fewest = -1;
        for (const auto& [right, down] : places) {
            const QRectF candidate = boxAt(right, down);
            const int n = hits(toLogical.mapRect(candidate));
            // Only a smaller count replaces the choice, so a tie keeps the earlier place: counts
            // of 7, 3, 3 choose the second. The -1 lets the first candidate in whatever its count.
            if (fewest < 0 || n < fewest) {
                fewest = n;
                box = candidate;
            }
            // No later place can beat zero.
            if (n == 0) break;
        }
    }

    painter.setPen(cosmeticPen(QColor(0, 0, 0), Qt::SolidLine, lineScale_));
    painter.setBrush(kLegendBackground);
    painter.drawRect(box);
    painter.setBrush(Qt::NoBrush);
    double y = box.top() + pad;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        const double h = heights[static_cast<std::size_t>(i)];
        painter.setPen(QColor(0, 0, 0));
        const int tab = static_cast<int>(line.indexOf(QLatin1Char('\t')));
        if (tab >= 0) {
            // Label and value share one rectangle, aligned to opposite sides, which lines the
            // values up at the right edge.
            const QRectF row(box.left() + pad, y, width, h);
            painter.drawText(row, Qt::AlignLeft | Qt::AlignVCenter, line.left(tab));
            painter.drawText(row, Qt::AlignRight | Qt::AlignVCenter, line.mid(tab + 1));
        } else {
            painter.drawText(QRectF(box.left() + pad, y, width, h), Qt::TextWordWrap | Qt::AlignLeft, line);
        }
        y += h;
    }
}

}  // namespace pl::ui
