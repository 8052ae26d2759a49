/*
 * Paints one figure's change over time as a line with dots, a value grid and a dashed zero line.
 * setPoints stores the data and asks for a repaint; paintEvent then works out scale and layout
 * afresh from the stored points and the current widget size. The points must come in time order,
 * since the first and last set the ends of the time axis.
 */
#include "history/StepTrendPlot.h"

#include <QDateTime>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace pl::ui {

StepTrendPlot::StepTrendPlot(QWidget* parent) : QWidget(parent)
{
    setObjectName("stepTrendPlot");
    setMinimumSize(360, 200);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
}

void StepTrendPlot::setPoints(std::vector<Point> points, const QString& axis, const QString& empty)
{
    points_ = std::move(points);
    axis_ = axis;
    empty_ = empty;
    update();
}

void StepTrendPlot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFontMetrics fm(font());
    if (points_.empty()) {
        painter.setPen(Qt::darkGray);
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, empty_);
        return;
    }
    // Both limits start at 0, so the baseline is inside the plot even when all changes have the
    // same sign.
    double low = 0.0;
    double high = 0.0;
    for (const Point& p : points_) {
        if (!p.change) continue;
        low = std::min(low, *p.change);
        high = std::max(high, *p.change);
    }
    // Room above and below, and a visible span when every recording matches the baseline.
    const double span = std::max(high - low, std::max(std::abs(high), std::abs(low)) * 0.1);
    // Changes from -0.2 to 0.6 have a span of 0.8 and get 0.08 on each side, so the axis runs from
    // -0.28 to 0.68. If all changes are 0 the axis runs from -1 to 1, which also keeps yOf from
    // dividing by zero.
    const double pad = span > 0.0 ? span * 0.1 : 1.0;
    low -= pad;
    high += pad;

    const int left = fm.horizontalAdvance(QStringLiteral("-0.0000")) + 12;
    const QRect plot(left, fm.height() + 8, width() - left - 16, height() - 3 * fm.height() - 16);
    painter.setPen(QPen(Qt::gray, 1));
    painter.drawRect(plot);
    painter.setPen(Qt::black);
    painter.drawText(QRect(0, 2, width(), fm.height()), Qt::AlignHCenter, axis_);

    const qint64 first = points_.front().timeMs;
    const qint64 last = points_.back().timeMs;
    const auto xOf = [&](std::size_t i, qint64 t) {
        // With one recording, or all at the same time, there is no time span to divide by, so the
        // points are spread by index: four points stand at 1/8, 3/8, 5/8 and 7/8 of the width.
        if (last == first) {
            return plot.left() +
                   plot.width() * (static_cast<double>(i) + 0.5) / static_cast<double>(points_.size());
        }
        // The times fill the middle 92 percent, which keeps the first and last dots off the frame.
        return plot.left() + plot.width() * 0.04 +
               plot.width() * 0.92 * static_cast<double>(t - first) / static_cast<double>(last - first);
    };
    const auto yOf = [&](double v) { return plot.bottom() - plot.height() * (v - low) / (high - low); };

    for (int k = 0; k <= 4; ++k) {
        const double v = low + (high - low) * k / 4.0;
        const double y = yOf(v);
        painter.setPen(QPen(QColor(225, 225, 225), 1));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(Qt::black);
        painter.drawText(QRectF(0, y - fm.height() / 2.0, left - 6, fm.height()),
                         Qt::AlignRight | Qt::AlignVCenter, QString::number(v, 'g', 3));
    }
    // The baseline.
    painter.setPen(QPen(QColor(0, 128, 0), 1.5, Qt::DashLine));
    painter.drawLine(QPointF(plot.left(), yOf(0.0)), QPointF(plot.right(), yOf(0.0)));

    QPainterPath line;
    bool drawing = false;
    for (std::size_t i = 0; i < points_.size(); ++i) {
        if (!points_[i].change) {
            // The next point with a value starts a new piece of line, so nothing is drawn across
            // the gap.
            drawing = false;
            continue;
        }
        const QPointF at(xOf(i, points_[i].timeMs), yOf(*points_[i].change));
        if (drawing) {
            line.lineTo(at);
        } else {
            line.moveTo(at);
        }
        drawing = true;
    }
    painter.setPen(QPen(QColor(0, 70, 170), 2));
    painter.drawPath(line);
    // Set only after drawPath, which would otherwise fill the area enclosed by the line. The dots
    // also show a point that has gaps on both sides and so no line.
    painter.setBrush(QColor(0, 70, 170));
    for (std::size_t i = 0; i < points_.size(); ++i) {
        if (points_[i].change)
            painter.drawEllipse(QPointF(xOf(i, points_[i].timeMs), yOf(*points_[i].change)), 3, 3);
    }
    painter.setPen(Qt::black);
    const auto dateText = [](qint64 ms) {
        // Dates are given in UTC, so they do not depend on the computer's time zone.
        return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd"));
    };
    const int textTop = plot.bottom() + 4;
    painter.drawText(QRect(plot.left(), textTop, plot.width() / 2, fm.height()), Qt::AlignLeft,
                     dateText(first));
    painter.drawText(QRect(plot.center().x(), textTop, plot.width() / 2, fm.height()), Qt::AlignRight,
                     dateText(last));
}

}  // namespace pl::ui
