/*
 * Lets the user choose a test function mode and a time, write them to the valve and read back what
 * it holds. The session keeps mode, time and the last echo, so they outlast the dialog: time edits
 * go there at once, the mode only when collect runs. writeTestFunction and readTestFunction
 * collect first and then place a request; the answer arrives in engineNotification, and refresh
 * rebuilds the display from the session. A mode read back that differs from the one chosen is
 * marked red. A timer and each notification re-apply the enabling, which depends on the engine
 * being idle.
 */
#include "diagnosis/TestFunctionDialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "Workspace.h"
#include "diagnosis/DecimalField.h"
#include "diagnosis/DialogTimer.h"
#include "parameters/ColoredButton.h"
#include "session/Notifications.h"
#include "session/Requests.h"
#include "session/ValveSession.h"
#include "text/TextIds.h"
#include "widgets/SpinButton.h"

namespace pl::ui {

namespace {

// The index is the mode number: 0 Off, 1 Ramp, 2 Step, 3 Multistep. Both tables and modes_ have to
// keep the same order.
constexpr unsigned kModeTexts[TestFunctionDialog::kModeCount] = {
    text::id::Off, text::id::TestFunctionRamp, text::id::TestFunctionStep, text::id::TestFunctionMultistep};
constexpr const char* kModeNames[TestFunctionDialog::kModeCount] = {"modeOff", "modeRamp", "modeStep",
                                                                    "modeMultistep"};
constexpr double kMaxSeconds = 20.0;
constexpr int kStepsPerSecond = 10;  // tenths
constexpr float kDefaultSeconds = 1.0f;

// Keeps a mode from the session usable as an array index: -1 or 4 becomes 0, which is Off.
int validMode(int mode)
{
    return mode >= 0 && mode < TestFunctionDialog::kModeCount ? mode : 0;
}

}  // namespace

QColor TestFunctionDialog::plainColour()
{
    return colorFromRef(kColorGrey);
}

QColor TestFunctionDialog::differsColour()
{
    return colorFromRef(kColorRed);
}

TestFunctionDialog::TestFunctionDialog(UiContext& ui, QWidget* parent) : DialogBase(kResourceId, ui, parent)
{
    setObjectName("testFunctionDialog");
    translateTitle(text::id::TestFunctionTitle);

    auto* group = new QGroupBox(text(text::id::TestFunctionTitle), this);
    group->setObjectName("testFunctionGroup");
    auto* groupLayout = new QVBoxLayout(group);
    for (int m = 0; m < kModeCount; ++m) {
        modes_[m] = new ColoredButton(text(kModeTexts[m]), group);
        modes_[m]->setObjectName(kModeNames[m]);
        groupLayout->addWidget(modes_[m]);
    }

    auto* timeLabel = new QLabel(text(text::id::TestFunctionTimeLabel), this);
    timeLabel->setObjectName("timeLabel");
    time_ = new DecimalField(0.0, kMaxSeconds, kStepsPerSecond, this);
    time_->setObjectName("testTimeField");
    time_->edit()->setObjectName("testTime");
    time_->spin()->setObjectName("testTimeSpin");
    connect(time_, &DecimalField::edited, this,
            [this](float value) { context().session().setTestFunctionValue(value); });

    echo_ = new QLineEdit(this);
    echo_->setObjectName("modeEcho");
    echo_->setReadOnly(true);
    echo_->setFocusPolicy(Qt::ClickFocus);
    echo_->setAlignment(Qt::AlignCenter);

    const auto button = [this](const char* name, unsigned caption) {
        auto* b = new QPushButton(text(caption), this);
        b->setObjectName(name);
        // Enter in the time box must not write to the valve.
        b->setAutoDefault(false);
        return b;
    };
    write_ = button("write", text::id::Write);
    read_ = button("read", text::id::Read);
    cancel_ = button("cancel", text::id::Cancel);
    connect(write_, &QPushButton::clicked, this, &TestFunctionDialog::writeTestFunction);
    connect(read_, &QPushButton::clicked, this, &TestFunctionDialog::readTestFunction);
    connect(cancel_, &QPushButton::clicked, this, &TestFunctionDialog::reject);

    auto* right = new QVBoxLayout;
    right->addWidget(timeLabel);
    right->addWidget(time_);
    right->addStretch(1);
    auto* transfer = new QGridLayout;
    transfer->addWidget(write_, 0, 0);
    transfer->addWidget(read_, 1, 0);
    transfer->addWidget(echo_, 1, 1);
    right->addLayout(transfer);

    auto* top = new QHBoxLayout;
    top->addWidget(group);
    top->addSpacing(12);
    top->addLayout(right);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(bottom);

    enablingTimer_ = startDialogTimer(this, "enablingTimer", kEnablingMs, [this] { applyEnabling(); });

    session::ValveSession& session = context().session();
    // A time of 0 counts as not set and becomes 1 s. This comes before refresh, which shows the
    // session's value.
    if (session.testFunctionValue() == 0.0f) session.setTestFunctionValue(kDefaultSeconds);
    refresh();
    applyEnabling();
}

QColor TestFunctionDialog::radioColour(int mode) const
{
    return colorFromRef(modes_[validMode(mode)]->backgroundColor());
}

void TestFunctionDialog::refresh()
{
    const session::ValveSession& session = context().session();
    time_->setValue(session.testFunctionValue());
    const int sent = session.testFunctionMode();
    const int mode = validMode(sent);
    for (int m = 0; m < kModeCount; ++m) {
        modes_[m]->setChecked(m == mode);
        // Grey first, so that red from an earlier echo does not remain.
        modes_[m]->setBackgroundColor(kColorGrey);
    }
    if (const session::TestFunctionEcho got = session.testFunctionEcho(); got.valid) {
        const int echo = validMode(got.mode);
        echo_->setText(text(kModeTexts[echo]));
        // With mode 2 sent and 1 read back, Step stays checked, Ramp turns red and the echo box
        // names Ramp.
        if (echo != sent) modes_[echo]->setBackgroundColor(kColorRed);
    } else {
        echo_->setText(text(text::id::NoValue));
    }
}

// Mode, time and both transfers are locked while the engine is busy; Cancel is left out and stays
// available.
void TestFunctionDialog::applyEnabling()
{
    const bool idle = context().session().idle();
    time_->setEnabled(idle);
    write_->setEnabled(idle);
    read_->setEnabled(idle);
    for (ColoredButton* r : modes_) r->setEnabled(idle);
}

// Brings the session up to date with the screen. With no mode checked it stores 0, which is Off.
void TestFunctionDialog::collect()
{
    time_->readText();
    int mode = 0;
    for (int m = 0; m < kModeCount; ++m) {
        if (modes_[m]->isChecked()) mode = m;
    }
    context().session().setTestFunctionMode(mode);
}

void TestFunctionDialog::writeTestFunction()
{
    // Collected before the request so that the session holds the time and mode on screen when the
    // engine takes it up.
    collect();
    session::ValveSession& control = context().session();
    if (control.idle()) control.request(session::ReqWriteTestFunction);
    applyEnabling();
}

void TestFunctionDialog::readTestFunction()
{
    // Needed for a read too: refresh sets the modes from the session after the answer, and a
    // choice not stored there would jump back.
    collect();
    session::ValveSession& control = context().session();
    if (control.idle()) control.request(session::ReqReadTestFunction);
    applyEnabling();
}

void TestFunctionDialog::reject()
{
    // What is shown stays in effect for the next opening.
    collect();
    DialogBase::reject();
}

void TestFunctionDialog::engineNotification(const session::EngineEvent& event)
{
    const int code = event.code;
    // Other notifications leave the fields alone; a refresh then would undo a mode chosen but not
    // yet collected.
    if (code == session::NotifyTestFunctionRead || code == session::NotifyTestFunctionWritten) refresh();
    applyEnabling();
}

}  // namespace pl::ui
