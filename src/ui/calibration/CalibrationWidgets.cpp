/*
 * Creates and styles the small controls shared by the calibration panels: number boxes, echo
 * boxes, radio selection and the red marks for differences.
 */
#include "calibration/CalibrationWidgets.h"

#include <QButtonGroup>
#include <QLineEdit>
#include <QRadioButton>
#include <QVariant>

namespace pl::ui::calibration_widgets {

QLineEdit* makeEdit(QWidget* parent, const char* name, int maxLength)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    // With 0, the default, Qt's own length limit stays in force.
    if (maxLength > 0) edit->setMaxLength(maxLength);
    edit->setAlignment(Qt::AlignRight);
    edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 12);
    return edit;
}

QLineEdit* makeEcho(QWidget* parent, const char* name)
{
    QLineEdit* edit = makeEdit(parent, name);
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    // Read-only fields look like disabled ones, so targets and the valve's answers stand apart.
    QPalette p = edit->palette();
    p.setColor(QPalette::Base, p.color(QPalette::Window));
    edit->setPalette(p);
    return edit;
}

// An id that no button has, such as -1, leaves the whole group unchecked.
void checkOnly(QButtonGroup* group, int id)
{
    // An exclusive group only lets go of its last checked button while it is not exclusive.
    group->setExclusive(false);
    for (QAbstractButton* b : group->buttons()) b->setChecked(group->id(b) == id);
    group->setExclusive(true);
}

void setTextColour(QWidget* w, const QColor& colour)
{
    QPalette p = w->palette();
    // Three roles are set because labels, buttons and edit boxes each draw their text with a
    // different one.
    p.setColor(QPalette::WindowText, colour);
    p.setColor(QPalette::ButtonText, colour);
    p.setColor(QPalette::Text, colour);
    w->setPalette(p);
}

void markDifference(QRadioButton* button, bool differs, const QString& tip)
{
    // The last state is kept as a property of the button, so repeated calls do not reset the
    // palette. A new button has no such property, which reads as false.
    if (button->property("differs").toBool() == differs) return;
    button->setProperty("differs", differs);
    if (differs) {
        QPalette p = button->palette();
        p.setColor(button->backgroundRole(), kDiffersColour);
        button->setPalette(p);
    } else {
        // An empty palette drops the override, and the button inherits its colours again.
        button->setPalette(QPalette());
    }
    // The coloured background shows only while the button fills it.
    button->setAutoFillBackground(differs);
    button->setToolTip(differs ? tip : QString());
}

}  // namespace pl::ui::calibration_widgets
