/*
 * A line edit that keeps its two colours and copies them into its palette, at construction and on
 * a real change. Setting the same colour again costs no repaint.
 */
#include "parameters/ColoredEdit.h"

#include <utility>

namespace pl::ui {

ColoredEdit::ColoredEdit(QWidget* parent) : QLineEdit(parent)
{
    applyColors();
}

std::uint32_t ColoredEdit::setBackgroundColor(std::uint32_t colorRef)
{
    const std::uint32_t previous = std::exchange(background_, colorRef);
    if (previous != colorRef) applyColors();
    return previous;
}

std::uint32_t ColoredEdit::setTextColor(std::uint32_t colorRef)
{
    const std::uint32_t previous = std::exchange(text_, colorRef);
    if (previous != colorRef) applyColors();
    return previous;
}

void ColoredEdit::applyColors()
{
    QPalette p = palette();
    // Line edits paint their field with Base and their characters with Text.
    p.setColor(QPalette::Base, colorFromRef(background_));
    p.setColor(QPalette::Text, colorFromRef(text_));
    setPalette(p);
    update();
}

}  // namespace pl::ui
