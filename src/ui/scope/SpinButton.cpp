/*
 * Two stacked arrow buttons move one clamped integer: clicks go through step(), which notifies,
 * while setRange() and setPosition() change the value silently.
 */
#include "scope/SpinButton.h"

#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace pl::ui {

SpinButton::SpinButton(QWidget* parent) : QWidget(parent)
{
    up_ = new QToolButton(this);
    up_->setObjectName(QStringLiteral("up"));
    up_->setArrowType(Qt::UpArrow);
    down_ = new QToolButton(this);
    down_->setObjectName(QStringLiteral("down"));
    down_->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {up_, down_}) {
        b->setAutoRepeat(true);
        // Clicking an arrow leaves the keyboard focus where it was.
        b->setFocusPolicy(Qt::NoFocus);
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        b->setFixedWidth(18);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(up_);
    layout->addWidget(down_);
    connect(up_, &QToolButton::clicked, this, [this] { step(1); });
    connect(down_, &QToolButton::clicked, this, [this] { step(-1); });
}

void SpinButton::setRange(int lower, int upper)
{
    // The bounds may come in either order, as std::clamp needs lower <= upper: setRange(10, 0)
    // stores 0 to 10.
    lower_ = std::min(lower, upper);
    upper_ = std::max(lower, upper);
    position_ = std::clamp(position_, lower_, upper_);
}

void SpinButton::setPosition(int position)
{
    position_ = std::clamp(position, lower_, upper_);
}

void SpinButton::step(int delta)
{
    // The signal follows even when nothing moved: at 100 of 0 to 100, step(1) emits 100 again.
    position_ = std::clamp(position_ + delta, lower_, upper_);
    emit positionChanged(position_);
}

}  // namespace pl::ui
