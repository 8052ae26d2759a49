// The Scope Setup dialog: clamps, spins, enabling rules, Master/Slave names and Cancel.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "FrameFixture.h"
#include "UiTestContext.h"
#include "Workspace.h"
#include "frame/Commands.h"
#include "scope/ScopeSetupDialog.h"
#include "scope/ScopeView.h"
#include "widgets/SpinButton.h"

namespace pl::ui::test {
namespace {

// Drives the setup dialog through its child widgets and checks the places where a value can sit:
// the widgets, the dialog's working copy and the scope setup block of the workspace. A test writes
// the block, opens a dialog that loads it, finds widgets by object name, changes them and ends
// with accept or reject; accept writes to the block, a confirmed reject leaves it as it was. Block
// settings therefore come before open(), and the answer to a question box is queued before
// reject(). The last fixture runs the dialog through the main window's command to see its effect
// on recording and zoom.
class ScopeSetupDialogTest : public ::testing::Test {
protected:
    ScopeSetupDialogTest()
    {
        blocks::resetToDefaults(ws().scopeSetup);
        // Structure 6 makes the Master/Slave choice available, which the tests that click Slave
        // rely on; with 2 the dialog falls back to Master.
        ws().parameterSet.CONTROLLER_STRUCTURE = 6;
    }

    Workspace& ws() { return *ui.workspace; }
    engine::Device& dev() { return *ui.device; }

    // Uses show() and not exec(), so the call returns at once and the test can work on the open
    // dialog. Each call builds a new dialog from what the block holds at that moment.
    std::unique_ptr<ScopeSetupDialog> open()
    {
        auto dialog = std::make_unique<ScopeSetupDialog>(ui.context);
        dialog->show();
        return dialog;
    }

    template <class T>
    static T* child(const ScopeSetupDialog& d, const char* name)
    {
        // findChild matches type and object name together, so a wrong T gives null just as a
        // misspelt name does. EXPECT is used because an ASSERT macro cannot stand in a function
        // that returns a value.
        T* w = d.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // Types into an edit and moves the focus on, as leaving the field does.
    static void typeAndLeave(ScopeSetupDialog& d, const char* name, const QString& text)
    {
        auto* edit = child<QLineEdit>(d, name);
        edit->setFocus();
        edit->setText(text);
        // Sent by hand because a real focus change depends on the window being active. sendEvent
        // delivers before it returns, so the caller can check the result on its next line, and it
        // takes no ownership, so the event may live on the stack.
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(edit, &out);
    }

    static QStringList items(const QComboBox* box)
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
        return out;
    }

    UiTestContext ui;
};

TEST_F(ScopeSetupDialogTest, AcquisitionTimeIsClampedWhenTheDialogOpens)
{
    struct Case {
        int stored, shown;
    };
    // The range is 4 to 20 s: 2 is raised to 4, 30 is lowered to 20 and 12 is kept. The block
    // itself is corrected on opening, before any accept.
    for (const Case& c : {Case{2, 4}, Case{30, 20}, Case{12, 12}}) {
        ws().scopeSetup.AcquisitionTime = c.stored;
        auto d = open();
        EXPECT_EQ(ws().scopeSetup.AcquisitionTime, c.shown) << c.stored;
        EXPECT_EQ(child<QLineEdit>(*d, "acquisitionTime")->text(), QString::number(c.shown));
        EXPECT_EQ(child<SpinButton>(*d, "acquisitionTimeSpin")->position(), c.shown);
    }
}

TEST_F(ScopeSetupDialogTest, EditsAreCutClampedAndMoveTheirSpin)
{
    struct Case {
        const char* edit;
        const char* typed;
        const char* shown;
        int spin;
    };
    // Text is cut at the first character that cannot continue the number, then clamped: "1a2"
    // becomes 1 and is raised to 4, "2,5" becomes 2.0. The spin counts steps, not units: 0.5 per
    // step for setpoints, so 12.3 / 0.5 = 24.6 gives 24, and 0.1 for the ramp time, so 20.0 gives
    // 200.
    const Case cases[] = {
        {"triggerValue", "-150", "-100", -100},
        {"triggerValue", "4-2", "4", 4},
        {"triggerValue", "", "0", 0},
        {"acquisitionTime", "55", "20", 20},
        {"acquisitionTime", "1a2", "4", 4},
        {"setpointBegin", "-3", "0.0", 0},  // no minus sign in a range from 0
        {"setpointBegin", "12.345", "12.3", 24},
        {"setpointEnd", "2,5", "2.0", 4},
        {"rampTime", "25", "20.0", 200},
    };
    // Ramp mode enables the setpoint and ramp edits. The trigger value is disabled in it, but its
    // cases still work because the FocusOut goes straight to the edit.
    ws().scopeSetup.AcquisitionMode = blocks::ScopeSetup::RampMode;
    ws().scopeSetup.TriggerChannel = 1;
    for (const Case& c : cases) {
        // A new dialog for each case, so the text and spin left by one case cannot make the next
        // one pass.
        auto d = open();
        typeAndLeave(*d, c.edit, QString::fromLatin1(c.typed));
        EXPECT_EQ(child<QLineEdit>(*d, c.edit)->text(), c.shown) << c.edit << " " << c.typed;
        // A spin carries the object name of its edit with "Spin" appended.
        EXPECT_EQ(child<SpinButton>(*d, (std::string(c.edit) + "Spin").c_str())->position(), c.spin)
            << c.typed;
    }
    auto d = open();
    typeAndLeave(*d, "triggerValue", "-150");
    // The clamped value, not the typed one, reaches the working copy, and it does so on leaving
    // the field, without an accept.
    EXPECT_EQ(d->copy().TriggerValue, -100);
}

TEST_F(ScopeSetupDialogTest, SpinStepsStopAtTheirEnds)
{
    struct Case {
        const char* edit;
        float start;
        int delta;
        const char* shown;
    };
    // One step is 0.5 for a setpoint (10.0 to 10.5) and 0.1 for the ramp time (5.0 to 5.1). At
    // 100.0 and 0.0 a further step outwards leaves the value where it is.
    const Case cases[] = {
        {"setpointBegin", 10.0f, 1, "10.5"},
        {"setpointBegin", 100.0f, 1, "100.0"},
        {"setpointBegin", 0.0f, -1, "0.0"},
        {"rampTime", 5.0f, 1, "5.1"},
    };
    ws().scopeSetup.AcquisitionMode = blocks::ScopeSetup::RampMode;
    for (const Case& c : cases) {
        // The start value goes into both fields to keep the table simple; the check below looks at
        // the one named by the case.
        ws().scopeSetup.SetpointBegin = c.start;
        ws().scopeSetup.RampTime = c.start;
        auto d = open();
        child<SpinButton>(*d, (std::string(c.edit) + "Spin").c_str())->step(c.delta);
        EXPECT_EQ(child<QLineEdit>(*d, c.edit)->text(), c.shown) << c.edit << " " << c.start;
    }
    auto d = open();
    child<SpinButton>(*d, "acquisitionTimeSpin")->step(1);
    // The default of 8 s plus one step of 1 s.
    EXPECT_EQ(d->copy().AcquisitionTime, 9);
    // Stepping a spin moves the focus to its edit. The dialog's own focusWidget() is asked, which
    // does not need the window to be active as QApplication::focusWidget() does.
    EXPECT_EQ(d->focusWidget(), child<QLineEdit>(*d, "acquisitionTime"));
}

TEST_F(ScopeSetupDialogTest, EnablingFollowsModeAndTriggerChannel)
{
    struct Case {
        std::int32_t mode;
        int triggerChannel;
        bool time, setpoints, ramp, channel, value, slopes, rate;
    };
    // Trigger channel 0 needs neither a value nor a slope, an analog channel such as 2 needs both,
    // and a binary one such as 6 has a slope but no value to compare with. Step and ramp modes
    // ignore the stored channel 2 and disable the whole trigger group.
    const Case cases[] = {
        {blocks::ScopeSetup::TriggerMode, 0, true, false, false, true, false, false, true},
        {blocks::ScopeSetup::TriggerMode, 2, true, false, false, true, true, true, true},
        {blocks::ScopeSetup::TriggerMode, 6, true, false, false, true, false, true,
         true},  // Binary Channel 2
        {blocks::ScopeSetup::StepMode, 2, true, true, false, false, false, false, false},
        {blocks::ScopeSetup::RampMode, 2, true, true, true, false, false, false, false},
    };
    for (const Case& c : cases) {
        ws().scopeSetup.AcquisitionMode = c.mode;
        ws().scopeSetup.TriggerChannel = c.triggerChannel;
        auto d = open();
        const std::string what = std::to_string(c.mode) + "/" + std::to_string(c.triggerChannel);
        EXPECT_EQ(child<QLineEdit>(*d, "acquisitionTime")->isEnabled(), c.time) << what;
        EXPECT_EQ(child<QLineEdit>(*d, "setpointBegin")->isEnabled(), c.setpoints) << what;
        EXPECT_EQ(child<SpinButton>(*d, "setpointEndSpin")->isEnabled(), c.setpoints) << what;
        EXPECT_EQ(child<QLineEdit>(*d, "rampTime")->isEnabled(), c.ramp) << what;
        EXPECT_EQ(child<QComboBox>(*d, "triggerChannel")->isEnabled(), c.channel) << what;
        EXPECT_EQ(child<QLineEdit>(*d, "triggerValue")->isEnabled(), c.value) << what;
        EXPECT_EQ(child<SpinButton>(*d, "triggerValueSpin")->isEnabled(), c.value) << what;
        EXPECT_EQ(child<QRadioButton>(*d, "slopeRising")->isEnabled(), c.slopes) << what;
        EXPECT_EQ(child<QRadioButton>(*d, "slopeFalling")->isEnabled(), c.slopes) << what;
        EXPECT_EQ(child<QComboBox>(*d, "sampleRate")->isEnabled(), c.rate) << what;
        // Binary channels 1 and 4 stay disabled in each of these modes, while channel 2 remains
        // selectable.
        EXPECT_FALSE(child<QComboBox>(*d, "binaryChannel1")->isEnabled());
        EXPECT_FALSE(child<QComboBox>(*d, "binaryChannel4")->isEnabled());
        EXPECT_TRUE(child<QComboBox>(*d, "binaryChannel2")->isEnabled());
    }

    // Choosing a mode or a trigger channel re-applies the rules at once.
    ws().scopeSetup.AcquisitionMode = blocks::ScopeSetup::StepMode;
    // No event loop runs between a click and its check, so the dialog's periodic timer cannot be
    // what updates the widgets here.
    auto d = open();
    child<QRadioButton>(*d, "modeTrigger")->click();
    EXPECT_TRUE(child<QComboBox>(*d, "triggerChannel")->isEnabled());
    child<QComboBox>(*d, "triggerChannel")->setCurrentIndex(1);
    EXPECT_TRUE(child<QLineEdit>(*d, "triggerValue")->isEnabled());
}

TEST_F(ScopeSetupDialogTest, PendingRequestDisablesEveryInputUntilTheNextTick)
{
    // A pending request has to exist before the dialog opens, since the rules are applied on
    // opening.
    dev().control.request(engine::ReqReadStatus);
    auto d = open();
    for (const char* name : {"analogChannel1", "analogChannel4", "binaryChannel2", "binaryChannel3",
                             "triggerChannel", "sampleRate"}) {
        EXPECT_FALSE(child<QComboBox>(*d, name)->isEnabled()) << name;
    }
    for (const char* name : {"acquisitionTime", "setpointBegin", "rampTime", "triggerValue"}) {
        EXPECT_FALSE(child<QLineEdit>(*d, name)->isEnabled()) << name;
    }
    for (const char* name : {"modeStep", "modeRamp", "modeTrigger", "slopeRising"}) {
        EXPECT_FALSE(child<QRadioButton>(*d, name)->isEnabled()) << name;
    }

    // Withdrawing the request does not tell the dialog; it finds out when its timer fires.
    dev().control.cancel();
    auto* timer = child<QTimer>(*d, "enablingTimer");
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 5000);
    // Invoking the signal by name runs the connected slot directly in this thread, so the test
    // need not wait for the interval.
    QMetaObject::invokeMethod(timer, "timeout");  // the 5 s tick
    EXPECT_TRUE(child<QComboBox>(*d, "analogChannel1")->isEnabled());
    EXPECT_TRUE(child<QRadioButton>(*d, "modeStep")->isEnabled());
    EXPECT_TRUE(child<QLineEdit>(*d, "acquisitionTime")->isEnabled());
}

TEST_F(ScopeSetupDialogTest, MasterAndSlave)
{
    // Without cascaded control the choice is Master, whatever the block held.
    ws().parameterSet.CONTROLLER_STRUCTURE = 2;
    // A leftover Slave setting that the present structure does not allow. The dialog shows Master,
    // and accept brings the block back to 0.
    ws().scopeSetup.MasterSlave = 1;
    {
        auto d = open();
        EXPECT_TRUE(child<QRadioButton>(*d, "master")->isChecked());
        EXPECT_FALSE(child<QRadioButton>(*d, "master")->isEnabled());
        EXPECT_FALSE(child<QRadioButton>(*d, "slave")->isEnabled());
        d->accept();
        EXPECT_EQ(ws().scopeSetup.MasterSlave, 0);
    }

    // With it, Slave renames the controller's signals.
    ws().parameterSet.CONTROLLER_STRUCTURE = 6;
    {
        auto d = open();
        child<QRadioButton>(*d, "slave")->click();
        d->accept();
        EXPECT_EQ(ws().scopeSetup.MasterSlave, 1);
    }
    // The previous dialog stored Slave in the block, so this one builds its lists with the (S)
    // names from the start.
    auto d = open();
    EXPECT_EQ(items(child<QComboBox>(*d, "analogChannel4")),
              (QStringList{"P-Value(S)", "I-Value", "D-Value(S)", "Forward Control(S)", "none"}));
    EXPECT_EQ(items(child<QComboBox>(*d, "analogChannel1")), (QStringList{"Setpoint(S)", "Analog Input 2"}));
    EXPECT_EQ(items(child<QComboBox>(*d, "analogChannel2")),
              (QStringList{"Internal Sensor", "Analog Input 2", "PWM Out", "PWM Out2"}));
}

TEST_F(ScopeSetupDialogTest, CancelAsksOnlyAfterAChange)
{
    {
        auto d = open();
        d->reject();
        EXPECT_TRUE(ui.messages.shown.empty());
        EXPECT_EQ(d->result(), QDialog::Rejected);
    }
    // A copy, not a reference, so that a write to the block by the dialog would show up in the
    // comparison at the end.
    const blocks::ScopeSetup before = ws().scopeSetup;
    auto d = open();
    typeAndLeave(*d, "acquisitionTime", "12");
    child<QRadioButton>(*d, "slave")->click();
    // The answer must be queued first, because reject() asks and reads it before it returns.
    ui.messages.answers.push_back(MessageAnswer::No);
    d->reject();
    ASSERT_EQ(ui.messages.shown.size(), 1u);
    EXPECT_EQ(ui.messages.shown[0].caption, "Scope Setup");
    EXPECT_EQ(ui.messages.shown[0].text, "Data's are changed. Do you really want to cancel?");
    EXPECT_EQ(ui.messages.shown[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(ui.messages.shown[0].icon, MessageIcon::Question);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(child<QLineEdit>(*d, "acquisitionTime")->text(), "12");

    ui.messages.answers.push_back(MessageAnswer::Yes);
    d->reject();
    EXPECT_FALSE(d->isVisible());
    // The time was edited to 12 and Slave was clicked; after Yes neither may have reached the
    // block.
    EXPECT_EQ(ws().scopeSetup.AcquisitionTime, before.AcquisitionTime);
    EXPECT_EQ(ws().scopeSetup.MasterSlave, 0);
    // The names follow the block, not the abandoned choice.
    EXPECT_EQ(ws().scopeSignalNames.textNumber(blocks::ScopeSignalNames::List::AnalogChannel1, 0), 154);
}

TEST_F(ScopeSetupDialogTest, OkCopiesBackAndReportsAChange)
{
    {
        // Opening and accepting without a change must not count as a modification, or each look at
        // the dialog would discard the recording.
        auto d = open();
        d->accept();
        EXPECT_FALSE(d->modified());
    }
    auto d = open();
    child<QRadioButton>(*d, "modeStep")->click();
    // The index in the list is stored directly as the signal number, as the checks on 1 and 7
    // below show.
    child<QComboBox>(*d, "analogChannel3")->setCurrentIndex(1);
    child<QComboBox>(*d, "binaryChannel2")->setCurrentIndex(7);
    typeAndLeave(*d, "setpointEnd", "75.5");
    d->accept();
    EXPECT_TRUE(d->modified());
    const blocks::ScopeSetup& s = ws().scopeSetup;
    EXPECT_EQ(s.AcquisitionMode, blocks::ScopeSetup::StepMode);
    EXPECT_EQ(s.AnalogChannel3Signal, 1);
    EXPECT_EQ(s.BinaryChannel2Signal, 7);
    EXPECT_FLOAT_EQ(s.SetpointEnd, 75.5f);
    // Channels 1 and 4 cannot be chosen in the dialog, so accept has to leave their fixed signals
    // alone.
    EXPECT_EQ(s.BinaryChannel1Signal, 0);
    EXPECT_EQ(s.BinaryChannel4Signal, 4);
}

TEST_F(ScopeSetupDialogTest, EchoesShowTheValveOrDashes)
{
    // Each group of echoes has its own valid flag. The flag for the setpoints is left unset, so
    // 10.5 is present in the block and still shown as dashes, while time and channels are
    // readable.
    blocks::ScopeSetup& s = ws().scopeSetup;
    s.AcquisitionTimeEcho = 8;
    s.AcquisitionTimeEchoValid = 1;
    s.SetpointBeginEcho = 10.5f;
    s.AnalogChannel4Echo = 2;
    s.ChannelEchoValid = 1;
    auto d = open();
    EXPECT_EQ(child<QLineEdit>(*d, "acquisitionTimeEcho")->text(), "8");
    EXPECT_EQ(child<QLineEdit>(*d, "setpointBeginEcho")->text(), " -- ");
    // Echo 2 is an index into the channel's signal list: P-Value, I-Value, D-Value.
    EXPECT_EQ(child<QLineEdit>(*d, "analogChannel4Echo")->text(), "D-Value");
    EXPECT_EQ(child<QLineEdit>(*d, "analogChannel1Echo")->text(), "Setpoint");
}

// The Setup command: a changed set-up empties the recording, zooms back and marks the project.
class ScopeSetupCommandTest : public FrameFixture {};

TEST_F(ScopeSetupCommandTest, ChangedSetupClearsTheRecording)
{
    build();
    ScopeView* view = frame->scopeView();
    ws().scopeSetup.AcquisitionMode = blocks::ScopeSetup::StepMode;
    view->resetView();
    blocks::Sample s;
    // A non-zero marker at index 10: it reads back as 0 once the store has been emptied.
    s.analog[0] = 33.0f;
    ws().sampleStore.store(10, s);
    view->zoomTo({500, 300, 600, 400});
    ASSERT_GT(view->state().windowStart, 0.0f);

    struct Step {
        bool change;
        bool cleared;
    };
    // The order matters: the unchanged accept comes first and must leave marker and zoom in place,
    // so that the second pass still has something to clear.
    for (const Step& step : {Step{false, false}, Step{true, true}}) {
        // command() blocks in the modal dialog, so the lambda is scheduled beforehand and runs
        // inside the dialog's own event loop. Capturing by reference holds because command()
        // returns only after the dialog has closed.
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<ScopeSetupDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            if (step.change) d->findChild<QRadioButton*>("modeTrigger")->click();
            d->accept();
        });
        // Reset for each pass, so the flag tells what this one command did.
        ws().projectModified = false;
        EXPECT_TRUE(frame->command(CmdScopeSetup));
        EXPECT_EQ(ws().sampleStore.analog(0, 10) == 0.0f, step.cleared);
        EXPECT_EQ(ws().projectModified, step.change);
        EXPECT_EQ(view->state().windowStart == 0.0f, step.cleared);
    }
    EXPECT_FLOAT_EQ(view->state().samplePeriod, 0.004f);
    EXPECT_TRUE(frame->windowTitle().endsWith(" *]"));
}

}  // namespace
}  // namespace pl::ui::test
