/*
 * Polls the valve for its status and shows the answer as radio buttons, lamps and clipboard text.
 * statusTick only sends the request; the values arrive in the workspace's StatusInfo, and
 * engineNotification then has buttons and lamps redrawn from it. blinkTick turns the phase over
 * and redraws as well, so the dialog needs no copy of the values. StatusValid governs what is
 * drawn: while it is 0 the buttons are unchecked and the lamps grey. Two tables tie the widgets to
 * their StatusInfo members, so building, drawing and copying run over the same indices.
 */
#include "diagnosis/StatusInfoDialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include "Workspace.h"
#include "diagnosis/ClipboardText.h"
#include "diagnosis/DialogTimer.h"
#include "diagnosis/DisplayOnly.h"
#include "session/Notifications.h"
#include "session/Requests.h"
#include "session/ValveSession.h"
#include "text/TextIds.h"

namespace pl::ui {

namespace {

// One row ties a condition's widgets to the status member that drives them. The pointer to member
// lets refreshButtons read all eight in one loop.
struct ConditionText {
    const char* name;
    unsigned title;
    unsigned one;  // caption of the button value 1 checks
    unsigned two;  // ... and value 2
    std::atomic<std::int32_t> blocks::StatusInfo::*field;
};

// In the order of the status answer byte, bit 7 first.
const ConditionText kConditions[StatusInfoDialog::kConditionCount] = {
    {"overvoltage", text::id::StatusInfoOvervoltage, text::id::No, text::id::Yes,
     &blocks::StatusInfo::Overvoltage},
    {"undervoltage", text::id::StatusInfoUndervoltage, text::id::No, text::id::Yes,
     &blocks::StatusInfo::Undervoltage},
    {"overtemperature", text::id::Overtemperature, text::id::No, text::id::Yes,
     &blocks::StatusInfo::Overtemperature},
    {"digitalOut", text::id::StatusInfoDigitalOut, text::id::High, text::id::Low,
     &blocks::StatusInfo::DigitalOut},
    {"jumper", text::id::StatusInfoJumper, text::id::On, text::id::Off, &blocks::StatusInfo::Jumper},
    {"keyLock", text::id::StatusInfoKeyLock, text::id::Disabled, text::id::Enabled,
     &blocks::StatusInfo::KeyLock},
    {"manualSetpoint", text::id::StatusInfoManualSetpoint, text::id::Disabled, text::id::Enabled,
     &blocks::StatusInfo::ManualSetpoint},
    {"reserve", text::id::StatusInfoReserve, text::id::Disabled, text::id::Enabled,
     &blocks::StatusInfo::Reserve},
};

// The row order is also the index order of leds_ and ledNames_, and the order of the columns on
// screen.
struct LedText {
    const char* name;
    unsigned caption;
    LedLamp::Colour colour;
    std::atomic<std::int32_t> blocks::StatusInfo::*field;
};

const LedText kLeds[3] = {
    {"ledRed", text::id::Red, LedLamp::Colour::Red, &blocks::StatusInfo::RedLed},
    {"ledGreen", text::id::Green, LedLamp::Colour::Green, &blocks::StatusInfo::GreenLed},
    {"ledYellow", text::id::Yellow, LedLamp::Colour::Yellow, &blocks::StatusInfo::YellowLed},
};

}  // namespace

StatusInfoDialog::StatusInfoDialog(UiContext& ui, QWidget* parent) : DialogBase(kResourceId, ui, parent)
{
    setObjectName("statusInfoDialog");
    // Nothing from an earlier look at the valve is shown as if it were now.
    context().workspace().statusInfo.clear();
    translateTitle(text::id::StatusInfoTitle);

    auto* conditionGrid = new QGridLayout;
    for (int i = 0; i < kConditionCount; ++i) {
        const ConditionText& c = kConditions[i];
        auto* group = new QGroupBox(text(c.title), this);
        group->setObjectName(QString::fromLatin1(c.name) + QStringLiteral("Group"));
        auto* row = new QHBoxLayout(group);
        Condition& condition = conditions_[i];
        condition.group = group;
        const unsigned captions[2] = {c.one, c.two};
        for (int k = 0; k < 2; ++k) {
            auto* button = new QRadioButton(text(captions[k]), group);
            button->setObjectName(QString::fromLatin1(c.name) + QString::number(k + 1));
            // They only show the valve's state; unchecking all must be possible.
            button->setAutoExclusive(false);
            makeDisplayOnly(button);
            row->addWidget(button);
            condition.buttons[k] = button;
        }
        // Two per row, filled in table order: keyLock, index 5, lands in row 2, column 1, both
        // counted from 0.
        conditionGrid->addWidget(group, i / 2, i % 2);
    }

    ledGroupTitle_ = text(text::id::StatusInfoLed);
    auto* ledGroup = new QGroupBox(ledGroupTitle_, this);
    ledGroup->setObjectName("ledGroup");
    auto* ledGrid = new QGridLayout(ledGroup);
    for (int i = 0; i < 3; ++i) {
        // The translated names are kept because clipboardText uses them again as labels.
        ledNames_[i] = text(kLeds[i].caption);
        auto* caption = new QLabel(ledNames_[i], ledGroup);
        caption->setAlignment(Qt::AlignHCenter);
        leds_[i] = new LedLamp(kLeds[i].colour, ledGroup);
        leds_[i]->setObjectName(kLeds[i].name);
        ledGrid->addWidget(caption, 0, i, Qt::AlignHCenter);
        ledGrid->addWidget(leds_[i], 1, i, Qt::AlignHCenter);
    }

    auto* copy = new QPushButton(text(text::id::CopyToClipboard), this);
    copy->setObjectName("copyToClipboard");
    connect(copy, &QPushButton::clicked, this, [this] { ClipboardText::copyText(clipboardText()); });
    auto* ok = new QPushButton(text(text::id::OK), this);
    ok->setObjectName("ok");
    ok->setDefault(true);
    ok->setFocus();
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(copy);
    buttons->addStretch(1);
    buttons->addWidget(ok);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(conditionGrid);
    layout->addWidget(ledGroup);
    layout->addLayout(buttons);

    // Started once the widgets exist, because blinkTick draws into them. This dialog's first
    // request goes out one full interval after construction, not at once.
    statusTimer_ = startDialogTimer(this, "statusTimer", kStatusRequestMs, [this] { statusTick(); });
    blinkTimer_ = startDialogTimer(this, "blinkTimer", kBlinkMs, [this] { blinkTick(); });

    refreshButtons();
    drawLeds();
}

void StatusInfoDialog::refreshButtons()
{
    const blocks::StatusInfo& info = context().workspace().statusInfo;
    const bool valid = info.StatusValid.load() != 0;
    for (int i = 0; i < kConditionCount; ++i) {
        // 0 matches neither button, so an invalid status unchecks both. A valid 2 for digitalOut
        // unchecks High and checks Low; a value other than 1 or 2 leaves the pair empty.
        const int value = valid ? (info.*kConditions[i].field).load() : 0;
        for (int k = 0; k < 2; ++k) conditions_[i].buttons[k]->setChecked(value == k + 1);
    }
}

void StatusInfoDialog::drawLeds()
{
    const blocks::StatusInfo& info = context().workspace().statusInfo;
    const bool valid = info.StatusValid.load() != 0;
    for (int i = 0; i < 3; ++i) {
        // A state word is read only while the status is valid. The blink phase matters only for a
        // word of 3; the other lamps get the same picture again and are not repainted.
        leds_[i]->setPicture(
            valid ? LedLamp::pictureFor(kLeds[i].colour, (info.*kLeds[i].field).load(), blinkPhase_)
                  : LedLamp::Picture::Grey);
    }
}

void StatusInfoDialog::statusTick()
{
    if (!isVisible()) return;
    session::ValveSession& control = context().session();
    // This class sets communicationError_ but never clears it, so after one failure polling stays
    // off for the life of the dialog. A busy engine just skips this tick; the next one tries
    // again.
    if (control.idle() && !communicationError_) control.request(session::ReqReadStatus);
}

void StatusInfoDialog::blinkTick()
{
    if (!isVisible()) return;
    blinkPhase_ = !blinkPhase_;
    // Redrawn along with the lamps, so a change of StatusValid or of a value shows at the next
    // tick even without a notification.
    refreshButtons();
    drawLeds();
}

QString StatusInfoDialog::clipboardText() const
{
    ClipboardText out(windowTitle());
    // Conditions are copied from the buttons as they stand on screen; with neither checked the
    // line says NoValue.
    for (const Condition& c : conditions_) {
        QString value = text(text::id::NoValue);
        for (const QRadioButton* b : c.buttons) {
            if (b->isChecked()) value = b->text();
        }
        out.add(c.group->title(), value);
    }
    const blocks::StatusInfo& info = context().workspace().statusInfo;
    const bool valid = info.StatusValid.load() != 0;
    for (int i = 0; i < 3; ++i) {
        // The state word, not the picture: a blinking LED is caught in either phase.
        QString value = text(text::id::NoValue);
        if (valid) {
            switch ((info.*kLeds[i].field).load()) {
                case 1:
                    value = text(text::id::On);
                    break;
                case 3:
                    value = text(text::id::StatusInfoBlinking);
                    break;
                // States 0 and 2 both read Off here, although they are drawn as different dark
                // pictures.
                default:
                    value = text(text::id::Off);
                    break;
            }
        }
        out.add(ledGroupTitle_ + QStringLiteral(" ") + ledNames_[i], value);
    }
    return out.text();
}

void StatusInfoDialog::engineNotification(const session::EngineEvent& event)
{
    const int code = event.code;
    if (session::isCommunicationFailure(code)) {
        // The redraw below follows StatusValid, not this flag: the lamps turn grey only if the
        // status is no longer marked valid.
        communicationError_ = true;
    } else if (code != session::NotifyStatusRead) {
        return;
    }
    refreshButtons();
    drawLeds();
}

}  // namespace pl::ui
