/*
 * Loads the recording of a second project file and draws its analog samples as pale traces on the
 * current view's time base. The read fills records owned by the object, and visibleSpan then turns
 * the set-up and the view state into a range of sample indexes plus the mapping from index to x.
 * Both paint and pointsIn start from that span, so the points counted for a legend sit where the
 * traces are drawn.
 */
#include "scope/ScopeReference.h"

#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

#include "files/ProjectData.h"
#include "files/ProjectFileHooks.h"
#include "picture/ScopePainter.h"
#include "picture/ScopeScale.h"

namespace pl::ui {

namespace {
namespace S = scope_scale;
}  // namespace

ScopeReference::ScopeReference() : store_(std::make_unique<blocks::SampleStore>()) {}

std::unique_ptr<ScopeReference> ScopeReference::read(const std::string& path,
                                                     files::ProjectFileResult& result)
{
    // The constructor is private, so std::make_unique cannot reach it.
    std::unique_ptr<ScopeReference> ref(new ScopeReference());
    // The entries are matched by position. The two parameter sets share one type, so swapping them
    // would still compile.
    files::ProjectData data{ref->projectInfo_, ref->operatingValues_,    ref->parameterSet_,
                            ref->setup_,       ref->calibrationData_,    ref->deviceInfo_,
                            *ref->store_,      ref->deviceParameterSet_, ref->statusInfo_,
                            ref->modified_};
    // No hooks: the reference has no trace records, link settings or status bar of its own.
    files::ProjectFileHooks hooks;
    result = files::readProjectFile(data, path, hooks);
    // A short file is refused even when the read succeeded, so a caller can get null together with
    // an ok result.
    if (!result.ok() || result.bytes < files::ProjectFileSize) return nullptr;
    return ref;
}

QString ScopeReference::name() const
{
    std::string name = projectInfo_.text(blocks::ProjectInfo::Text::ProjectName);
    if (name.empty()) name = projectInfo_.text(blocks::ProjectInfo::Text::FileName);
    return QString::fromStdString(name);
}

QColor ScopeReference::paleColour(int channel)
{
    // The index is not checked here; paint passes 0 to 3.
    const QColor c = scope_painter::channelColours()[static_cast<std::size_t>(channel)];
    // Two thirds of the way to white: clearly behind the current traces.
    auto pale = [](int v) { return v + (255 - v) * 2 / 3; };
    // A component of 100 becomes 100 + 155 * 2 / 3 = 203, 0 becomes 170, and 255 stays 255.
    return QColor(pale(c.red()), pale(c.green()), pale(c.blue()));
}

std::optional<ScopeReference::Span> ScopeReference::visibleSpan(const ScopeViewState& s) const
{
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // periods, before the division below.
    if (!(s.samplePeriod > 0.0f)) return std::nullopt;
    const double period = blocks::samplePeriod(setup_);
    if (!(period > 0.0)) return std::nullopt;
    // The set-up may name more samples than the store has slots; the smaller number keeps the
    // indexes within the store.
    const std::size_t count = std::min(blocks::recordLength(setup_), blocks::SampleStore::Slots);
    if (count == 0) return std::nullopt;

    Span span;
    const bool trigger = false;  // the reference is laid over the window counted from the start
    span.first = static_cast<double>(S::firstVisibleIndex(s, trigger, 0.0f));
    span.pixelsPerSample = S::pixelsPerSample(s);
    span.ratio = period / double{s.samplePeriod};
    // The samples whose x lies in the plot, with one more on each side to reach its edges.
    while (span.from + 1 < count && span.x(span.from + 1) < S::kPlotLeft) ++span.from;
    // The range ends at the first sample beyond the right edge or at the last one recorded. A
    // recording that ends left of the plot gives from == to, and the clip in paint hides it.
    span.to = span.from;
    while (span.to + 1 < count && span.x(span.to) <= S::kPlotLeft + S::kPlotWidth) ++span.to;
    return span;
}

double ScopeReference::Span::x(std::size_t i) const
{
    // With ratio 2, first 100 and half a pixel per sample, sample 60 lies at view index 120, so 10
    // pixels right of the plot's left edge.
    return S::kPlotLeft + (static_cast<double>(i) * ratio - first) * pixelsPerSample;
}

int ScopeReference::pointsIn(const ScopeViewState& s, const QRectF& logicalBox) const
{
    const std::optional<Span> span = visibleSpan(s);
    if (!span) return 0;
    // About one point per plot column, as for the current traces.
    const std::size_t stride =
        std::max<std::size_t>(1, (span->to - span->from) / static_cast<std::size_t>(S::kPlotWidth));
    int n = 0;
    for (int c = 0; c < 4; ++c) {
        if (analogOff_[static_cast<std::size_t>(c)]) continue;
        for (std::size_t i = span->from; i <= span->to; i += stride) {
            const QPointF point(span->x(i), S::analogY(s, c, store_->analog(static_cast<std::size_t>(c), i)));
            if (logicalBox.contains(point)) ++n;
        }
    }
    return n;
}

void ScopeReference::paint(QPainter& painter, const QTransform& toDevice, const ScopeViewState& s,
                           int lineScale) const
{
    const std::optional<Span> span = visibleSpan(s);
    if (!span) return;
    const auto xOf = [&span](std::size_t i) { return span->x(i); };
    const std::size_t from = span->from;
    const std::size_t to = span->to;

    painter.save();
    // The points are mapped through toDevice one by one, so a transform left on the painter would
    // be applied on top of it.
    painter.setWorldTransform(QTransform());
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setClipRect(
        toDevice.mapRect(QRectF(S::kPlotLeft, S::kHitTop, S::kPlotWidth + 1, S::kHitBottom - S::kHitTop)),
        Qt::IntersectClip);
    QPolygonF points;
    // Drawn from the last channel to the first, so that the first lies on top.
    for (int c = 3; c >= 0; --c) {
        if (analogOff_[static_cast<std::size_t>(c)]) continue;
        points.clear();
        // Samples sharing a logical column: first, lowest, highest and last cover the column.
        int column = INT32_MIN;
        int firstY = 0, low = 0, high = 0, last = 0;
        // Heights 50, 40, 70, 60 in one column give four points in the order 50, 40, 70, 60; a
        // flat column gives one.
        auto flush = [&] {
            if (column == INT32_MIN) return;
            points << toDevice.map(QPointF(column, firstY));
            if (low != firstY && low != last) points << toDevice.map(QPointF(column, low));
            if (high != firstY && high != last && high != low) points << toDevice.map(QPointF(column, high));
            if (last != firstY) points << toDevice.map(QPointF(column, last));
        };
        for (std::size_t i = from; i <= to; ++i) {
            const int x = static_cast<int>(std::lround(xOf(i)));
            const int y = S::analogY(s, c, store_->analog(static_cast<std::size_t>(c), i));
            if (x != column) {
                flush();
                column = x;
                firstY = low = high = y;
            }
            low = std::min(low, y);
            high = std::max(high, y);
            last = y;
        }
        // The loop flushes a column only when the next one begins, so the last is still pending.
        flush();
        // Two screen pixels wide as one-pixel lines side by side: a wide pen costs far more.
        QPen pen(paleColour(c), 1, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin);
        pen.setCosmetic(true);
        painter.setPen(pen);
        const int width = 2 * std::max(1, lineScale);
        auto shifted = [&painter, &points](int dx, int dy) {
            painter.translate(dx, dy);
            painter.drawPolyline(points);
            painter.translate(-dx, -dy);
        };
        // At lineScale 1 the width is 2: the line is drawn in place, one pixel right and one pixel
        // down. The second loop starts at 1 because offset 0 is already drawn.
        for (int d = 0; d < width; ++d) shifted(d, 0);
        for (int d = 1; d < width; ++d) shifted(0, d);
    }
    painter.restore();
}

}  // namespace pl::ui
