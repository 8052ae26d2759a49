/*
 * Stacks two arrow buttons that report clicks as steps of +1 or -1. A click alone leaves the
 * position unchanged; it moves when the owner answers with step or setPosition.
 */
#include "widgets/SpinButton.h"

#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace pl::ui {

namespace {

QToolButton* arrowButton(Qt::ArrowType arrow, const char* name, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setArrowType(arrow);
    // Holding an arrow down repeats its clicked signal, and with it stepped.
    b->setAutoRepeat(true);
    // The field's edit box takes the focus after a click, not the arrow.
    b->setFocusPolicy(Qt::NoFocus);
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    return b;
}

}  // namespace

SpinButton::SpinButton(QWidget* parent)
    : QWidget(parent),
      up_(arrowButton(Qt::UpArrow, "up", this)),
      down_(arrowButton(Qt::DownArrow, "down", this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(up_);
    layout->addWidget(down_);
    const int h = fontMetrics().height() * 3 / 4;
    up_->setMaximumHeight(h);
    down_->setMaximumHeight(h);
    connect(up_, &QToolButton::clicked, this, [this] { emit stepped(+1); });
    connect(down_, &QToolButton::clicked, this, [this] { emit stepped(-1); });
}

void SpinButton::setRange(int lower, int upper)
{
    // The position is not adjusted here; one outside the new range stays until the next step
    // clamps it.
    lower_ = lower;
    upper_ = upper;
}

void SpinButton::step(int delta)
{
    // std::clamp needs its bounds in order, so min and max allow a reversed range: with 100 to 0,
    // position 98 plus 5 gives 100.
    position_ = std::clamp(position_ + delta, std::min(lower_, upper_), std::max(lower_, upper_));
    emit positionChanged(position_);
}

}  // namespace pl::ui
