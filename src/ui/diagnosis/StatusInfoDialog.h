#pragma once
#include <array>

#include "diagnosis/LedLamp.h"
#include "shell/DialogBase.h"

class QGroupBox;
class QRadioButton;
class QTimer;

namespace pl::ui {

// The valve's live status: eight two-state conditions and the three front-panel LEDs. While
// it is open and the engine idle it asks for a status update every 2 s; the LEDs are redrawn
// every second so that blinking ones blink. After a communication error it asks no more.
class StatusInfoDialog : public DialogBase {
    Q_OBJECT
public:
    static constexpr int kResourceId = 119;
    static constexpr int kStatusRequestMs = 2000;
    static constexpr int kBlinkMs = 1000;
    static constexpr int kConditionCount = 8;

    explicit StatusInfoDialog(UiContext& ui, QWidget* parent = nullptr);

    // Unchecks every radio button, then checks one per condition when the status is valid.
    void refreshButtons();
    // Every LED by its state word and the blink phase; grey while the status is not valid.
    void drawLeds();

    // The 2 s tick: a status request when the engine is idle and no error was seen.
    void statusTick();
    // The 1 s tick: the blink phase turns over, buttons and LEDs are redrawn.
    void blinkTick();

    bool blinkPhase() const { return blinkPhase_; }
    bool communicationError() const { return communicationError_; }
    QString clipboardText() const;

protected:
    void engineNotification(const session::EngineEvent& event) override;

private:
    struct Condition {
        QGroupBox* group;
        std::array<QRadioButton*, 2> buttons;  // value 1, value 2
    };
    std::array<Condition, kConditionCount> conditions_{};
    std::array<LedLamp*, 3> leds_{};  // red, green, yellow
    std::array<QString, 3> ledNames_;
    QString ledGroupTitle_;
    QTimer* statusTimer_ = nullptr;
    QTimer* blinkTimer_ = nullptr;
    bool blinkPhase_ = false;
    bool communicationError_ = false;
};

}  // namespace pl::ui
