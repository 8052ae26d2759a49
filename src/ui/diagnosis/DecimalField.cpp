#include "diagnosis/DecimalField.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLineEdit>
#include <cmath>

#include "diagnosis/SpinArrows.h"
#include "values/EditText.h"

namespace pl::ui {

namespace {

QString shown(float value)
{
    return QString::asprintf("%1.1f", double{value});
}

}  // namespace

DecimalField::DecimalField(double min, double max, double step, QWidget* parent)
    : QWidget(parent), min_(min), max_(max), step_(step)
{
    edit_ = new QLineEdit(this);
    edit_->setObjectName("edit");
    edit_->setAlignment(Qt::AlignRight);
    edit_->setMaximumWidth(QFontMetrics(edit_->font()).horizontalAdvance(QStringLiteral("0000.00")) + 16);
    edit_->installEventFilter(this);
    connect(edit_, &QLineEdit::returnPressed, this, &DecimalField::readText);
    setFocusProxy(edit_);

    spin_ = new SpinArrows(this);
    spin_->setObjectName("spin");
    spin_->setRange(static_cast<int>(std::lround(min / step)), static_cast<int>(std::lround(max / step)));
    spin_->setFixedHeight(edit_->sizeHint().height());
    connect(spin_, &SpinArrows::stepped, this, &DecimalField::stepped);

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
    // A hair above the value, so a tenth stored as 0.6999... still counts as 7 steps.
    spin_->setPosition(static_cast<int>(std::trunc(double{value} / step_ + 1e-4)));
}

float DecimalField::readText()
{
    float value = values::decimalFromEditText(edit_->text().toStdString(), min_, max_);
    if (finish_) value = finish_(value);
    setValue(value);
    edit_->setCursorPosition(static_cast<int>(edit_->text().size()));
    emit edited(value);
    return value;
}

void DecimalField::stepped(int position)
{
    const auto value = static_cast<float>(position * step_);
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
