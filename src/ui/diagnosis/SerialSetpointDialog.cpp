#include "diagnosis/SerialSetpointDialog.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "Workspace.h"
#include "diagnosis/DisplayOnly.h"
#include "diagnosis/SpinArrows.h"
#include "engine/EngineListener.h"
#include "values/EditText.h"
#include "values/ValueRules.h"

namespace pl::ui {

namespace {

enum : unsigned {
    kOn = 35,
    kOff = 36,
    kTitle = 166,
    kLabel = 167,
    kTransmit = 168,
    kCloseHint = 170,
    kClose = 334,
    kSwitchingOff = 422,
    kNotConfirmed = 423,
};

constexpr double kMaxPercent = 100.0;
constexpr int kSpinPositions = 200;  // half percent steps

QString shown(float value)
{
    return QString::asprintf("%1.1f", double{value});
}

}  // namespace

SerialSetpointDialog::SerialSetpointDialog(UiContext& ui, QWidget* parent)
    : DialogBase(kResourceId, ui, parent)
{
    setObjectName("serialSetpointDialog");
    blocks::OperatingValues& values = context().workspace().operatingValues;
    values.SerialSetpointActive = 0;
    Modified = 0;
    openedSetpoint_ = values.SerialSetpoint;

    translateTitle(kTitle);
    auto* label = new QLabel(text(kLabel), this);
    label->setObjectName("setpointLabel");
    edit_ = new QLineEdit(this);
    edit_->setObjectName("setpoint");
    edit_->setAlignment(Qt::AlignRight);
    edit_->setMaximumWidth(QFontMetrics(edit_->font()).horizontalAdvance(QStringLiteral("0000.00")) + 16);
    edit_->installEventFilter(this);
    spin_ = new SpinArrows(this);
    spin_->setObjectName("setpointSpin");
    spin_->setRange(0, kSpinPositions);
    spin_->setFixedHeight(edit_->sizeHint().height());
    connect(spin_, &SpinArrows::stepped, this, &SerialSetpointDialog::stepSpin);

    // The radios only show what the valve was told.
    on_ = new QRadioButton(text(kOn), this);
    on_->setObjectName("on");
    off_ = new QRadioButton(text(kOff), this);
    off_->setObjectName("off");
    for (QRadioButton* r : {on_, off_}) {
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
    transmit_ = button("transmit", kTransmit);
    switchOffButton_ = button("switchOff", kOff);
    close_ = button("close", kClose);
    connect(transmit_, &QPushButton::clicked, this, &SerialSetpointDialog::transmit);
    connect(switchOffButton_, &QPushButton::clicked, this, &SerialSetpointDialog::switchOff);
    connect(close_, &QPushButton::clicked, this, &SerialSetpointDialog::reject);
    connect(edit_, &QLineEdit::returnPressed, this, &SerialSetpointDialog::readSetpoint);

    auto* hint = new QLabel(text(kCloseHint), this);
    hint->setObjectName("closeHint");
    note_ = new QLabel(this);
    note_->setObjectName("switchOffNote");
    note_->setWordWrap(true);
    note_->hide();

    auto* valueRow = new QHBoxLayout;
    valueRow->setSpacing(0);
    valueRow->addWidget(edit_);
    valueRow->addWidget(spin_);
    valueRow->addStretch(1);
    auto* grid = new QGridLayout;
    grid->addWidget(label, 0, 0, 1, 2);
    grid->addLayout(valueRow, 1, 0);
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

    enablingTimer_ = new QTimer(this);
    enablingTimer_->setObjectName("enablingTimer");
    enablingTimer_->setInterval(kEnablingMs);
    connect(enablingTimer_, &QTimer::timeout, this, &SerialSetpointDialog::applyEnabling);
    enablingTimer_->start();

    refresh();
}

void SerialSetpointDialog::showSetpoint()
{
    const float value = context().workspace().operatingValues.SerialSetpoint;
    edit_->setText(shown(value));
    spin_->setPosition(static_cast<int>(std::trunc(double{value} * 2.0)));
}

void SerialSetpointDialog::refresh()
{
    const bool active = context().workspace().operatingValues.SerialSetpointActive == 1;
    on_->setChecked(active);
    off_->setChecked(!active);
    showSetpoint();
    showSwitchOffNote();
    applyEnabling();
}

void SerialSetpointDialog::applyEnabling()
{
    const Workspace& ws = context().workspace();
    const bool idle = ws.control.idle();
    const bool active = ws.operatingValues.SerialSetpointActive == 1;
    spin_->setEnabled(idle);
    edit_->setEnabled(idle);
    transmit_->setEnabled(idle);
    switchOffButton_->setEnabled(idle && (active || switchOff_ == SwitchOff::Unconfirmed));
    close_->setEnabled(!active);
}

void SerialSetpointDialog::readSetpoint()
{
    Workspace& ws = context().workspace();
    // While a transfer runs the engine reads the value: the box is disabled then anyway.
    if (!ws.control.idle()) return;
    const float typed = values::decimalFromEditText(edit_->text().toStdString(), 0.0, kMaxPercent);
    ws.operatingValues.SerialSetpoint = values::halfPercentBelow(typed);
    showSetpoint();
    edit_->setCursorPosition(static_cast<int>(edit_->text().size()));
}

void SerialSetpointDialog::stepSpin(int position)
{
    Workspace& ws = context().workspace();
    if (!ws.control.idle()) return;
    ws.operatingValues.SerialSetpoint = static_cast<float>(position * 0.5);
    edit_->setText(shown(ws.operatingValues.SerialSetpoint));
    edit_->setFocus(Qt::OtherFocusReason);
    edit_->setCursorPosition(static_cast<int>(edit_->text().size()));
}

void SerialSetpointDialog::transmit()
{
    Workspace& ws = context().workspace();
    if (!ws.control.idle()) return;
    readSetpoint();
    ws.operatingValues.SerialSetpointActive = 1;
    switchOff_ = SwitchOff::None;
    ws.control.request(engine::ReqSerialSetpoint);
    on_->setChecked(true);
    off_->setChecked(false);
    showSwitchOffNote();
    applyEnabling();
}

void SerialSetpointDialog::switchOff()
{
    Workspace& ws = context().workspace();
    const bool active = ws.operatingValues.SerialSetpointActive == 1;
    if (!ws.control.idle() || !(active || switchOff_ == SwitchOff::Unconfirmed)) return;
    readSetpoint();
    ws.operatingValues.SerialSetpointActive = 0;
    switchOff_ = switchOff_ == SwitchOff::None || switchOff_ == SwitchOff::Requested ? SwitchOff::Requested
                                                                                     : SwitchOff::AfterError;
    ws.control.request(engine::ReqSerialSetpoint);
    off_->setChecked(true);
    on_->setChecked(false);
    showSwitchOffNote();
    applyEnabling();
}

void SerialSetpointDialog::reject()
{
    blocks::OperatingValues& values = context().workspace().operatingValues;
    if (values.SerialSetpointActive == 1) return;
    values.SerialSetpointActive = 0;
    if (values.SerialSetpoint != openedSetpoint_) Modified = 1;
    DialogBase::reject();
}

void SerialSetpointDialog::engineNotification(int code, std::intptr_t)
{
    Workspace& ws = context().workspace();
    if (engine::isCommunicationFailure(code)) {
        const bool wasOn = ws.operatingValues.SerialSetpointActive != 0;
        ws.operatingValues.SerialSetpointActive = 0;
        if (switchOff_ != SwitchOff::None) {
            switchOff_ = SwitchOff::Unconfirmed;
        } else if (wasOn) {
            // The valve may still hold the setpoint (the failure may even have been the
            // transmit itself): tell it to let go rather than only showing Off here.
            if (ws.control.idle()) {
                ws.control.request(engine::ReqSerialSetpoint);
                switchOff_ = SwitchOff::AfterError;
            } else {
                switchOff_ = SwitchOff::Unconfirmed;
            }
        }
        refresh();
        return;
    }
    if (code == engine::NotifySetpointSent && ws.operatingValues.SerialSetpointActive == 0) {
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
            note_->setText(text(kSwitchingOff));
            note_->setStyleSheet(QString());
            note_->show();
            break;
        case SwitchOff::Unconfirmed:
            note_->setText(text(kNotConfirmed));
            note_->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
            note_->show();
            break;
    }
}

bool SerialSetpointDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edit_ && event->type() == QEvent::FocusOut && edit_->isEnabled()) readSetpoint();
    return DialogBase::eventFilter(watched, event);
}

}  // namespace pl::ui
