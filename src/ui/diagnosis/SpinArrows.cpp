/*
 * Turns clicks on two auto-repeating arrow buttons into a clamped integer position. Each click
 * goes through stepBy, which moves the position and emits stepped; setRange and setPosition change
 * it silently, so the owner can set it without being notified back.
 */
#include "diagnosis/SpinArrows.h"

#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace pl::ui {

SpinArrows::SpinArrows(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const auto arrow = [this, layout](Qt::ArrowType type, const char* name, int delta) {
        auto* button = new QToolButton(this);
        button->setObjectName(name);
        button->setArrowType(type);
        button->setAutoRepeat(true);
        // The edit box beside keeps the focus story: it takes the focus after every step.
        button->setFocusPolicy(Qt::NoFocus);
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        connect(button, &QToolButton::clicked, this, [this, delta] { stepBy(delta); });
        layout->addWidget(button);
        return button;
    };
    up_ = arrow(Qt::UpArrow, "up", +1);
    down_ = arrow(Qt::DownArrow, "down", -1);
}

void SpinArrows::setRange(int lower, int upper)
{
    lower_ = lower;
    // std::clamp needs lower <= upper, so a reversed range shrinks to one value: setRange(5, 3)
    // leaves 5 to 5.
    upper_ = std::max(lower, upper);
    position_ = std::clamp(position_, lower_, upper_);
}

void SpinArrows::setPosition(int position)
{
    position_ = std::clamp(position, lower_, upper_);
}

void SpinArrows::stepBy(int delta)
{
    // At 100 in a range of 0 to 100, +1 gives 101, which is cut back to 100 and emitted again.
    position_ = std::clamp(position_ + delta, lower_, upper_);
    emit stepped(position_);
}

}  // namespace pl::ui
