#pragma once
#include <array>

#include "blocks/ScopeSetup.h"
#include "shell/DialogBase.h"

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QTimer;

namespace pl::ui {

class SpinButton;

// Everything chosen before a recording: mode, time, setpoints, ramp, trigger, sample rate,
// the signal of each scope channel and Master or Slave. Works on a private copy of the
// ScopeSetup block and copies it back on OK; Cancel after a change asks first. Nothing typed
// is refused: edits are clamped and lists limited to their entries.
class ScopeSetupDialog : public DialogBase {
    Q_OBJECT
public:
    static constexpr int kResourceId = 112;
    static constexpr int kEnablingMs = 5000;

    explicit ScopeSetupDialog(UiContext& ui, QWidget* owner = nullptr);

    // The private copy as the controls have filled it so far.
    const blocks::ScopeSetup& copy() const { return copy_; }

    // The enabling rules: by the request word, the controller structure, the mode and the
    // trigger channel. The dialog's timer re-applies them every 5 s.
    void applyEnabling();

    // Reads every control into the private copy, clamped, and rebuilds the channel names
    // for Master or Slave.
    void collect();

public slots:
    void accept() override;
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct SpinEdit {
        QLineEdit* edit = nullptr;
        SpinButton* spin = nullptr;
    };

    QString caption(unsigned n) const;
    SpinEdit makeSpinEdit(const char* name, int maxLength, int lower, int upper);
    QComboBox* makeCombo(const char* name);
    QLineEdit* makeEcho(const char* name);
    void fillControls();
    void showEchoes();
    void readTriggerValue();
    void readAcquisitionTime();
    void readSetpoint(QLineEdit* edit, SpinEdit& pair, float& field);
    void readRampTime();
    void readMode();
    bool copyDiffers() const;

    blocks::ScopeSetup copy_{};
    std::array<QComboBox*, 4> analog_{};
    std::array<QComboBox*, 4> binary_{};
    std::array<QLineEdit*, 4> analogEcho_{};
    QComboBox* triggerChannel_ = nullptr;
    QComboBox* sampleRate_ = nullptr;
    QRadioButton* rising_ = nullptr;
    QRadioButton* falling_ = nullptr;
    QRadioButton* master_ = nullptr;
    QRadioButton* slave_ = nullptr;
    QRadioButton* stepMode_ = nullptr;
    QRadioButton* rampMode_ = nullptr;
    QRadioButton* triggerMode_ = nullptr;
    SpinEdit triggerValue_;
    SpinEdit acquisitionTime_;
    SpinEdit setpointBegin_;
    SpinEdit setpointEnd_;
    SpinEdit rampTime_;
    QLineEdit* acquisitionTimeEcho_ = nullptr;
    QLineEdit* setpointBeginEcho_ = nullptr;
    QLineEdit* setpointEndEcho_ = nullptr;
    QTimer* enablingTimer_ = nullptr;
};

}  // namespace pl::ui
