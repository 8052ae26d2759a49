/*
 * Keeps a text box and a spin button in step on one decimal value. Typed text goes through
 * readText() and setValue(), which moves the arrows along; a click goes through stepped(), which
 * starts from the arrows' position and rewrites the text. Both paths emit edited(), while
 * setValue() called from outside does not.
 */
#include "diagnosis/DecimalField.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLineEdit>

#include "widgets/SpinButton.h"

namespace pl::ui {

namespace {

QString shown(float value)
{
    return QString::asprintf("%1.1f", double{value});
}

}  // namespace

DecimalField::DecimalField(double min, double max, int stepsPerUnit, QWidget* parent)
    : QWidget(parent), min_(min), max_(max), scale_{stepsPerUnit}
{
    edit_ = new QLineEdit(this);
    edit_->setObjectName("edit");
    edit_->setAlignment(Qt::AlignRight);
    edit_->setMaximumWidth(QFontMetrics(edit_->font()).horizontalAdvance(QStringLiteral("0000.00")) + 16);
    edit_->installEventFilter(this);
    connect(edit_, &QLineEdit::returnPressed, this, &DecimalField::readText);
    setFocusProxy(edit_);

    spin_ = new SpinButton(this);
    spin_->setObjectName("spin");
    spin_->setRange(scale_.position(static_cast<float>(min)), scale_.position(static_cast<float>(max)));
    spin_->setFixedHeight(edit_->sizeHint().height());
    connect(spin_, &SpinButton::stepped, this, &DecimalField::stepped);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(edit_);
    row->addWidget(spin_);
    row->addStretch(1);
}

void DecimalField::setValue(float value)
{
    edit_->setText(shown(value));
    spin_->setPosition(scale_.position(value));
}

float DecimalField::readText()
{
    float value = values::decimalEditRule(edit_->text().toStdString(), min_, max_);
    // The finishing step runs after the limits, so it has to keep its result within min and max
    // itself. Enter followed by leaving the box runs this twice, and edited() is emitted each
    // time, even for an unchanged value.
    if (finish_) value = finish_(value);
    setValue(value);
    edit_->setCursorPosition(static_cast<int>(edit_->text().size()));
    emit edited(value);
    return value;
}

void DecimalField::stepped(int change)
{
    const int position = values::stepPosition(spin_->position(), change, spin_->lower(), spin_->upper());
    spin_->setPosition(position);
    // The value comes from the step alone, without finish_, so a typed value lying between two
    // steps moves onto the grid with the first click.
    const float value = scale_.floatValue(position);
    edit_->setText(shown(value));
    edit_->setFocus(Qt::OtherFocusReason);
    edit_->setCursorPosition(static_cast<int>(edit_->text().size()));
    emit edited(value);
}

bool DecimalField::eventFilter(QObject* watched, QEvent* event)
{
    // A box disabled while the engine works loses the focus too; it holds nothing new then.
    if (watched == edit_ && event->type() == QEvent::FocusOut && edit_->isEnabled()) readText();
    return QWidget::eventFilter(watched, event);
}

}  // namespace pl::ui
