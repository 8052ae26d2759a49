/*
 * Disables a button and copies the Active colour of each palette role over its Disabled one, so
 * text and fills keep their enabled colours.
 */
#include "diagnosis/DisplayOnly.h"

#include <QAbstractButton>
#include <QPalette>

namespace pl::ui {

void makeDisplayOnly(QAbstractButton* button)
{
    button->setEnabled(false);
    QPalette palette = button->palette();
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        const auto r = static_cast<QPalette::ColorRole>(role);
        palette.setColor(QPalette::Disabled, r, palette.color(QPalette::Active, r));
    }
    button->setPalette(palette);
}

}  // namespace pl::ui
