#include "parameters/ColoredEdit.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>

namespace pl::ui {

ColoredEdit::ColoredEdit(QWidget* parent) : QLineEdit(parent)
{
    applyColors();
}

std::uint32_t ColoredEdit::setBackgroundColor(std::uint32_t colorRef)
{
    const std::uint32_t previous = background_;
    if (colorRef != background_) {
        background_ = colorRef;
        applyColors();
    }
    return previous;
}

std::uint32_t ColoredEdit::setTextColor(std::uint32_t colorRef)
{
    const std::uint32_t previous = text_;
    if (colorRef != text_) {
        text_ = colorRef;
        applyColors();
    }
    return previous;
}

void ColoredEdit::setItemText(int controlId, const QString& text)
{
    QWidget* window = this->window();
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->property("controlId").toInt() != controlId) continue;
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            edit->setText(text);
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            label->setText(text);
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            button->setText(text);
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            group->setTitle(text);
        }
        return;
    }
}

void ColoredEdit::applyColors()
{
    QPalette p = palette();
    p.setColor(QPalette::Base, colorFromRef(background_));
    p.setColor(QPalette::Text, colorFromRef(text_));
    setPalette(p);
    update();
}

}  // namespace pl::ui
