#pragma once
#include <QWidget>

class QToolButton;

namespace pl::ui {

// The small up/down control beside an edit box: a position within a range, moved one step
// per click. A step beyond the range stops at its end.
class SpinButton : public QWidget {
    Q_OBJECT
public:
    explicit SpinButton(QWidget* parent = nullptr);

    void setRange(int lower, int upper);
    int lower() const { return lower_; }
    int upper() const { return upper_; }
    int position() const { return position_; }
    // Sets the position without a notification (clamped to the range).
    void setPosition(int position);

    // One click: the position moves by delta, clamped to the range, and positionChanged follows.
    void step(int delta);

signals:
    void positionChanged(int position);

private:
    QToolButton* up_ = nullptr;
    QToolButton* down_ = nullptr;
    int lower_ = 0;
    int upper_ = 100;
    int position_ = 0;
};

}  // namespace pl::ui
