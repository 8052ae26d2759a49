/*
 * Edits a setpoint, sends it to the valve and sees to it that a setpoint once switched on is also
 * switched off. The value and the on flag live in the workspace's OperatingValues, and one
 * request, ReqSerialSetpoint, serves both directions, so the flag is set before the request is
 * made. transmit turns the flag on, switchOff turns it off, and engineNotification moves
 * switchOff_ on from the engine's answers. closeAllowed combines the flag and switchOff_ to decide
 * whether reject may close the window. applyEnabling follows these steps and also runs on a timer,
 * because the engine can turn busy or idle for other reasons.
 */
#include "diagnosis/SerialSetpointDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include "Workspace.h"
#include "diagnosis/DecimalField.h"
#include "diagnosis/DialogTimer.h"
#include "diagnosis/DisplayOnly.h"
#include "session/Notifications.h"
#include "session/Requests.h"
#include "session/ValveSession.h"
#include "text/TextIds.h"
#include "values/ValueRules.h"
#include "widgets/SpinButton.h"

namespace pl::ui {

namespace {

constexpr double kMaxPercent = 100.0;
constexpr int kStepsPerPercent = 2;  // half percent steps

}  // namespace

SerialSetpointDialog::SerialSetpointDialog(UiContext& ui, QWidget* parent)
    : DialogBase(kResourceId, ui, parent)
{
    setObjectName("serialSetpointDialog");
    blocks::OperatingValues& values = context().workspace().operatingValues;
    values.SerialSetpointActive = 0;
    // Kept for reject, which marks the data as modified only when the setpoint at closing differs
    // from this one.
    openedSetpoint_ = values.SerialSetpoint;

    translateTitle(text::id::SerialSetpointTitle);
    auto* label = new QLabel(text(text::id::SerialSetpointLabel), this);
    label->setObjectName("setpointLabel");
    field_ = new DecimalField(0.0, kMaxPercent, kStepsPerPercent, this);
    field_->setObjectName("setpointField");
    field_->edit()->setObjectName("setpoint");
    field_->spin()->setObjectName("setpointSpin");
    field_->setFinish([](float typed) { return values::halfPercentBelow(typed); });
    connect(field_, &DecimalField::edited, this, &SerialSetpointDialog::setpointEdited);

    // The radios only show what the valve was told.
    on_ = new QRadioButton(text(text::id::On), this);
    on_->setObjectName("on");
    off_ = new QRadioButton(text(text::id::Off), this);
    off_->setObjectName("off");
    for (QRadioButton* r : {on_, off_}) {
        // An auto-exclusive radio that is checked cannot be unchecked by setChecked(false), and
        // refresh sets the two one after the other.
        r->setAutoExclusive(false);
        makeDisplayOnly(r);
    }

    // No default button: Enter in the box must not transmit anything.
    const auto button = [this](const char* name, unsigned caption) {
        auto* b = new QPushButton(text(caption), this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        b->setDefault(false);
        return b;
    };
    transmit_ = button("transmit", text::id::SerialSetpointTransmit);
    switchOffButton_ = button("switchOff", text::id::Off);
    close_ = button("close", text::id::Close);
    connect(transmit_, &QPushButton::clicked, this, &SerialSetpointDialog::transmit);
    connect(switchOffButton_, &QPushButton::clicked, this, &SerialSetpointDialog::switchOff);
    connect(close_, &QPushButton::clicked, this, &SerialSetpointDialog::reject);

    auto* hint = new QLabel(text(text::id::SerialSetpointCloseHint), this);
    hint->setObjectName("closeHint");
    note_ = new QLabel(this);
    note_->setObjectName("switchOffNote");
    note_->setWordWrap(true);
    note_->hide();

    auto* grid = new QGridLayout;
    grid->addWidget(label, 0, 0, 1, 2);
    grid->addWidget(field_, 1, 0);
    grid->addWidget(on_, 1, 1);
    grid->addWidget(transmit_, 1, 2);
    grid->addWidget(off_, 2, 1);
    grid->addWidget(switchOffButton_, 2, 2);
    grid->setColumnStretch(0, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(hint, 1);
    bottom->addWidget(close_, 0, Qt::AlignBottom);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(note_);
    layout->addSpacing(8);
    layout->addLayout(bottom);

    enablingTimer_ = startDialogTimer(this, "enablingTimer", kEnablingMs, [this] { applyEnabling(); });
    offRetry_ = new QTimer(this);
    offRetry_->setObjectName("offRetryTimer");
    offRetry_->setSingleShot(true);
    offRetry_->setInterval(kOffRetryMs);
    connect(offRetry_, &QTimer::timeout, this, [this] {
        // The flag is tested again because a transmit, or an error that sent the Off itself, may
        // have cleared it since the timer was started.
        if (offWaiting_) switchOff();
    });

    refresh();
}

// Rebuilds the whole display from the workspace, box included. The constructor and a communication
// failure use it; the other paths update only what they change.
void SerialSetpointDialog::refresh()
{
    const bool active = context().workspace().operatingValues.SerialSetpointActive == 1;
    on_->setChecked(active);
    off_->setChecked(!active);
    field_->setValue(context().workspace().operatingValues.SerialSetpoint);
    showSwitchOffNote();
    applyEnabling();
}

void SerialSetpointDialog::applyEnabling()
{
    const Workspace& ws = context().workspace();
    const bool idle = context().session().idle();
    const bool active = ws.operatingValues.SerialSetpointActive == 1;
    field_->setEnabled(idle);
    transmit_->setEnabled(idle);
    // Off is also offered when the flag is already 0 but the last switch-off failed, so the user
    // can send it again.
    switchOffButton_->setEnabled(idle && (active || switchOff_ == SwitchOff::Unconfirmed));
    close_->setEnabled(closeAllowed());
}

bool SerialSetpointDialog::closeAllowed() const
{
    // Off counts once the valve has confirmed it, or once a failed switch-off is shown with
    // its retry: until then the valve may still be following the serial setpoint.
    if (context().workspace().operatingValues.SerialSetpointActive == 1) return false;
    // Requested and AfterError mean that an Off is still on its way, so they keep the window open
    // even though the flag is already 0.
    return switchOff_ == SwitchOff::None || switchOff_ == SwitchOff::Unconfirmed;
}

void SerialSetpointDialog::setpointEdited(float value)
{
    Workspace& ws = context().workspace();
    // While a transfer runs the engine reads the value; the field is disabled then anyway.
    if (context().session().idle()) ws.operatingValues.SerialSetpoint = value;
}

void SerialSetpointDialog::transmit()
{
    Workspace& ws = context().workspace();
    if (!context().session().idle()) return;
    // Read while the engine is idle and before the request: setpointEdited discards a value that
    // arrives during a transfer.
    field_->readText();
    ws.operatingValues.SerialSetpointActive = 1;
    switchOff_ = SwitchOff::None;
    offWaiting_ = false;  // the last click counts
    context().session().request(session::ReqSerialSetpoint);
    on_->setChecked(true);
    off_->setChecked(false);
    showSwitchOffNote();
    applyEnabling();
}

void SerialSetpointDialog::switchOff()
{
    Workspace& ws = context().workspace();
    const bool active = ws.operatingValues.SerialSetpointActive == 1;
    // Cleared first and set again only if the engine is still busy, so each retry decides afresh
    // and a waiting Off ends here when there is nothing left to switch off.
    offWaiting_ = false;
    if (!(active || switchOff_ == SwitchOff::Unconfirmed)) return;
    if (!context().session().idle()) {
        // The button may still show the last tick's enabling while the engine has taken up
        // another request (a status read for another window). Off is never dropped: it goes
        // out as soon as the engine is free, and until then the window cannot be closed.
        offWaiting_ = true;
        off_->setChecked(true);
        on_->setChecked(false);
        offRetry_->start();
        applyEnabling();
        return;
    }
    field_->readText();
    ws.operatingValues.SerialSetpointActive = 0;
    // A first Off becomes Requested and shows no note. One repeated from Unconfirmed becomes
    // AfterError, so the user sees the switching-off note until the engine reports the outcome.
    switchOff_ = switchOff_ == SwitchOff::None || switchOff_ == SwitchOff::Requested ? SwitchOff::Requested
                                                                                     : SwitchOff::AfterError;
    context().session().request(session::ReqSerialSetpoint);
    off_->setChecked(true);
    on_->setChecked(false);
    showSwitchOffNote();
    applyEnabling();
}

void SerialSetpointDialog::reject()
{
    blocks::OperatingValues& values = context().workspace().operatingValues;
    if (!closeAllowed()) return;
    values.SerialSetpointActive = 0;
    if (values.SerialSetpoint != openedSetpoint_) setModified();
    DialogBase::reject();
}

void SerialSetpointDialog::engineNotification(const session::EngineEvent& event)
{
    const int code = event.code;
    Workspace& ws = context().workspace();
    if (session::isCommunicationFailure(code)) {
        // Remembered before the flag is cleared: the request below has to go out with the flag at
        // 0, yet the choice depends on whether the setpoint was on.
        const bool wasOn = ws.operatingValues.SerialSetpointActive != 0;
        ws.operatingValues.SerialSetpointActive = 0;
        if (switchOff_ != SwitchOff::None) {
            // The failed transfer may have been the switch-off itself, so it counts as not done.
            // This also permits closing, with the red note shown.
            switchOff_ = SwitchOff::Unconfirmed;
        } else if (wasOn) {
            // The valve may still hold the setpoint (the failure may even have been the
            // transmit itself): tell it to let go rather than only showing Off here.
            if (context().session().idle()) {
                context().session().request(session::ReqSerialSetpoint);
                switchOff_ = SwitchOff::AfterError;
                offWaiting_ = false;
            } else {
                // With the engine busy nothing is sent here; Unconfirmed leaves the button usable
                // once it is idle. An Off already waiting keeps its flag, and its retry passes the
                // test in switchOff because of this state.
                switchOff_ = SwitchOff::Unconfirmed;
            }
        }
        refresh();
        return;
    }
    // The same notification follows a transmit, so it confirms an Off only when the flag is 0.
    // Back at None, the applyEnabling below lets the window close.
    if (code == session::NotifySetpointSent && ws.operatingValues.SerialSetpointActive == 0) {
        switchOff_ = SwitchOff::None;
        showSwitchOffNote();
    }
    applyEnabling();
}

void SerialSetpointDialog::showSwitchOffNote()
{
    switch (switchOff_) {
        case SwitchOff::None:
        case SwitchOff::Requested:
            note_->hide();
            break;
        case SwitchOff::AfterError:
            note_->setText(text(text::id::SerialSetpointSwitchingOff));
            // Takes back the red that an earlier Unconfirmed may have left on the same label.
            note_->setStyleSheet(QString());
            note_->show();
            break;
        case SwitchOff::Unconfirmed:
            note_->setText(text(text::id::SerialSetpointNotConfirmed));
            note_->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
            note_->show();
            break;
    }
}

}  // namespace pl::ui
