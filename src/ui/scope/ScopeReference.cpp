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
using S = ScopeScale;
}  // namespace

ScopeReference::ScopeReference() : store_(std::make_unique<blocks::SampleStore>()) {}

std::unique_ptr<ScopeReference> ScopeReference::read(const std::string& path,
                                                     files::ProjectFileResult& result)
{
    std::unique_ptr<ScopeReference> ref(new ScopeReference());
    files::ProjectData data{ref->projectInfo_,  ref->operatingValues_,    ref->parameterSet_,
                            ref->setup_,        ref->calibrationData_,    ref->deviceInfo_,
                            *ref->store_,       ref->deviceParameterSet_, ref->statusInfo_,
                            ref->comPortIndex_, ref->baudRateIndex_,      ref->modified_};
    // No hooks: the reference has no trace records, link settings or status bar of its own.
    files::ProjectFileHooks hooks;
    result = files::ReadProjectFile(data, path, hooks);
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
    const QColor c = ScopePainter::channelColours()[static_cast<std::size_t>(channel)];
    // Two thirds of the way to white: clearly behind the current traces.
    auto pale = [](int v) { return v + (255 - v) * 2 / 3; };
    return QColor(pale(c.red()), pale(c.green()), pale(c.blue()));
}

void ScopeReference::paint(QPainter& painter, const QTransform& toDevice, const ScopeViewState& s) const
{
    if (!(s.SamplePeriod > 0.0f)) return;
    const double period = blocks::samplePeriod(setup_);
    if (!(period > 0.0)) return;
    const std::size_t count = std::min(blocks::recordLength(setup_), blocks::SampleStore::Slots);
    if (count == 0) return;

    const bool trigger = false;  // the reference is laid over the window counted from the start
    const double first = static_cast<double>(S::firstVisibleIndex(s, trigger, 0.0f));
    const double pps = S::pixelsPerSample(s);
    const double viewPeriod = s.SamplePeriod;
    auto xOf = [&](std::size_t i) {
        return S::kPlotLeft + (static_cast<double>(i) * period / viewPeriod - first) * pps;
    };
    // The samples whose x lies in the plot, with one more on each side to reach its edges.
    std::size_t from = 0;
    while (from + 1 < count && xOf(from + 1) < S::kPlotLeft) ++from;
    std::size_t to = from;
    while (to + 1 < count && xOf(to) <= S::kPlotLeft + S::kPlotWidth) ++to;

    painter.save();
    painter.setWorldTransform(QTransform());
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setClipRect(
        toDevice.mapRect(QRectF(S::kPlotLeft, S::kHitTop, S::kPlotWidth + 1, S::kHitBottom - S::kHitTop)),
        Qt::IntersectClip);
    QPolygonF points;
    for (int c = 3; c >= 0; --c) {
        if (analogOff_[static_cast<std::size_t>(c)]) continue;
        points.clear();
        // Samples sharing a logical column: first, lowest, highest and last cover the column.
        int column = INT32_MIN;
        int firstY = 0, low = 0, high = 0, last = 0;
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
        flush();
        // Two pixels wide as one-pixel lines side by side: a wide pen costs far more.
        QPen pen(paleColour(c), 1, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin);
        pen.setCosmetic(true);
        painter.setPen(pen);
        for (const QPoint& shift : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1)}) {
            painter.translate(shift);
            painter.drawPolyline(points);
            painter.translate(-shift);
        }
    }
    painter.restore();
}

}  // namespace pl::ui
