#pragma once
#include <QWidget>
#include <optional>
#include <vector>

namespace pl::ui {

// One step figure of a valve's recordings over time, drawn as its change against the first
// recording (the baseline, the zero line). A recording that did not reach the figure leaves a
// gap in the line.
class StepTrendPlot : public QWidget {
    Q_OBJECT
public:
    struct Point {
        qint64 timeMs = 0;
        std::optional<double> change;
    };

    explicit StepTrendPlot(QWidget* parent = nullptr);

    // `unit` labels the axis; `empty` is shown when there is no recording.
    void setPoints(std::vector<Point> points, const QString& axis, const QString& empty);
    const std::vector<Point>& points() const { return points_; }

    QSize sizeHint() const override { return {520, 260}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<Point> points_;
    QString axis_;
    QString empty_;
};

}  // namespace pl::ui
