#pragma once
#include "shell/DialogBase.h"

class QLabel;
class QPushButton;
class QRadioButton;
class QTimer;

namespace pl::ui {

class DecimalField;

// Drives the valve from here: a setpoint in half percent steps is transmitted over the serial
// line and replaces the valve's own until it is switched off again. The window cannot be
// closed while the setpoint is on, so the valve is never left following a value nobody sees.
class SerialSetpointDialog : public DialogBase {
    Q_OBJECT
public:
    static constexpr int kResourceId = 111;
    // The enabling is re-applied on every notification; this tick only guards against a
    // request word that changed without one.
    static constexpr int kEnablingMs = 1000;
    // How often an Off that found the engine busy looks again whether it can go out.
    static constexpr int kOffRetryMs = 20;

    explicit SerialSetpointDialog(UiContext& ui, QWidget* parent = nullptr);

    // Where switching the setpoint off stands. After a communication error while it was on
    // the window sends the switch-off by itself; a switch-off that fails is not taken as done.
    enum class SwitchOff {
        None,         // nothing in flight
        Requested,    // the user's Off is on its way
        AfterError,   // sent by the window after a communication error
        Unconfirmed,  // a switch-off failed: the valve may still follow the setpoint
    };
    SwitchOff switchOffAfterError() const { return switchOff_; }
    // Off was clicked while the engine was busy with another request: it goes out once the
    // engine is free.
    bool offWaiting() const { return offWaiting_; }

    void refresh();
    void applyEnabling();
    void transmit();
    void switchOff();

    // Close, Escape and the window's close button: only once the valve has confirmed Off, or
    // after a failed switch-off has been shown.
    void reject() override;
    bool closeAllowed() const;

protected:
    void engineNotification(const session::EngineEvent& event) override;

private:
    // The box within 0..100 %, cut to the half percent below, or a spin step.
    void setpointEdited(float value);
    void showSwitchOffNote();

    float openedSetpoint_ = 0.0f;
    SwitchOff switchOff_ = SwitchOff::None;
    bool offWaiting_ = false;
    DecimalField* field_ = nullptr;
    QRadioButton* on_ = nullptr;
    QRadioButton* off_ = nullptr;
    QPushButton* transmit_ = nullptr;
    QPushButton* switchOffButton_ = nullptr;
    QPushButton* close_ = nullptr;
    QLabel* note_ = nullptr;
    QTimer* enablingTimer_ = nullptr;
    QTimer* offRetry_ = nullptr;
};

}  // namespace pl::ui
