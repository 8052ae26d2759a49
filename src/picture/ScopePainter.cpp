#include "picture/ScopePainter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

#include "blocks/SampleStore.h"
#include "blocks/ScopeSetup.h"
#include "blocks/ScopeSignalNames.h"
#include "picture/ScopeScale.h"
#include "text/TextIds.h"
#include "text/Texts.h"

namespace pl::ui {

namespace {

using List = blocks::ScopeSignalNames::List;
namespace S = scope_scale;

constexpr int kMaxPoints = 5100;
constexpr int kThinnedPoints = 500;  // about this many points per analog trace while streaming
constexpr int kMaxBinaryStride = 10;
// Percent: beyond every scale's edge, yet small enough for a pixel row to hold.
constexpr float kFarOutside = 1000.0f;
constexpr int kPaperStrokeRoom = 50;  // logical width left of a channel name for its stroke

const QColor kWhite(255, 255, 255);
const QColor kBlack(0, 0, 0);
const QColor kGrey(192, 192, 192);
const QColor kRed(255, 0, 0);
const QColor kYellow(255, 255, 0);

QString asText(const char* format, double value)
{
    return QString::asprintf(format, value);
}

QString asText(const char* format, int value)
{
    return QString::asprintf(format, value);
}

bool triggerMode(const blocks::ScopeSetup& setup)
{
    return setup.AcquisitionMode == blocks::ScopeSetup::TriggerMode;
}

// Draws in device units: every point goes through the one mapping first.
class DeviceDraw {
public:
    DeviceDraw(QPainter& p, const QTransform& t) : p_(p), t_(t) {}

    QPointF at(double x, double y) const { return t_.map(QPointF(x, y)); }

    void line(double x1, double y1, double x2, double y2) { p_.drawLine(at(x1, y1), at(x2, y2)); }

    QRectF rect(const QRect& logical) const
    {
        return t_.mapRect(QRectF(logical.left(), logical.top(), logical.width(), logical.height()));
    }

private:
    QPainter& p_;
    const QTransform& t_;
};

QPen solidPen(const QColor& colour, int width, Qt::PenStyle style = Qt::SolidLine)
{
    QPen pen(colour, width, style, Qt::FlatCap, Qt::MiterJoin);
    pen.setCosmetic(true);
    return pen;
}

// A wide pen is stroked as an outline and filled, which costs tens of milliseconds for a few
// thousand jagged points. On screen a trace of width w is drawn instead as one-pixel lines side
// by side, w across and w down (a plus-shaped brush), the toolkit's fast path for thin lines; on
// paper, where time does not matter and the width is the printer's, with the pen as it is.
void drawTrace(QPainter& p, const QPolygonF& points, const QPen& pen, bool forPaper)
{
    if (forPaper || pen.width() <= 1) {
        p.setPen(pen);
        p.drawPolyline(points);
        return;
    }
    QPen thin = pen;
    thin.setWidth(1);
    p.setPen(thin);
    const int width = pen.width();
    const int from = -(width - 1) / 2;
    auto shifted = [&](int dx, int dy) {
        p.translate(dx, dy);
        p.drawPolyline(points);
        p.translate(-dx, -dy);
    };
    for (int d = from; d < from + width; ++d) shifted(d, 0);
    for (int d = from; d < from + width; ++d) {
        if (d != 0) shifted(0, d);
    }
}

// Widths are in screen pixels: a high-density screen draws each line as many device pixels
// wide as it has device pixels per screen pixel.
QPen scaledPen(const ScopePaintOptions& o, const QColor& colour, int width,
               Qt::PenStyle style = Qt::SolidLine)
{
    return solidPen(colour, width * std::max(1, o.lineScale), style);
}

QPen gridPen(const ScopePaintOptions& o)
{
    return scaledPen(o, kBlack, 1, o.forPaper ? Qt::DashDotDotLine : Qt::DotLine);
}

}  // namespace

ScopePictureTexts ScopePictureTexts::lookUp(const blocks::ScopeSetup& setup,
                                            const blocks::ScopeSignalNames& names, const text::Texts& texts)
{
    ScopePictureTexts out;
    const std::array<int, 9> numbers = textNumbers(setup, names);
    for (std::size_t i = 0; i < 4; ++i) {
        out.analogNames[i] = QString::fromStdString(texts.get(static_cast<unsigned>(numbers[i])));
        out.binaryNames[i] = QString::fromStdString(texts.get(static_cast<unsigned>(numbers[4 + i])));
    }
    out.readoutTime = QString::fromStdString(texts.get(static_cast<unsigned>(numbers[8])));
    out.incomplete = QString::fromStdString(texts.get(text::id::Incomplete));
    out.analogOff[2] = names.isNone(List::AnalogChannel3, setup.AnalogChannel3Signal);
    out.analogOff[3] = names.isNone(List::AnalogChannel4, setup.AnalogChannel4Signal);
    return out;
}

std::array<int, 9> ScopePictureTexts::textNumbers(const blocks::ScopeSetup& s,
                                                  const blocks::ScopeSignalNames& names)
{
    const List lists[4] = {List::AnalogChannel1, List::AnalogChannel2, List::AnalogChannel3,
                           List::AnalogChannel4};
    const std::int32_t analog[4] = {s.AnalogChannel1Signal, s.AnalogChannel2Signal, s.AnalogChannel3Signal,
                                    s.AnalogChannel4Signal};
    const std::int32_t binary[4] = {s.BinaryChannel1Signal, s.BinaryChannel2Signal, s.BinaryChannel3Signal,
                                    s.BinaryChannel4Signal};
    std::array<int, 9> out{};
    for (int i = 0; i < 4; ++i) {
        // A signal a file holds beyond its list is named after its channel.
        out[i] =
            names.textNumber(lists[i], analog[i]).value_or(static_cast<int>(text::id::AnalogChannel1) + i);
        out[4 + i] = names.textNumber(List::Binary, binary[i])
                         .value_or(static_cast<int>(text::id::AnalogChannel1) + 4 + i);
    }
    out[8] = static_cast<int>(text::id::ReadoutTime);
    return out;
}

QFont ScopePaintOptions::screenFont(bool smallScreen)
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(smallScreen ? 12 : 16);
    font.setWeight(smallScreen ? QFont::Medium : QFont::Bold);
    return font;
}

const std::array<QColor, 4>& scope_painter::channelColours()
{
    static const std::array<QColor, 4> colours = {QColor(0, 255, 255), QColor(0, 255, 0), QColor(255, 0, 0),
                                                  QColor(0, 0, 255)};
    return colours;
}

double scope_painter::viewScale(QSize client)
{
    const double w = std::max(client.width(), 1);
    const double h = std::max(client.height(), 1);
    return std::min(w / S::kLogicalWidth, h / S::kLogicalHeight);
}

QTransform scope_painter::viewMapping(QSize client)
{
    const double scale = viewScale(client);
    // Whole device pixels for the offset, so lines stay sharp.
    const double dx = std::floor((std::max(client.width(), 1) - S::kLogicalWidth * scale) / 2);
    const double dy = std::floor((std::max(client.height(), 1) - S::kLogicalHeight * scale) / 2);
    return QTransform(scale, 0, 0, scale, dx, dy);
}

QFont scope_painter::fittedFont(const QFont& font, const QRectF& field, const QString& text)
{
    if (text.isEmpty()) return font;
    const QFontMetricsF metrics(font);
    // A pixel of room each side, as the field's border takes one.
    const double room = field.width() - 2;
    const double width = metrics.horizontalAdvance(text);
    const double height = metrics.height();
    double factor = 1.0;
    if (width > room && width > 0) factor = room / width;
    if (height > field.height() && height > 0) factor = std::min(factor, field.height() / height);
    if (factor >= 1.0) return font;
    QFont smaller = font;
    if (font.pixelSize() > 0) {
        smaller.setPixelSize(std::max(1, static_cast<int>(std::floor(font.pixelSize() * factor))));
    } else {
        smaller.setPointSizeF(std::max(1.0, font.pointSizeF() * factor));
    }
    return smaller;
}

QRect scope_painter::markerRect(const ScopeViewState& state, bool trigger)
{
    const int px = S::cursorOffset(state, trigger);
    return QRect(QPoint(422 + px, 860), QPoint(438 + px, 910));
}

std::vector<scope_painter::TextField> scope_painter::textFields(const ScopeViewState& s,
                                                                const ScopePictureData& data,
                                                                const ScopePaintOptions& o)
{
    std::vector<TextField> fields;
    const int lh = s.labelHeight;
    const auto& colours = channelColours();
    const bool trigger = triggerMode(data.setup);
    auto colour = [&](const QColor& c) { return o.forPaper ? kBlack : c; };
    const QColor grey = o.forPaper ? kWhite : kGrey;
    auto field = [&](int x1, int y1, int x2, int y2, QString text, QColor fg, QColor bg, bool border) {
        fields.push_back(
            TextField{QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)), std::move(text), fg, bg, border});
    };

    // Readout panel.
    for (int i = 0; i < 4; ++i) {
        const int y = 50 + 100 * i;
        field(20, y, 250, y + lh, QStringLiteral("Ch%1: %2").arg(i + 1).arg(data.texts.analogNames[i]),
              colour(colours[i]), kWhite, false);
        // A channel that is off, or a cursor on a gap, has no value to show.
        const QString value = data.texts.analogOff[i] || !std::isfinite(s.readoutAnalog[i])
                                  ? QStringLiteral("--")
                                  : asText("%1.1f", double{s.readoutAnalog[i]});
        field(80, y + 35, 200, y + 35 + lh, value, kBlack, grey, true);
    }
    for (int k = 0; k < 4; ++k) {
        const int y = 650 + 60 * k;
        const QString value = s.readoutBinary[k] == blocks::Sample::NoSample
                                  ? QStringLiteral("--")
                                  : asText("%d", static_cast<int>(s.readoutBinary[k]));
        field(80, y, 200, y + lh, value, kBlack, grey, true);
    }
    field(20, 500, 250, 500 + lh, data.texts.readoutTime, kBlack, kWhite, false);
    field(80, 535, 200, 535 + lh, asText("%3.3f", double{s.readoutTime}), kBlack,
          o.acquisitionRequested ? grey : kWhite, true);

    // Percent scales, left in percent of channels 1 and 2, right in percent of 3 and 4.
    const scope_scale::PercentDivisions pd = S::percentDivisions(s);
    for (int i = 0; i <= pd.count && i < S::kMaxPercentFields; ++i) {
        const int top = S::kPlotTop + S::percentOffset(s, pd.step, i) - lh / 2;
        const int left = s.rangeMax - i * pd.step;
        const char* format = i == 0 ? "%3d %%" : "%3d";
        field(330, top, 380, top + lh, asText(format, left), kBlack, kWhite, false);
        field(1160, top, 1210, top + lh, asText(format, 2 * left - 100), kBlack, kWhite, false);
    }

    // Channel names above the plot.
    const int row1 = 23 - lh / 3;
    const int row2 = 58 - lh / 3;
    const int nameRows[4][2] = {{400, row1}, {400, row2}, {990, row1}, {990, row2}};
    for (int i = 0; i < 4; ++i) {
        // On paper the name makes room for a stroke in its channel's line style.
        const int left = nameRows[i][0] + (o.forPaper ? kPaperStrokeRoom : 0);
        if (o.forPaper) {
            field(nameRows[i][0], nameRows[i][1], left, nameRows[i][1] + lh, QString(), kBlack, kWhite,
                  false);
        }
        field(left, nameRows[i][1], nameRows[i][0] + 230, nameRows[i][1] + lh,
              QStringLiteral("Ch%1: %2").arg(i + 1).arg(data.texts.analogNames[i]), colour(colours[i]),
              kWhite, false);
    }

    // Unit and time scale under the last band, the unit right of the last time, then the
    // band names.
    field(1192, 848, 1228, 848 + lh, QStringLiteral("t/s"), kBlack, kWhite, false);
    const int n = S::divisionCount(s);
    const int f3 = 180;
    for (int i = 0; i <= n && i < S::kMaxTimeFields; ++i) {
        const int x = S::divisionX(i, n);
        field(x, f3 + 684, x + 60, f3 + 684 + lh, asText("%3.3f", S::divisionTime(s, trigger, i, n)), kBlack,
              kWhite, false);
    }
    for (int k = 0; k < 4; ++k) {
        const int f = 60 * k;
        field(210, f + 650, 390, f + 650 + lh,
              QStringLiteral("Ch%1: %2").arg(k + 1).arg(data.texts.binaryNames[k]), colour(kRed), kWhite,
              false);
    }
    // A recording cut off by the link says so under its traces.
    if (s.receivedSamples >= 0) {
        const QString text =
            QString(data.texts.incomplete)
                .replace(QStringLiteral("%1"), QString::number(s.receivedSamples))
                .replace(QStringLiteral("%2"), QString::number(blocks::recordLength(data.setup)));
        field(430, 612, 1100, 612 + lh, text, colour(kRed), kWhite, true);
    }
    return fields;
}

void scope_painter::paint(QPainter& p, const QTransform& toDevice, const ScopeViewState& s,
                          const ScopePictureData& data, const ScopePaintOptions& o)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setWorldTransform(QTransform());
    DeviceDraw d(p, toDevice);
    const bool trigger = triggerMode(data.setup);
    const auto acquisitionTime = static_cast<float>(data.setup.AcquisitionTime);

    // Background and frame.
    p.fillRect(d.rect(QRect(0, 0, S::kLogicalWidth, S::kLogicalHeight)), kWhite);
    p.setPen(scaledPen(o, kBlack, 1));
    p.setBrush(kWhite);
    p.drawRect(d.rect(QRect(QPoint(300, 30), QPoint(1229, 909))));
    p.setBrush(Qt::NoBrush);

    // Analog axes, base line, time ticks and grid.
    const int n = S::divisionCount(s);
    const QPen axis = scaledPen(o, kBlack, 2);
    const QPen grid = gridPen(o);
    p.setPen(axis);
    d.line(400, 82, 400, 606);
    d.line(1230, 82, 1230, 606);
    d.line(395, 600, 1130, 600);
    for (int i = 0; i <= n; ++i) d.line(S::divisionX(i, n), 600, S::divisionX(i, n), 606);
    if (s.showGrid) {
        p.setPen(grid);
        for (int i = 0; i <= n; ++i) d.line(S::divisionX(i, n), 82, S::divisionX(i, n), 606);
    }

    // Percent ticks and grid.
    const scope_scale::PercentDivisions pd = S::percentDivisions(s);
    for (int i = 0; i < pd.count; ++i) {
        const int y = S::kPlotTop + S::percentOffset(s, pd.step, i);
        p.setPen(axis);
        d.line(395, y, 400, y);
        d.line(1225, y, 1230, y);
        if (s.showGrid) {
            p.setPen(grid);
            d.line(400, y, 1130, y);
        }
    }
    if (s.showGrid) {
        p.setPen(grid);
        d.line(400, S::kPlotTop + S::percentOffset(s, pd.step, pd.count), 1130,
               S::kPlotTop + S::percentOffset(s, pd.step, pd.count));
    }

    // Binary bands.
    for (int k = 0; k < 4; ++k) {
        const int f = 60 * k;
        p.setPen(axis);
        d.line(400, f + 681, 400, f + 649);
        d.line(395, f + 680, 1130, f + 680);
        d.line(400, f + 650, 395, f + 650);
        d.line(430, f + 680, 430, f + 681);
        d.line(1130, f + 680, 1130, f + 683);
        for (int i = 0; i <= n; ++i) d.line(S::divisionX(i, n), f + 680, S::divisionX(i, n), f + 683);
        if (s.showGrid) {
            p.setPen(grid);
            for (int i = 0; i <= n; ++i) d.line(S::divisionX(i, n), f + 680, S::divisionX(i, n), f + 650);
        }
    }

    // Text fields.
    p.setFont(o.labelFont);
    for (const TextField& field : textFields(s, data, o)) {
        const QRectF r = d.rect(field.logical);
        if (field.background.isValid()) p.fillRect(r, field.background);
        if (field.border) {
            p.setPen(scaledPen(o, kBlack, 1));
            p.drawRect(r.adjusted(0, 0, -1, -1));
        }
        p.setPen(field.textColour);
        p.setFont(fittedFont(o.labelFont, r, field.text));
        p.drawText(r, Qt::AlignCenter | Qt::TextDontClip, field.text);
    }
    p.setFont(o.labelFont);

    // On paper the four analog traces differ only by their line style: each name gets a
    // short stroke of its trace.
    const Qt::PenStyle paperStyles[4] = {Qt::SolidLine, Qt::DotLine, Qt::DashLine, Qt::DashDotLine};
    if (o.forPaper) {
        const int lh = s.labelHeight;
        const int strokeRows[4][2] = {
            {400, 23 - lh / 3}, {400, 58 - lh / 3}, {990, 23 - lh / 3}, {990, 58 - lh / 3}};
        for (int c = 0; c < 4; ++c) {
            if (data.texts.analogOff[static_cast<std::size_t>(c)]) continue;
            p.setPen(scaledPen(o, kBlack, 1, paperStyles[c]));
            const int y = strokeRows[c][1] + lh / 2;
            d.line(strokeRows[c][0] + 5, y, strokeRows[c][0] + kPaperStrokeRoom - 5, y);
        }
    }

    // Traces: the samples of the window, thinned while the engine streams.
    const int visible = S::visibleSamples(s);
    const bool drawTraces = visible + 1 < kMaxPoints;
    const std::size_t first = S::firstVisibleIndex(s, trigger, acquisitionTime);
    const double pps = S::pixelsPerSample(s);
    auto sampleIndex = [&](int l) {
        return std::min(first + static_cast<std::size_t>(l), blocks::SampleStore::LastSlot);
    };
    // The last point drawn: the window's end, or the last sample a cut-off recording received
    // (counted from the start; a trigger recording's order is its own, so it is drawn whole).
    int lastPoint = visible;
    if (s.receivedSamples >= 0 && !trigger) {
        const auto received = static_cast<std::size_t>(s.receivedSamples);
        lastPoint = received <= first ? -1 : std::min(visible, static_cast<int>(received - first) - 1);
    }
    auto xOf = [&](int l) { return S::kPlotLeft + static_cast<int>(l * pps + 0.5); };
    QPolygonF points;
    points.reserve(2 * kMaxPoints + 2);

    if (drawTraces && lastPoint >= 0) {
        const int stride = o.thinTraces ? std::clamp((visible + 1) / kThinnedPoints, 1, kMaxBinaryStride) : 1;
        QPen pen = scaledPen(o, o.forPaper ? kBlack : kRed, o.forPaper ? 8 : (o.thinTraces ? 1 : 3));
        pen.setJoinStyle(Qt::BevelJoin);
        for (int k = 0; k < 4; ++k) {
            const int base = 680 + 60 * k;
            points.clear();
            // A binary channel is 0 or 1; anything else a damaged file holds is drawn as 1, inside
            // the channel's own lane. A gap (-1 here) breaks the trace, as it does the analog ones.
            const auto level = [&](int l) {
                const std::int32_t v = data.store.binary(static_cast<std::size_t>(k), sampleIndex(l));
                return v == blocks::Sample::NoSample ? -1 : v != 0 ? 1 : 0;
            };
            std::int32_t previous = level(0);
            if (previous >= 0) points << d.at(S::kPlotLeft, base - 30 * previous);
            // Steps only: a run of equal samples is one horizontal line.
            for (int l = stride; l <= lastPoint; l += stride) {
                const std::int32_t v = level(l);
                if (v == previous) continue;
                if (v < 0) {
                    points << d.at(xOf(l), base - 30 * previous);
                    drawTrace(p, points, pen, o.forPaper);
                    points.clear();
                } else if (previous < 0) {
                    points << d.at(xOf(l), base - 30 * v);
                } else {
                    points << d.at(xOf(l), base - 30 * previous) << d.at(xOf(l), base - 30 * v);
                }
                previous = v;
            }
            if (previous >= 0) points << d.at(xOf(lastPoint - (lastPoint % stride)), base - 30 * previous);
            drawTrace(p, points, pen, o.forPaper);
        }
    }

    // Readout cursor and its marker.
    const int px = S::cursorOffset(s, trigger);
    p.setPen(scaledPen(o, kBlack, 1));
    d.line(430 + px, 100, 430 + px, 885);
    const QPointF marker[4] = {d.at(430 + px, 885), d.at(438 + px, 910), d.at(422 + px, 910),
                               d.at(430 + px, 885)};
    p.drawPolyline(marker, 4);

    // Progress of a running recording.
    if (o.acquisitionRequested && !o.forPaper) {
        p.fillRect(d.rect(QRect(QPoint(s.progressX + 425, 100), QPoint(s.progressX + 439, 859))), kYellow);
    }

    if (o.underlay) o.underlay(p, toDevice, s);

    // Analog traces, channel 1 on top.
    if (drawTraces && lastPoint >= 0) {
        const QRectF plot =
            d.rect(QRect(QPoint(S::kHitLeft, S::kHitTop), QPoint(S::kHitRight - 1, S::kHitBottom - 1)));
        p.save();
        p.setClipRect(plot.adjusted(-30, 0, 0, 0), Qt::IntersectClip);
        const int stride = o.thinTraces ? std::max((visible + 1) / kThinnedPoints, 1) : 1;
        for (int c = 3; c >= 0; --c) {
            if (data.texts.analogOff[static_cast<std::size_t>(c)]) continue;
            QPen pen = o.forPaper ? scaledPen(o, kBlack, 1, paperStyles[c])
                                  : scaledPen(o, channelColours()[static_cast<std::size_t>(c)], 2);
            points.clear();
            // Many samples share a column of the plot: their first, lowest, highest and last
            // point cover exactly the pixels the whole run would.
            int column = -1;
            int first = 0, low = 0, high = 0, last = 0;
            auto flush = [&] {
                if (column < 0) return;
                points << d.at(column, first);
                if (low != first && low != last) points << d.at(column, low);
                if (high != first && high != last && high != low) points << d.at(column, high);
                if (last != first) points << d.at(column, last);
            };
            for (int l = 0; l <= lastPoint; l += stride) {
                const float value = data.store.analog(static_cast<std::size_t>(c), sampleIndex(l));
                // A sample that is no number is a gap in the trace; a huge one is kept to a
                // height the clip cuts, so neither wraps to the far edge.
                if (!std::isfinite(value)) {
                    flush();
                    drawTrace(p, points, pen, o.forPaper);
                    points.clear();
                    column = -1;
                    continue;
                }
                const int y = S::analogY(s, c, std::clamp(value, -kFarOutside, kFarOutside));
                const int x = xOf(l);
                if (x != column) {
                    flush();
                    column = x;
                    first = low = high = y;
                }
                low = std::min(low, y);
                high = std::max(high, y);
                last = y;
            }
            flush();
            drawTrace(p, points, pen, o.forPaper);
        }
        p.restore();
    }

    if (o.overlay) o.overlay(p, toDevice, s);
    p.restore();
}

QImage scope_painter::render(QSize size, const ScopeViewState& state, const ScopePictureData& data,
                             const ScopePaintOptions& options)
{
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.fill(QColor(192, 192, 192));
    QPainter painter(&image);
    paint(painter, viewMapping(image.size()), state, data, options);
    painter.end();
    return image;
}

}  // namespace pl::ui
