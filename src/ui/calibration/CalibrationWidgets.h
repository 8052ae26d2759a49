#pragma once
#include <QColor>

class QButtonGroup;
class QLineEdit;
class QRadioButton;
class QWidget;

namespace pl::ui::calibration_widgets {

// A target or value is out of step with the valve, as the parameter pages mark a change.
inline const QColor kDiffersColour(255, 0, 0);

// A right-aligned number box of six digits' width.
QLineEdit* makeEdit(QWidget* parent, const char* name, int maxLength = 0);
// The same, read-only, for a value the valve reports.
QLineEdit* makeEcho(QWidget* parent, const char* name);

// Checks the button with the id, or none.
void checkOnly(QButtonGroup* group, int id);
void setTextColour(QWidget* w, const QColor& colour);
void markDifference(QRadioButton* button, bool differs, const QString& tip);

}  // namespace pl::ui::calibration_widgets
