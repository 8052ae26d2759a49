#pragma once
#include <QColor>
#include <array>

#include "shell/DialogBase.h"

class QLineEdit;
class QPushButton;
class QTimer;

namespace pl::ui {

class ColoredButton;
class DecimalField;

// The valve's built-in test function: Off, a ramp, a step or a sequence of steps with its
// ramp or step time. Writes the choice to the valve and reads back which function the valve
// runs; a read-back that differs from the choice is marked red.
class TestFunctionDialog : public DialogBase {
    Q_OBJECT
public:
    static constexpr int kResourceId = 124;
    static constexpr int kEnablingMs = 5000;
    static constexpr int kModeCount = 4;  // Off, Ramp, Step, Multistep

    explicit TestFunctionDialog(UiContext& ui, QWidget* parent = nullptr);

    static QColor plainColour();
    static QColor differsColour();
    // The colour behind a mode's radio button.
    QColor radioColour(int mode) const;

    void refresh();
    void applyEnabling();
    // Reads the time box (decimal rule within 0..20 s) and the chosen mode into the test
    // function words.
    void collect();
    void writeTestFunction();
    void readTestFunction();

    void reject() override;

protected:
    void engineNotification(const session::EngineEvent& event) override;

private:
    std::array<ColoredButton*, kModeCount> modes_{};
    DecimalField* time_ = nullptr;
    QLineEdit* echo_ = nullptr;
    QPushButton* write_ = nullptr;
    QPushButton* read_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QTimer* enablingTimer_ = nullptr;
};

}  // namespace pl::ui
