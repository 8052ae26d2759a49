#pragma once
#include <QWidget>
#include <functional>

#include "values/ValueRules.h"

class QLineEdit;

namespace pl::ui {

class SpinButton;

// An edit box for a decimal value with its spin arrows: what is typed is read by the decimal
// rule (cut, clamped, never refused) when the box loses the focus or Enter is pressed, then
// passed through the field's own finishing step and shown as "%1.1f"; each arrow click moves
// the value by one step within the range. Either way the field reports the new value.
class DecimalField : public QWidget {
    Q_OBJECT
public:
    // stepsPerUnit: spin steps in one unit of the value (2 for half steps, 10 for tenths).
    DecimalField(double min, double max, int stepsPerUnit, QWidget* parent = nullptr);

    // Applied after the decimal rule, e.g. a cut to a coarser grid.
    void setFinish(std::function<float(float)> finish) { finish_ = std::move(finish); }

    // Shows the value and puts the arrows at its step.
    void setValue(float value);
    // Reads the box by the rule, shows the result and returns it (also reported).
    float readText();

    QLineEdit* edit() const { return edit_; }
    SpinButton* spin() const { return spin_; }

signals:
    void edited(float value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void stepped(int change);

    double min_;
    double max_;
    values::SpinScale scale_;
    std::function<float(float)> finish_;
    QLineEdit* edit_ = nullptr;
    SpinButton* spin_ = nullptr;
};

}  // namespace pl::ui
