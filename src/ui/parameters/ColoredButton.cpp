/*
 * A radio button that carries its two colours itself and writes them into its palette when one
 * changes. The setters return the old colour, so a caller can put it back later.
 */
#include "parameters/ColoredButton.h"

#include <utility>

namespace pl::ui {

ColoredButton::ColoredButton(const QString& text, QWidget* parent) : QRadioButton(text, parent)
{
    // Without this, Qt would not fill the widget's background from the palette before painting.
    setAutoFillBackground(true);
    applyColors();
}

std::uint32_t ColoredButton::setBackgroundColor(std::uint32_t colorRef)
{
    const std::uint32_t previous = std::exchange(background_, colorRef);
    if (previous != colorRef) applyColors();
    return previous;
}

std::uint32_t ColoredButton::setTextColor(std::uint32_t colorRef)
{
    const std::uint32_t previous = std::exchange(text_, colorRef);
    if (previous != colorRef) applyColors();
    return previous;
}

void ColoredButton::applyColors()
{
    QPalette p = palette();
    // Buttons fill their background with the Button role, other styles use Window.
    p.setColor(QPalette::Window, colorFromRef(background_));
    // Starting from the current palette keeps its other roles.
    p.setColor(QPalette::Button, colorFromRef(background_));
    p.setColor(QPalette::WindowText, colorFromRef(text_));
    setPalette(p);
    update();
}

}  // namespace pl::ui
