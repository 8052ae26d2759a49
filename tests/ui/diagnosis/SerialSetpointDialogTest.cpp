/*
 * Tests the serial setpoint dialog at two levels. SerialSetpointDialogTest plays the engine by
 * hand: a click leaves a request in the device's control, and sent() or failed() removes it and
 * delivers the matching notification. SerialSetpointWithEngine opens the dialog from the main
 * frame's command and lets the engine answer, once in test mode and once on a port that cannot be
 * opened. Notifications go through the router's slot, so the tests that need them register their
 * dialog first and clear the slot before that local dialog is destroyed.
 */
#include <gtest/gtest.h>

#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include "DiagnosisTestSupport.h"
#include "UiTestContext.h"
#include "diagnosis/SerialSetpointDialog.h"
#include "engine/EngineListener.h"
#include "widgets/SpinButton.h"

namespace pl::ui {
namespace {

using SwitchOff = SerialSetpointDialog::SwitchOff;

// The controls of one dialog, found by name.
struct Controls {
    // The pointers are looked up once and belong to the dialog, so a Controls object must not be
    // used after its dialog is gone. A name that is not found leaves a null pointer.
    explicit Controls(SerialSetpointDialog& d)
        : edit(d.findChild<QLineEdit*>("setpoint")),
          spin(d.findChild<SpinButton*>("setpointSpin")),
          on(d.findChild<QRadioButton*>("on")),
          off(d.findChild<QRadioButton*>("off")),
          transmit(d.findChild<QPushButton*>("transmit")),
          switchOff(d.findChild<QPushButton*>("switchOff")),
          close(d.findChild<QPushButton*>("close")),
          note(d.findChild<QLabel*>("switchOffNote"))
    {
    }
    // Types into the box and leaves it, as the user would by clicking elsewhere.
    void type(const QString& text)
    {
        // Key clicks insert at the cursor, so the old text has to go first.
        edit->clear();
        QTest::keyClicks(edit, text);
        // The focus event is sent straight to the box because several tests never show the dialog,
        // and a hidden box has no focus to lose.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(edit, &out);
    }

    QLineEdit* edit;
    SpinButton* spin;
    QRadioButton* on;
    QRadioButton* off;
    QPushButton* transmit;
    QPushButton* switchOff;
    QPushButton* close;
    QLabel* note;
};

class SerialSetpointDialogTest : public ::testing::Test {
protected:
    Workspace& ws() { return *ctx.workspace; }
    engine::Device& dev() { return *ctx.device; }
    blocks::OperatingValues& values() { return ctx.workspace->operatingValues; }
    // The engine finished the exchange it was asked for.
    void sent()
    {
        // Withdraws before delivering, so the dialog finds the request gone when it handles the
        // notification. Only this request is removed; another one that is pending stays.
        dev().control.withdraw(engine::ReqSerialSetpoint);
        test::deliver(router, engine::NotifySetpointSent);
    }
    // The engine gave up: it drops every request and reports the failure.
    void failed(int code = engine::NotifyNoAnswer)
    {
        // The cancel must come before the delivery: the dialog may answer the failure with a
        // switch-off request of its own, and a later cancel would wipe that out.
        dev().control.cancel();
        test::deliver(router, code);
    }

    // The router is built from the context, so the context has to be declared first.
    test::UiTestContext ctx;
    NotificationRouter router{ctx.context, nullptr};
};

TEST_F(SerialSetpointDialogTest, TypedValuesAreCutToTheHalfPercentBelow)
{
    SerialSetpointDialog dialog(ctx.context);
    Controls c(dialog);
    ASSERT_NE(c.edit, nullptr);
    // The position counts half percents, cut downwards and held within 0 to 200: 33.7 is 67.4
    // halves, so 67, shown as 33.5. Input past either end lands on the limit, "12,5" counts as 12,
    // and text without a number gives 0.
    const struct {
        const char* typed;
        const char* shown;
        int position;
    } cases[] = {
        {"33.3", "33.0", 66}, {"33.7", "33.5", 67}, {"150", "100.0", 200}, {"99.99", "99.5", 199},
        {"0.5", "0.5", 1},    {"-5", "0.0", 0},     {"12,5", "12.0", 24},  {"abc", "0.0", 0},
    };
    for (const auto& tc : cases) {
        c.type(tc.typed);
        EXPECT_EQ(c.edit->text(), tc.shown) << tc.typed;
        EXPECT_EQ(c.spin->position(), tc.position) << tc.typed;
        EXPECT_FLOAT_EQ(values().SerialSetpoint, tc.position * 0.5f) << tc.typed;
    }
    // Enter reads the box too, and transmits nothing.
    c.edit->setText("41.2");
    // Return in a QDialog can also press a default button, so the idle control is what shows that
    // the key did no more than read the box.
    QTest::keyClick(c.edit, Qt::Key_Return);
    EXPECT_EQ(c.edit->text(), "41.0");
    EXPECT_TRUE(dev().control.idle());
}

TEST_F(SerialSetpointDialogTest, SpinStepsHalfPercentsWithinTheRange)
{
    // Set before the dialog is built, which takes its starting position from here: 99.5 is 199
    // half percents.
    values().SerialSetpoint = 99.5f;
    SerialSetpointDialog dialog(ctx.context);
    Controls c(dialog);
    EXPECT_EQ(c.spin->lower(), 0);
    EXPECT_EQ(c.spin->upper(), 200);
    EXPECT_EQ(c.spin->position(), 199);
    EXPECT_EQ(c.edit->text(), "99.5");
    c.spin->upButton()->click();
    EXPECT_EQ(c.edit->text(), "100.0");
    // A further step at the upper limit stays at 200 and does not wrap round to 0.
    c.spin->upButton()->click();
    EXPECT_EQ(c.edit->text(), "100.0");
    EXPECT_EQ(c.spin->position(), 200);
    c.spin->downButton()->click();
    EXPECT_EQ(c.edit->text(), "99.5");
    EXPECT_FLOAT_EQ(values().SerialSetpoint, 99.5f);
    // Four is the end of "99.5": the cursor stands behind the last character after a step.
    EXPECT_EQ(c.edit->cursorPosition(), 4);
}

TEST_F(SerialSetpointDialogTest, CloseOnlyWhileOffAndTheEngineDecidesWhatIsEnabled)
{
    values().SerialSetpoint = 10.0f;
    values().SerialSetpointActive = 1;  // left over from a file: the window starts off
    SerialSetpointDialog dialog(ctx.context);
    router.setSlot(DialogSlotId::SerialSetpoint, &dialog);
    dialog.show();
    Controls c(dialog);
    EXPECT_EQ(values().SerialSetpointActive, 0);
    EXPECT_TRUE(c.off->isChecked());
    EXPECT_FALSE(c.on->isChecked());
    EXPECT_TRUE(c.close->isEnabled());
    EXPECT_FALSE(c.switchOff->isEnabled());
    EXPECT_EQ(dialog.findChild<QLabel*>("closeHint")->text(),
              "Close only allowed\n if 'Serial Setpoint' is DISABLED (OFF) ");

    // setText() does not emit editingFinished, so the 37.5 found in the values below shows that
    // Transmit reads the box itself.
    c.edit->setText("37.5");
    c.transmit->click();
    EXPECT_EQ(values().SerialSetpointActive, 1);
    EXPECT_FLOAT_EQ(values().SerialSetpoint, 37.5f);
    // Compares the whole request word, so an additional request would fail the test too.
    EXPECT_EQ(dev().control.requests(), engine::ReqSerialSetpoint);
    EXPECT_TRUE(c.on->isChecked());
    EXPECT_FALSE(c.off->isChecked());
    // While the engine works everything waits, and Close stays off while the setpoint is on.
    for (QWidget* w :
         {static_cast<QWidget*>(c.edit), static_cast<QWidget*>(c.spin), static_cast<QWidget*>(c.transmit),
          static_cast<QWidget*>(c.switchOff), static_cast<QWidget*>(c.close)}) {
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    }

    sent();
    EXPECT_TRUE(c.switchOff->isEnabled());
    EXPECT_TRUE(c.transmit->isEnabled());
    EXPECT_FALSE(c.close->isEnabled());
    // Escape and the window's close button are refused as well.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    dialog.close();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(values().SerialSetpointActive, 1);

    c.switchOff->click();
    // The flag drops at the click, before the valve has answered. It tells what was asked for, not
    // what was confirmed, so Close cannot depend on the flag alone.
    EXPECT_EQ(values().SerialSetpointActive, 0);
    EXPECT_EQ(dev().control.requests(), engine::ReqSerialSetpoint);
    EXPECT_TRUE(c.off->isChecked());
    // Until the valve confirms Off it may still follow the setpoint: the window stays.
    EXPECT_FALSE(c.close->isEnabled());
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    sent();
    EXPECT_FALSE(c.switchOff->isEnabled());
    EXPECT_TRUE(c.close->isEnabled());
    EXPECT_EQ(dialog.switchOffAfterError(), SwitchOff::None);

    c.close->click();
    EXPECT_FALSE(dialog.isVisible());
    // The setpoint went from 10.0 to 37.5 while the dialog was open.
    EXPECT_TRUE(dialog.modified());
    router.setSlot(DialogSlotId::SerialSetpoint, nullptr);
}

TEST_F(SerialSetpointDialogTest, OffClickedWhileTheEngineIsBusyGoesOutOnceItIsFree)
{
    SerialSetpointDialog dialog(ctx.context);
    router.setSlot(DialogSlotId::SerialSetpoint, &dialog);
    dialog.show();
    Controls c(dialog);
    c.edit->setText("20");
    c.transmit->click();
    sent();
    ASSERT_TRUE(c.switchOff->isEnabled());

    // Another window's status read: the button still shows the last enabling.
    dev().control.request(engine::ReqReadStatus);
    c.switchOff->click();
    EXPECT_TRUE(dialog.offWaiting());
    EXPECT_TRUE(c.off->isChecked());
    EXPECT_FALSE(c.switchOff->isEnabled());
    EXPECT_FALSE(c.close->isEnabled());
    // Nothing is slipped in beside the running read.
    EXPECT_EQ(dev().control.requests(), engine::ReqReadStatus);
    // The radio already shows Off, but the flag stays at 1 until the switch-off can really be
    // requested.
    EXPECT_EQ(values().SerialSetpointActive, 1);

    // No notification is delivered here, so the dialog has to notice by itself that the engine is
    // free and then send the waiting Off.
    dev().control.withdraw(engine::ReqReadStatus);
    ASSERT_TRUE(test::waitFor([&] { return dev().control.pending(engine::ReqSerialSetpoint); }, 60000));
    EXPECT_FALSE(dialog.offWaiting());
    EXPECT_EQ(values().SerialSetpointActive, 0);
    sent();
    EXPECT_TRUE(c.close->isEnabled());
    EXPECT_TRUE(ctx.messages.shown.empty());
    router.setSlot(DialogSlotId::SerialSetpoint, nullptr);
}

TEST_F(SerialSetpointDialogTest, UnchangedSetpointLeavesTheProjectAlone)
{
    values().SerialSetpoint = 20.0f;
    SerialSetpointDialog dialog(ctx.context);
    dialog.show();
    Controls c(dialog);
    // Changes the value and puts it back: modified() must go by the difference from the value at
    // opening, not by the fact that something was edited.
    c.type("25");
    c.type("20");
    c.close->click();
    EXPECT_FALSE(dialog.modified());
}

TEST_F(SerialSetpointDialogTest, EngineErrorWhileOnSwitchesTheValveOffAndSaysSoWhenThatFails)
{
    SerialSetpointDialog dialog(ctx.context);
    router.setSlot(DialogSlotId::SerialSetpoint, &dialog);
    dialog.show();
    Controls c(dialog);
    c.edit->setText("50");
    c.transmit->click();
    sent();
    ASSERT_EQ(values().SerialSetpointActive, 1);

    // The failure arrives with the setpoint on, and the cancel inside failed() has emptied the
    // control. The request found below is therefore a new one, made by the dialog in answer to the
    // error.
    failed();
    EXPECT_TRUE(c.off->isChecked());
    EXPECT_FALSE(c.close->isEnabled()) << "the window's own switch-off is not confirmed yet";
    // The window tells the valve to let go: the switch-off is on its way.
    EXPECT_EQ(values().SerialSetpointActive, 0);
    EXPECT_EQ(dev().control.requests(), engine::ReqSerialSetpoint);
    EXPECT_EQ(dialog.switchOffAfterError(), SwitchOff::AfterError);
    EXPECT_FALSE(c.note->isHidden());
    EXPECT_EQ(c.note->text(), ctx.context.text(422));

    // That fails too: the window says the valve may still follow, and Off stays offered.
    failed(engine::NotifyBaudRateError);
    // A second failure ends the automatic attempts: the control stays idle, so a dead link cannot
    // cause an endless chain of errors and requests. Close is released although Off is
    // unconfirmed, and the note carries the warning instead.
    EXPECT_EQ(dialog.switchOffAfterError(), SwitchOff::Unconfirmed);
    EXPECT_EQ(c.note->text(), ctx.context.text(423));
    EXPECT_TRUE(c.switchOff->isEnabled());
    EXPECT_TRUE(c.close->isEnabled());
    EXPECT_TRUE(dev().control.idle());

    // A switch-off by hand is still possible from the unconfirmed state, and its confirmation
    // clears both the state and the note.
    c.switchOff->click();
    EXPECT_EQ(dev().control.requests(), engine::ReqSerialSetpoint);
    EXPECT_EQ(values().SerialSetpointActive, 0);
    sent();
    EXPECT_EQ(dialog.switchOffAfterError(), SwitchOff::None);
    EXPECT_TRUE(c.note->isHidden());
    EXPECT_FALSE(c.switchOff->isEnabled());
    router.setSlot(DialogSlotId::SerialSetpoint, nullptr);
}

TEST_F(SerialSetpointDialogTest, FailedOffIsNotTakenAsDoneAndAnErrorWhileOffAsksNothing)
{
    SerialSetpointDialog dialog(ctx.context);
    router.setSlot(DialogSlotId::SerialSetpoint, &dialog);
    Controls c(dialog);

    // An error of some other action while the setpoint is off: nothing to undo.
    failed();
    EXPECT_TRUE(dev().control.idle());
    EXPECT_EQ(dialog.switchOffAfterError(), SwitchOff::None);

    c.transmit->click();
    sent();
    // Here the user asked for Off, so its failure leads straight to Unconfirmed, without the
    // AfterError step in between.
    c.switchOff->click();
    failed();
    EXPECT_EQ(dialog.switchOffAfterError(), SwitchOff::Unconfirmed);
    EXPECT_TRUE(c.switchOff->isEnabled());
    router.setSlot(DialogSlotId::SerialSetpoint, nullptr);
}

// Behind the main frame, with the real engine under -TESTSIO.
class SerialSetpointWithEngine : public test::FrameFixture {};

TEST_F(SerialSetpointWithEngine, TransmitOffCloseAndNoExitWhileOn)
{
    build(true);
    frame->show();
    // The command blocks while the dialog is open, so the body runs from a timer inside the
    // dialog's own loop. A failed ASSERT in it leaves only the lambda; whileOpen then closes the
    // dialog and the checks below still run.
    const bool opened =
        test::whileOpen<SerialSetpointDialog>(*frame, CmdSerialSetpoint, [&](SerialSetpointDialog& d) {
            Controls c(d);
            EXPECT_EQ(d.windowTitle(), "Serial Setpoint");
            c.type("37.7");
            c.transmit->click();
            ASSERT_TRUE(test::waitFor([&] { return c.switchOff->isEnabled(); }, 5000));
            EXPECT_FALSE(c.close->isEnabled());
            test::picture(d, "serial-setpoint-on");

            // The main window will not go while the valve follows this window.
            ui.messages.clear();
            // The exit is asked for while the dialog's loop is running. The events are processed
            // before the check so that a close that was merely posted would show.
            frame->command(CmdExit);
            QCoreApplication::processEvents();
            EXPECT_TRUE(frame->isVisible());
            ASSERT_EQ(ui.messages.shown.size(), 1u);
            EXPECT_EQ(ui.messages.shown[0].text, ui.context.text(421));

            c.switchOff->click();
            EXPECT_FALSE(c.close->isEnabled()) << "not before the valve confirmed Off";
            // The valve's confirmation frees Close.
            ASSERT_TRUE(test::waitFor([&] { return c.close->isEnabled(); }, 5000));
            EXPECT_TRUE(dev().control.idle());
            test::picture(d, "serial-setpoint-off");
            c.close->click();
        });
    ASSERT_TRUE(opened);
    // The typed 37.7 was cut to the half percent below, and this value outlives the dialog.
    EXPECT_FLOAT_EQ(ws().operatingValues.SerialSetpoint, 37.5f);
    EXPECT_TRUE(ws().projectModified);
    EXPECT_TRUE(frame->windowTitle().endsWith(" *]"));
}

TEST_F(SerialSetpointWithEngine, LinkThatFailsLeavesTheWindowClosableAndSaysTheValveMayStillFollow)
{
    // No test mode and no device: every exchange ends with the baud-rate error.
    buildOnDevice((scratch.path() + "/no-such-tty").toStdString());
    // Both start with values that fail the checks at the end, so a dialog that never opened or a
    // wait that ran out is noticed without testing the result of whileOpen.
    SwitchOff state = SwitchOff::None;
    bool closable = false;
    test::whileOpen<SerialSetpointDialog>(*frame, CmdSerialSetpoint, [&](SerialSetpointDialog& d) {
        Controls c(d);
        c.transmit->click();
        // The transmit fails, the window's own switch-off fails after it.
        ASSERT_TRUE(test::waitFor([&] { return d.switchOffAfterError() == SwitchOff::Unconfirmed; }, 10000));
        // Copied out because the dialog is closed before the checks after whileOpen run.
        state = d.switchOffAfterError();
        closable = c.close->isEnabled() && c.off->isChecked();
        test::picture(d, "serial-setpoint-unconfirmed");
    });
    EXPECT_EQ(state, SwitchOff::Unconfirmed);
    EXPECT_TRUE(closable);
    // Each failure is reported once, naming the port that cannot be opened.
    const QStringList texts = ui.messages.texts();
    // One message for the transmit and one for the dialog's switch-off; a third would mean another
    // attempt or a failure reported twice.
    ASSERT_EQ(texts.size(), 2);
    for (const QString& t : texts) EXPECT_TRUE(t.startsWith("The serial port ")) << t.toStdString();
}

}  // namespace
}  // namespace pl::ui
