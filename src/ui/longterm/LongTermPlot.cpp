/*
 * Draws four analog and eight binary traces of a log over one time axis and lets mouse, wheel and
 * keys move through it. The visible range from_ to to_, in microseconds, is the state all parts
 * share: zooming, panning and a growing log change it through setRange, and painting and the
 * conversions between time and pixel read it. A paint draws single samples while each has a pixel
 * of its own, and otherwise one minimum-to-maximum line per pixel column from a cached summary.
 */
#include "longterm/LongTermPlot.h"

#include <QDateTime>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace pl::ui {

namespace {

constexpr int kLongTermNameWidth = 150;
constexpr int kLongTermAxisHeight = 28;
constexpr int kLongTermMargin = 6;
constexpr int kLongTermRightMargin = 48;
constexpr double kLongTermWheelStep = 1.25;
const std::array<QColor, 4> kLongTermColours = {QColor(200, 0, 0), QColor(0, 90, 200), QColor(0, 140, 60),
                                                QColor(150, 0, 160)};
// Translucent, so the lanes and grid lines painted before it still show through.
const QColor kLongTermGap(255, 200, 120, 110);
const QColor kLongTermSelection(60, 120, 255, 50);
const QColor kLongTermGrid(225, 225, 225);

// Tick steps of the time axis, in microseconds: the first that leaves room for a label.
constexpr std::array<std::int64_t, 25> kLongTermTicks = {
    1'000,         2'000,         5'000,          10'000,        20'000,      50'000,      100'000,
    200'000,       500'000,       1'000'000,      2'000'000,     5'000'000,   10'000'000,  15'000'000,
    30'000'000,    60'000'000,    120'000'000,    300'000'000,   600'000'000, 900'000'000, 1'800'000'000,
    3'600'000'000, 7'200'000'000, 21'600'000'000, 43'200'000'000};

}  // namespace

LongTermPlot::LongTermPlot(logfile::LogReader& reader, QWidget* parent) : QWidget(parent), reader_(reader)
{
    setObjectName(QStringLiteral("longTermPlot"));
    // Keys reach keyPressEvent only while the plot has the focus; this lets both a click and the
    // Tab key give it.
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(640, 420);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    // Gives from_ and to_ a real span before the first paint, since xOf divides by their
    // difference.
    showWhole();
}

std::int64_t LongTermPlot::minimumSpan() const
{
    // Ten samples across the plot at the closest.
    return 10 * static_cast<std::int64_t>(reader_.header().periodUs);
}

// The start is kept and the end gives way: with a period of 1,000 us, setRange(5'000, 6'000) shows
// 5,000 to 15,000. A reversed range is widened the same way, so to_ stays above from_ as long as
// the period is not zero. The range is not held to the log, so the view can move past either end.
void LongTermPlot::setRange(std::int64_t from, std::int64_t to)
{
    const std::int64_t span = std::max(to - from, minimumSpan());
    from_ = from;
    to_ = from + span;
    emit rangeChanged();
    update();
}

void LongTermPlot::showWhole()
{
    const std::int64_t begin = reader_.begin();
    const std::int64_t end = std::max(reader_.end(), begin + minimumSpan());
    setRange(begin, end);
}

// A factor below 1 narrows the view, and `around` keeps its relative place in it. Range 0 to
// 1,000,000, around 250,000, factor 0.5: the share is 0.25 and the new span 500,000, so the view
// becomes 125,000 to 625,000 with 250,000 still a quarter of the way in.
void LongTermPlot::zoom(double factor, std::int64_t around)
{
    const double span = static_cast<double>(to_ - from_) * factor;
    const double share = static_cast<double>(around - from_) / static_cast<double>(to_ - from_);
    const auto from = static_cast<std::int64_t>(static_cast<double>(around) - share * span);
    setRange(from, from + static_cast<std::int64_t>(span));
}

// Positive moves to later times: 0.25 on a view of 8 s shifts it by 2 s. Both ends get the same
// shift, so the span is unchanged.
void LongTermPlot::pan(double fractionOfWidth)
{
    const auto shift = static_cast<std::int64_t>(static_cast<double>(to_ - from_) * fractionOfWidth);
    setRange(from_ + shift, to_ + shift);
}

void LongTermPlot::setCursor(std::int64_t t)
{
    cursor_ = t;
    emit cursorChanged();
    update();
}

void LongTermPlot::setSelection(std::int64_t from, std::int64_t to)
{
    // A drag to the left delivers the later time first; after the swap the painting and the
    // receivers of the signal can rely on from <= to.
    if (to < from) std::swap(from, to);
    selection_ = Window{from, to};
    emit selectionChanged();
    update();
}

// Call this once the reader has the new samples, with the end it had before. The view follows only
// if it reached that old end: with 50 to 60 s shown and the log growing from 60 to 62 s, it
// becomes 52 to 62 s. A view scrolled back to older times stays put.
void LongTermPlot::logGrew(std::int64_t oldEnd)
{
    // plotArea is at least 1 wide, so 0 matches no width and forces a rebuild. The chunk count in
    // the cache key would not reveal samples added to an existing chunk.
    columnsWidth_ = 0;  // the cached columns may miss the new samples
    if (to_ >= oldEnd && reader_.end() > oldEnd) {
        const std::int64_t shift = reader_.end() - oldEnd;
        if (from_ <= reader_.begin()) {
            setRange(from_, to_ + shift);  // the whole log stays in view
        } else {
            setRange(from_ + shift, to_ + shift);
        }
        return;
    }
    update();
}

// Width and height stay at least 1 however small the widget gets, because timeAt, paintAxis and
// the drag divide by the width.
QRect LongTermPlot::plotArea() const
{
    // Room on the right for half a time label.
    return QRect(kLongTermNameWidth, kLongTermMargin,
                 std::max(1, width() - kLongTermNameWidth - kLongTermRightMargin),
                 std::max(1, height() - kLongTermAxisHeight - 2 * kLongTermMargin));
}

std::int64_t LongTermPlot::timeAt(int x) const
{
    const QRect area = plotArea();
    const double share = static_cast<double>(x - area.left()) / area.width();
    return from_ + static_cast<std::int64_t>(share * static_cast<double>(to_ - from_));
}

int LongTermPlot::xOf(std::int64_t t) const
{
    const QRect area = plotArea();
    const double share = static_cast<double>(t - from_) / static_cast<double>(to_ - from_);
    // Floor, not a plain cast: an offset of -0.6 pixels must land at -1, left of the plot, where a
    // cast would cut it to 0 and put it on the edge.
    return area.left() + static_cast<int>(std::floor(share * area.width()));
}

// The four analog lanes share the upper three quarters. For a height of 400 that is 300, so 75 per
// lane, 71 of them used and 4 left as spacing; channel 2 starts 150 below the top.
LongTermPlot::Lane LongTermPlot::analogLane(int channel) const
{
    const QRect area = plotArea();
    const int analogHeight = area.height() * 3 / 4;
    const int lane = analogHeight / 4;
    return {area.top() + channel * lane, lane - 4};
}

// The eight bits share the lower quarter. With the area at top 6 and 400 high, the lanes start at
// 310, are 11 apart and 8 high. The minimum of 4 leaves a lane 1 pixel high in a very small
// widget.
LongTermPlot::Lane LongTermPlot::binaryLane(int bit) const
{
    const QRect area = plotArea();
    const int top = area.top() + area.height() * 3 / 4 + 4;
    const int lane = std::max(4, (area.bottom() - top) / 8);
    return {top + bit * lane, lane - 3};
}

// Pixel rows count downwards, so 0 lies on the lower edge of the lane and 255 on the upper one. In
// a lane at top 6 and 71 high, 51 is a fifth of the way up: 77 - 14.2 = 62.8.
double LongTermPlot::analogY(int channel, std::uint8_t value) const
{
    const Lane lane = analogLane(channel);
    return lane.top + lane.height - (value / 255.0) * lane.height;
}

void LongTermPlot::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect area = plotArea();
    const logfile::LogHeader& h = reader_.header();
    p.setRenderHint(QPainter::Antialiasing, false);

    // Lanes, their names and their ranges.
    QFont small = font();
    // Qt reports a point size of -1 for a font set in pixels; the lower bound turns that into 6 as
    // well.
    small.setPointSizeF(std::max(6.0, small.pointSizeF() * 0.85));
    p.setFont(small);
    for (int c = 0; c < 4; ++c) {
        const Lane lane = analogLane(c);
        p.fillRect(QRect(area.left(), lane.top, area.width(), lane.height), QColor(250, 250, 250));
        p.setPen(kLongTermGrid);
        p.drawLine(area.left(), lane.top + lane.height / 2, area.right(), lane.top + lane.height / 2);
        p.setPen(kLongTermColours[static_cast<std::size_t>(c)]);
        const QString name = QString::fromStdString(h.analog[static_cast<std::size_t>(c)].name);
        p.drawText(QRect(4, lane.top, kLongTermNameWidth - 8, lane.height / 2),
                   Qt::AlignLeft | Qt::AlignVCenter, name.isEmpty() ? QStringLiteral("-") : name);
        p.setPen(Qt::darkGray);
        const bool bipolar = h.analog[static_cast<std::size_t>(c)].zero != 0;
        p.drawText(QRect(4, lane.top + lane.height / 2, kLongTermNameWidth - 8, lane.height / 2),
                   Qt::AlignLeft | Qt::AlignVCenter,
                   bipolar ? QStringLiteral("-100 .. 100 %") : QStringLiteral("0 .. 100 %"));
    }
    for (int b = 0; b < 8; ++b) {
        const Lane lane = binaryLane(b);
        p.setPen(Qt::black);
        p.drawText(QRect(4, lane.top, kLongTermNameWidth - 8, lane.height + 2),
                   Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromStdString(h.binaryNames[static_cast<std::size_t>(b)]));
    }
    paintAxis(p, area);

    // The clip starts only now because lane names and time labels lie outside the area. From here
    // on it cuts off traces that begin before the range or run past its end.
    p.setClipRect(area);
    // Gaps: the log says there were no samples; shaded, never drawn over.
    for (const logfile::Gap& g : reader_.gaps()) {
        if (g.end <= from_ || g.start >= to_) continue;
        const int x0 = std::max(area.left(), xOf(g.start));
        const int x1 = std::min(area.right(), xOf(g.end));
        // At least one pixel wide, so a gap shorter than a pixel stays visible when zoomed out.
        p.fillRect(QRect(x0, area.top(), std::max(1, x1 - x0), area.height()), kLongTermGap);
    }
    if (selection_) {
        const int x0 = xOf(selection_->from);
        const int x1 = xOf(selection_->to);
        p.fillRect(QRect(x0, area.top(), std::max(1, x1 - x0), area.height()), kLongTermSelection);
    }

    // With a period of 1,000 us and 600 pixels, up to 0.6 s is drawn sample by sample; anything
    // longer goes through the columns.
    const double samplesShown = static_cast<double>(to_ - from_) / h.periodUs;
    if (samplesShown <= area.width()) {
        paintSamples(p, area);
    } else {
        paintColumns(p, area);
    }

    if (cursor_ && *cursor_ >= from_ && *cursor_ <= to_) {
        p.setPen(QPen(Qt::black, 1, Qt::DashLine));
        const int x = xOf(*cursor_);
        p.drawLine(x, area.top(), x, area.bottom());
    }
    p.setClipping(false);
    p.setPen(Qt::gray);
    // A one-pixel pen draws a rectangle one pixel wider and higher than its size, hence the -1 to
    // stay inside the area.
    p.drawRect(area.adjusted(0, 0, -1, -1));
}

void LongTermPlot::paintAxis(QPainter& p, const QRect& area) const
{
    const double usPerPixel = static_cast<double>(to_ - from_) / area.width();
    std::int64_t step = kLongTermTicks.back();
    for (std::int64_t s : kLongTermTicks) {
        // 60 s over 600 pixels is 100,000 us per pixel, so 90 pixels need 9 s and the 10 s step is
        // taken. If no step is wide enough, the largest one stays.
        if (static_cast<double>(s) / usPerPixel >= 90.0) {
            step = s;
            break;
        }
    }
    // Ticks on whole local-time steps, as a clock shows them.
    const std::int64_t offset =
        static_cast<std::int64_t>(QDateTime::fromMSecsSinceEpoch(from_ / 1000).offsetFromUtc()) * 1'000'000;
    // Rounds down in local time, then converts back. At UTC+1 with a 6 h step, a view from 07:30
    // UTC is 08:30 local, giving 06:00 local or 05:00 UTC. That first tick can lie before the
    // view, so the loop skips it.
    std::int64_t t = ((from_ + offset) / step) * step - offset;
    const QString format = step < 1'000'000 ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss");
    for (; t <= to_; t += step) {
        if (t < from_) continue;
        const int x = xOf(t);
        p.setPen(kLongTermGrid);
        p.drawLine(x, area.top(), x, area.bottom());
        p.setPen(Qt::black);
        p.drawLine(x, area.bottom(), x, area.bottom() + 4);
        const QString label = QDateTime::fromMSecsSinceEpoch(t / 1000).toString(format);
        p.drawText(QRect(x - 60, area.bottom() + 5, 120, kLongTermAxisHeight - 6),
                   Qt::AlignHCenter | Qt::AlignTop, label);
    }
}

void LongTermPlot::paintColumns(QPainter& p, const QRect& area)
{
    const int n = area.width();
    // Moving the cursor or the selection repaints with the same range and width, so the columns
    // are reused and logColumns is not run again.
    if (columnsWidth_ != n || columnsFrom_ != from_ || columnsTo_ != to_ ||
        columnsChunks_ != reader_.chunks().size()) {
        columns_ = logfile::logColumns(reader_, from_, to_, n);
        columnsWidth_ = n;
        columnsFrom_ = from_;
        columnsTo_ = to_;
        columnsChunks_ = reader_.chunks().size();
    }
    // Set on a reused cache too, since paintSamples may have cleared the flag in between.
    damaged_ = columns_.damaged;
    const auto& cols = columns_.columns;
    std::vector<QLineF> lines;
    lines.reserve(cols.size());
    for (int c = 0; c < 4; ++c) {
        lines.clear();
        const auto ch = static_cast<std::size_t>(c);
        for (std::size_t x = 0; x < cols.size(); ++x) {
            // An empty column draws nothing and also stops the next one from joining, so stretches
            // without samples stay open.
            if (!cols[x].any) continue;
            std::uint8_t lo = cols[x].min[ch];
            std::uint8_t hi = cols[x].max[ch];
            // Joined to the column before, so a slope stays one line.
            if (x > 0 && cols[x - 1].any) {
                // If the column before covers 10 to 20 and this one 40 to 50, lo becomes 20 and hi
                // stays 50: the line now starts where the last one ended. Columns that already
                // overlap are left as they are.
                lo = std::min(lo, cols[x - 1].max[ch]);
                hi = std::max(hi, cols[x - 1].min[ch]);
            }
            const double px = area.left() + static_cast<double>(x) + 0.5;
            // The extra half pixel gives the line a length when lo equals hi, as on a flat trace.
            lines.emplace_back(px, analogY(c, hi), px, analogY(c, lo) + 0.5);
        }
        p.setPen(QPen(kLongTermColours[ch], 1));
        p.drawLines(lines.data(), static_cast<int>(lines.size()));
    }
    for (int b = 0; b < 8; ++b) {
        lines.clear();
        const Lane lane = binaryLane(b);
        const auto bit = static_cast<std::uint8_t>(1u << b);
        for (std::size_t x = 0; x < cols.size(); ++x) {
            if (!cols[x].any) continue;
            // Both flags are set when the bit changed within the column, which draws the full lane
            // height; with one of them set, only a short mark at the upper or lower edge remains.
            const bool high = (cols[x].binaryOr & bit) != 0;
            const bool low = (cols[x].binaryAnd & bit) == 0;
            const double px = area.left() + static_cast<double>(x) + 0.5;
            const double top = high ? lane.top : lane.top + lane.height;
            const double bottom = low ? lane.top + lane.height : lane.top;
            lines.emplace_back(px, top, px, bottom + 0.5);
        }
        p.setPen(QPen(Qt::darkGray, 1));
        p.drawLines(lines.data(), static_cast<int>(lines.size()));
    }
}

void LongTermPlot::paintSamples(QPainter& p, const QRect& area)
{
    damaged_ = false;
    const auto& chunks = reader_.chunks();
    const std::int64_t period = reader_.header().periodUs;
    std::array<QPolygonF, 4> analog;
    std::array<QPolygonF, 8> binary;
    // Draws the lines gathered so far and empties them, so that the next point starts a new line.
    // Needed at each break and once more after the last chunk.
    const auto flush = [&] {
        for (std::size_t c = 0; c < 4; ++c) {
            p.setPen(QPen(kLongTermColours[c], 1.5));
            p.drawPolyline(analog[c]);
            analog[c].clear();
        }
        p.setPen(QPen(Qt::darkGray, 1));
        for (auto& line : binary) {
            p.drawPolyline(line);
            line.clear();
        }
    };
    std::int64_t expected = -1;
    // Dots appear once samples are more than 8 pixels apart: on 600 pixels, with fewer than 75
    // samples shown.
    const bool dots = static_cast<double>(to_ - from_) / static_cast<double>(period) < area.width() / 8.0;
    std::size_t first = reader_.chunkAt(from_);
    if (first > 0) --first;  // the sample just before the range, so the line enters from the edge
    // Relies on the chunks being in time order, as the first one starting after to_ ends the loop.
    // Chunks are drawn whole and the clip trims them.
    for (std::size_t i = first; i < chunks.size() && chunks[i].t0 <= to_; ++i) {
        const logfile::ChunkInfo& c = chunks[i];
        if (c.t0 != expected) flush();  // a gap between chunks breaks the line
        expected = reader_.chunkEnd(c);
        const std::uint8_t* frames = reader_.frames(i);
        // A chunk without readable frames is left blank and flagged; the flush keeps the line from
        // bridging it.
        if (frames == nullptr) {
            damaged_ = true;
            flush();
            continue;
        }
        for (std::uint32_t k = 0; k < c.count; ++k) {
            const std::int64_t t = reader_.sampleTime(c, k);
            const double x = area.left() +
                             static_cast<double>(t - from_) / static_cast<double>(to_ - from_) * area.width();
            // In each frame bytes 0 to 3 are the analog values and byte 4 holds the eight binary
            // signals, bit 0 first.
            const std::uint8_t* f = frames + static_cast<std::size_t>(k) * logfile::kFrameBytes;
            for (std::size_t a = 0; a < 4; ++a)
                analog[a].append(QPointF(x, analogY(static_cast<int>(a), f[a])));
            for (std::size_t b = 0; b < 8; ++b) {
                const Lane lane = binaryLane(static_cast<int>(b));
                const double y = ((f[4] >> b) & 1) != 0 ? lane.top : lane.top + lane.height;
                // Binary signals hold their value until the next sample.
                if (!binary[b].isEmpty()) binary[b].append(QPointF(x, binary[b].last().y()));
                binary[b].append(QPointF(x, y));
            }
            if (dots) {
                for (std::size_t a = 0; a < 4; ++a) {
                    p.setPen(Qt::NoPen);
                    p.setBrush(kLongTermColours[a]);
                    p.drawEllipse(analog[a].last(), 2.0, 2.0);
                }
                p.setBrush(Qt::NoBrush);
            }
        }
    }
    flush();
}

void LongTermPlot::wheelEvent(QWheelEvent* event)
{
    const int steps = event->angleDelta().y() / 120;
    if (steps == 0) return;
    const std::int64_t around = timeAt(static_cast<int>(event->position().x()));
    // One notch forward gives 1.25 to the power of -1, or 0.8, so 10 s become 8 s; one notch back
    // gives 12.5 s. The time under the pointer stays in place.
    zoom(std::pow(kLongTermWheelStep, -steps), around);
    event->accept();
}

void LongTermPlot::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    pressedAt_ = event->pos();
    // The drag works from the range at the press, not from the last move, so rounding does not add
    // up along the way.
    pressedFrom_ = from_;
    pressedTo_ = to_;
    moved_ = false;
    drag_ = (event->modifiers() & Qt::ShiftModifier) != 0 ? Drag::Select : Drag::Pan;
}

void LongTermPlot::mouseMoveEvent(QMouseEvent* event)
{
    if (drag_ == Drag::None) return;
    // Up to 3 pixels of jitter still count as a click. Once set, the flag stays for the whole
    // drag, so returning to the start does not place the cursor on release.
    if ((event->pos() - pressedAt_).manhattanLength() > 3) moved_ = true;
    if (!moved_) return;
    if (drag_ == Drag::Select) {
        setSelection(timeAt(pressedAt_.x()), timeAt(event->pos().x()));
        return;
    }
    // The log follows the pointer: from x = 400 to 460 on a width of 600 the share is -0.1, and a
    // 60 s view moves 6 s earlier.
    const double share = static_cast<double>(pressedAt_.x() - event->pos().x()) / plotArea().width();
    const auto shift = static_cast<std::int64_t>(share * static_cast<double>(pressedTo_ - pressedFrom_));
    setRange(pressedFrom_ + shift, pressedTo_ + shift);
}

void LongTermPlot::mouseReleaseEvent(QMouseEvent* event)
{
    if (drag_ != Drag::None && !moved_ && event->button() == Qt::LeftButton)
        setCursor(timeAt(event->pos().x()));
    drag_ = Drag::None;
}

void LongTermPlot::keyPressEvent(QKeyEvent* event)
{
    const std::int64_t middle = from_ + (to_ - from_) / 2;
    switch (event->key()) {
        case Qt::Key_Plus:
            // Zooms about the cursor if one is set, otherwise about the middle of the view.
            zoom(1.0 / 2, cursor_.value_or(middle));
            break;
        case Qt::Key_Minus:
            zoom(2.0, cursor_.value_or(middle));
            break;
        case Qt::Key_Left:
            pan(-0.25);
            break;
        case Qt::Key_Right:
            pan(0.25);
            break;
        case Qt::Key_Home:
            showWhole();
            break;
        default:
            // Keys not used here go to the base class, which lets them travel on to the parent
            // widget.
            QWidget::keyPressEvent(event);
    }
}

}  // namespace pl::ui
