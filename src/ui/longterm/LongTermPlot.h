#pragma once
#include <QWidget>
#include <cstdint>
#include <optional>

#include "logfile/LogColumns.h"
#include "logfile/LogReader.h"

namespace pl::ui {

// The picture of a long-term log: four analog lanes and the eight binary signals over time,
// one pixel column at a time from each column's smallest and largest value, so the whole of
// a day shows at once and no spike is lost; drawn sample by sample once a column holds less
// than a sample. Gaps stay empty and are shaded. The wheel zooms, a drag pans, a click puts
// the readout cursor, a drag with Shift selects a window.
class LongTermPlot : public QWidget {
    Q_OBJECT
public:
    explicit LongTermPlot(logfile::LogReader& reader, QWidget* parent = nullptr);

    // The shown range in microseconds since 1970.
    std::int64_t from() const { return from_; }
    std::int64_t to() const { return to_; }
    void setRange(std::int64_t from, std::int64_t to);
    void showWhole();
    // Zooms by a factor (below 1 zooms in) around a time.
    void zoom(double factor, std::int64_t around);
    void pan(double fractionOfWidth);

    std::optional<std::int64_t> cursor() const { return cursor_; }
    void setCursor(std::int64_t t);
    struct Window {
        std::int64_t from;
        std::int64_t to;
    };
    std::optional<Window> selection() const { return selection_; }
    void setSelection(std::int64_t from, std::int64_t to);

    // The log grew: keeps showing its end if it did.
    void logGrew(std::int64_t oldEnd);
    // A chunk in the shown range could not be read (damaged).
    bool damagedShown() const { return damaged_; }

    QRect plotArea() const;
    std::int64_t timeAt(int x) const;
    int xOf(std::int64_t t) const;

signals:
    void rangeChanged();
    void cursorChanged();
    void selectionChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Lane {
        int top;
        int height;
    };
    Lane analogLane(int channel) const;
    Lane binaryLane(int bit) const;
    double analogY(int channel, std::uint8_t value) const;
    void paintAxis(class QPainter& p, const QRect& area) const;
    void paintColumns(QPainter& p, const QRect& area);
    void paintSamples(QPainter& p, const QRect& area);
    std::int64_t minimumSpan() const;

    logfile::LogReader& reader_;
    std::int64_t from_ = 0;
    std::int64_t to_ = 1;
    std::optional<std::int64_t> cursor_;
    std::optional<Window> selection_;
    bool damaged_ = false;

    // Columns of the last paint, kept while neither the range nor the width changes, so a
    // moving cursor costs no reading.
    logfile::LogColumnSet columns_;
    std::int64_t columnsFrom_ = 0;
    std::int64_t columnsTo_ = 0;
    int columnsWidth_ = 0;
    std::size_t columnsChunks_ = 0;

    enum class Drag { None, Pan, Select };
    Drag drag_ = Drag::None;
    QPoint pressedAt_;
    std::int64_t pressedFrom_ = 0;
    std::int64_t pressedTo_ = 0;
    bool moved_ = false;
};

}  // namespace pl::ui
