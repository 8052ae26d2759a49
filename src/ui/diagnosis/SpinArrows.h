#pragma once
#include <QWidget>

class QToolButton;

namespace pl::ui {

// The up and down arrows beside an edit box: a position within a range, moved one step per
// click. A click past either end leaves the position at that end and is still reported, so
// the box beside is rewritten either way.
class SpinArrows : public QWidget {
    Q_OBJECT
public:
    explicit SpinArrows(QWidget* parent = nullptr);

    void setRange(int lower, int upper);
    int lower() const { return lower_; }
    int upper() const { return upper_; }
    void setPosition(int position);
    int position() const { return position_; }

    // What one click does: position + delta, clamped to the range.
    void stepBy(int delta);

signals:
    void stepped(int position);

private:
    QToolButton* up_ = nullptr;
    QToolButton* down_ = nullptr;
    int lower_ = 0;
    int upper_ = 100;
    int position_ = 0;
};

}  // namespace pl::ui
