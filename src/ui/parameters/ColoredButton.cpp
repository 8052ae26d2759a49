#include "parameters/ColoredButton.h"

namespace pl::ui {

ColoredButton::ColoredButton(const QString& text, QWidget* parent) : QRadioButton(text, parent)
{
    setAutoFillBackground(true);
    applyColors();
}

std::uint32_t ColoredButton::setBackgroundColor(std::uint32_t colorRef)
{
    const std::uint32_t previous = background_;
    if (colorRef != background_) {
        background_ = colorRef;
        applyColors();
    }
    return previous;
}

std::uint32_t ColoredButton::setTextColor(std::uint32_t colorRef)
{
    const std::uint32_t previous = text_;
    if (colorRef != text_) {
        text_ = colorRef;
        applyColors();
    }
    return previous;
}

void ColoredButton::applyColors()
{
    QPalette p = palette();
    // Buttons fill their background with the Button role, other styles use Window.
    p.setColor(QPalette::Window, colorFromRef(background_));
    p.setColor(QPalette::Button, colorFromRef(background_));
    p.setColor(QPalette::WindowText, colorFromRef(text_));
    setPalette(p);
    update();
}

}  // namespace pl::ui
