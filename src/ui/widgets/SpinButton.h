#pragma once
#include <QWidget>

class QToolButton;

namespace pl::ui {

// The up-down arrows beside an edit box. It holds a position within a range and reports each
// click (stepped); the owner decides what a click does to its field and sets the position, or
// lets step() move the position within the range (positionChanged).
class SpinButton : public QWidget {
    Q_OBJECT
public:
    explicit SpinButton(QWidget* parent = nullptr);

    void setRange(int lower, int upper);
    int lower() const { return lower_; }
    int upper() const { return upper_; }
    void setPosition(int position) { position_ = position; }
    int position() const { return position_; }

    QToolButton* upButton() const { return up_; }
    QToolButton* downButton() const { return down_; }

    // Moves the position by delta, clamped to the range, and reports it.
    void step(int delta);

signals:
    // One click: +1 up, -1 down.
    void stepped(int change);
    void positionChanged(int position);

private:
    QToolButton* up_;
    QToolButton* down_;
    int lower_ = 0;
    int upper_ = 100;
    int position_ = 0;
};

}  // namespace pl::ui
