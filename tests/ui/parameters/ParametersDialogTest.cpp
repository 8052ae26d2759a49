// The Parameters dialog's buttons, notifications, timers and hand-backs: alone, opened by the
// main frame's command, and against the real engine on the built-in simulator.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QLabel>
#include <QTabBar>
#include <QTimer>
#include <functional>

#include "FrameFixture.h"
#include "ParametersFixture.h"
#include "frame/Commands.h"
#include "frame/NotificationRouter.h"
#include "session/ValveSession.h"

namespace pl::ui::test {
namespace {

// The two requests share bit 0 and differ in bit 19 against bit 20. The tests compare the whole
// request word with these masks, so a match also shows that no other request was raised along with
// the send.
constexpr std::uint32_t kFactoryBits = 0x80001;
constexpr std::uint32_t kCustomBits = 0x100001;

// Calls the dialog directly, without the main frame's router, so a test can check the result on
// the next line. The caller must first put the engine's sets and request word into the state that
// the notification announces.
void notify(DialogBase* dialog, int code)
{
    dialog->engineNotification({code});
}

// Every editable control of every page.
QList<QWidget*> pageControls(ParametersDialog& d)
{
    // The search goes through nested widgets too, so controls inside group boxes are found.
    // Read-only line edits are left out because they only display and have no editing to lock.
    QList<QWidget*> controls;
    for (int i = 0; i < ParameterSheet::kPageCount; ++i) {
        ParameterPage* p = d.sheet()->page(i);
        for (QLineEdit* e : p->findChildren<QLineEdit*>()) {
            if (!e->isReadOnly()) controls << e;
        }
        for (SpinButton* s : p->findChildren<SpinButton*>()) controls << s;
        for (ColoredButton* b : p->findChildren<ColoredButton*>()) controls << b;
        for (QComboBox* c : p->findChildren<QComboBox*>()) controls << c;
    }
    return controls;
}

// Follows the buttons through one cycle: nothing read, valve values present, copied, then read
// again. No engine runs here, so each request stays in the word until the test withdraws it.
TEST_F(ParametersFixture, CopyAndWriteAreOfferedOnlyWhenTheyMakeSense)
{
    open();
    EXPECT_TRUE(button("read")->isEnabled());
    EXPECT_FALSE(button("copy")->isEnabled()) << "nothing read yet, custom setting";
    EXPECT_FALSE(button("write")->isEnabled()) << "nothing copied or loaded";

    // valveRead() replaces the whole device set with the defaults and sets READ_VALID; the one
    // changed gain then makes the copy recognisable. updateButtons() applies the button rules at
    // once instead of waiting for the dialog's timer.
    valveRead().PROPORTIONAL_GAIN = 2.5f;
    dialog->updateButtons();
    ASSERT_TRUE(button("copy")->isEnabled());
    QTest::mouseClick(button("copy"), Qt::LeftButton);
    EXPECT_FLOAT_EQ(working().PROPORTIONAL_GAIN, 2.5f);
    EXPECT_FLOAT_EQ(ws().parameterSet.PROPORTIONAL_GAIN, 2.5f);
    EXPECT_EQ(ws().parameterSet.READ_VALID, 1) << "the copy takes the valve's whole record";
    EXPECT_EQ(page(Control).edit("PROPORTIONAL_GAIN")->text(), "2.5");
    EXPECT_TRUE(dialog->modified());
    EXPECT_TRUE(ws().writeEnable);
    EXPECT_TRUE(button("write")->isEnabled());

    // Pressing Read takes back the write permission that the copy had just given. It stays off
    // after the read has ended, because the values then on the pages are no longer the ones that
    // were copied for sending.
    QTest::mouseClick(button("read"), Qt::LeftButton);
    EXPECT_EQ(dev().control.requests(), engine::ReqReadParameters);
    EXPECT_FALSE(ws().writeEnable);
    for (const char* name : {"read", "write", "copy"}) EXPECT_FALSE(button(name)->isEnabled()) << name;
    dev().control.withdraw(engine::ReqReadParameters);  // as the engine does when it is done
    notify(dialog.get(), engine::NotifyParametersRead);
    EXPECT_TRUE(button("read")->isEnabled());
    EXPECT_FALSE(button("write")->isEnabled()) << "after a read, until the next copy";
}

// Write permission is set on purpose: with it on, only the factory setting can be what keeps Write
// disabled. Copy is free although READ_VALID was never set for the valve's record.
TEST_F(ParametersFixture, CopyIsOfferedInTheFactorySettingWithoutARead)
{
    ws().parameterSet.PARAMETER_SETTING = 1;
    ws().writeEnable = true;
    open();
    EXPECT_TRUE(button("copy")->isEnabled());
    EXPECT_FALSE(button("write")->isEnabled()) << "never in the factory setting";
    EXPECT_TRUE(dialog->findChild<ColoredButton*>("factory")->isChecked());
}

TEST_F(ParametersFixture, TheFactorySettingLocksEveryControlOfEveryPage)
{
    // Besides the factory setting, these choices leave no control disabled for a reason of its
    // own. The second half depends on that: with the same four values and the custom setting,
    // every control has to be enabled.
    ws().parameterSet.PARAMETER_SETTING = 1;
    ws().parameterSet.CONTROLLER_STRUCTURE = 3;
    ws().parameterSet.RAMP_FUNCTION = 1;
    ws().parameterSet.SETPOINT_ADJUSTMENT = 1;
    ws().parameterSet.OPTION_INPUT_PRESSURE_SENSOR = 1;
    open();
    const QList<QWidget*> controls = pageControls(*dialog);
    // Guards the loop below, which would pass without checking anything if the search returned an
    // empty list.
    ASSERT_GT(controls.size(), 100);
    for (QWidget* w : controls) EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();

    // Back in the custom setting (after the valve confirmed it) every control is free again.
    QTest::mouseClick(dialog->findChild<ColoredButton*>("custom"), Qt::LeftButton);
    EXPECT_EQ(dev().control.requests(), kCustomBits);
    // The click leaves its request pending, as no engine takes it. Cancelling it plays the part of
    // the finished send, and updateButtons() then frees the controls without a wait for the timer.
    dev().control.cancel();
    dialog->updateButtons();
    for (QWidget* w : pageControls(*dialog)) EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
}

TEST_F(ParametersFixture, FactoryAndCustomAskOnlyForAChange)
{
    ws().writeEnable = true;
    open();
    auto* factory = dialog->findChild<ColoredButton*>("factory");
    auto* custom = dialog->findChild<ColoredButton*>("custom");
    // A press on the setting already in use must neither uncheck it nor start a send, and it must
    // not cost the write permission either.
    QTest::mouseClick(custom, Qt::LeftButton);
    EXPECT_EQ(dev().control.requests(), 0u) << "custom was already chosen";
    EXPECT_TRUE(custom->isChecked());
    EXPECT_FALSE(factory->isChecked());
    EXPECT_TRUE(ws().writeEnable);

    // The edit comes before the press so that the hand-back can be seen: type() stores 7 in the
    // dialog's working set only, and the press on Factory has to carry it into the current set
    // together with the new setting.
    type(Control, "FORWARD_OFFSET", "7");
    QTest::mouseClick(factory, Qt::LeftButton);
    EXPECT_EQ(dev().control.requests(), kFactoryBits);
    EXPECT_TRUE(factory->isChecked());
    EXPECT_FALSE(custom->isChecked());
    EXPECT_EQ(ws().parameterSet.PARAMETER_SETTING, 1) << "the send takes the choice from the current set";
    EXPECT_EQ(ws().parameterSet.FORWARD_OFFSET, 7) << "handed back with what was edited";
    EXPECT_FALSE(ws().writeEnable);
    EXPECT_TRUE(dialog->modified());
    EXPECT_FALSE(factory->isEnabled());
    EXPECT_FALSE(custom->isEnabled());
}

// The test plays the engine's part step by step: it withdraws a request first and sends the
// matching notification after it. The other way round the dialog would still see a pending request
// and put off showing the valve's values.
TEST_F(ParametersFixture, AWriteIsReadBackAndTheReadRefreshesThePages)
{
    ws().writeEnable = true;
    ws().parameterSet.SLAVE_GAIN = 0.5f;
    open();
    type(Control, "PROPORTIONAL_GAIN", "3.3");
    QTest::mouseClick(button("write"), Qt::LeftButton);
    // One press raises both requests together. The write is withdrawn first below, and its
    // notification must neither drop the read that is still waiting nor raise another request.
    EXPECT_EQ(dev().control.requests(), engine::ReqWriteParameters | engine::ReqReadParameters)
        << "the written set is read back";
    EXPECT_FLOAT_EQ(ws().parameterSet.PROPORTIONAL_GAIN, 3.3f);
    EXPECT_TRUE(dialog->modified());

    dev().control.withdraw(engine::ReqWriteParameters);
    notify(dialog.get(), engine::NotifyParametersWritten);
    EXPECT_EQ(dev().control.requests(), engine::ReqReadParameters);

    dev().control.withdraw(engine::ReqReadParameters);
    valveRead().PROPORTIONAL_GAIN = 3.3f;
    // Has to follow valveRead(), which overwrites the whole device set and would put the setting
    // back to its default.
    ws().deviceParameterSet.PARAMETER_SETTING = 1;
    notify(dialog.get(), engine::NotifyParametersRead);
    EXPECT_EQ(page(Control).device("PROPORTIONAL_GAIN")->text(), "3.3");
    EXPECT_EQ(working().PARAMETER_SETTING, 1) << "the dialog shows the setting the valve uses";
    EXPECT_TRUE(dialog->findChild<ColoredButton*>("factory")->isChecked());
}

TEST_F(ParametersFixture, NoBackupBoxOptsOnlyTheWriteItIsTickedForOutOfTheBackup)
{
    // The ticked round runs first, so the second one also shows that the session's backup choice
    // is set anew by each write: it is false after the first round and must be true again after
    // the second.
    for (const bool ticked : {true, false}) {
        SCOPED_TRACE(ticked);
        ws().writeEnable = true;
        open();
        auto* box = dialog->findChild<QCheckBox*>("noBackup");
        ASSERT_NE(box, nullptr);
        box->setChecked(ticked);
        QTest::mouseClick(button("write"), Qt::LeftButton);
        EXPECT_EQ(dev().control.requests(), engine::ReqWriteParameters | engine::ReqReadParameters);
        EXPECT_EQ(ui.context.session().backup(), !ticked);
        // Empties the request word for the next round, whose press on Write would otherwise find a
        // request pending and do nothing.
        dev().control.withdraw(engine::ReqWriteParameters | engine::ReqReadParameters);
    }
}

TEST_F(ParametersFixture, AWriteOfAValueOutOfRangeIsRefusedAndTheFieldShown)
{
    // Values from a damaged file that no page control ever stored.
    struct Case {
        void (*damage)(blocks::ParameterSet&);
        Page page;
        const char* field;
        const char* described;
    };
    // Each row damages one field on a different page and gives the message expected for it. In the
    // first, CONTROLLER_STRUCTURE becomes 9 where 0 to 7 is allowed, so Write must raise no
    // request, name the field with its value and range, and bring up the Control page.
    const Case cases[] = {
        {[](auto& s) { s.CONTROLLER_STRUCTURE = 9; }, Control, "CONTROLLER_STRUCTURE",
         "Control \u203a Controller Structure holds 9, outside 0 .. 7"},
        {[](auto& s) { s.ANALOG_IN_2_SIGNAL = 64; }, Analog, "ANALOG_IN_2_SIGNAL",
         "Analog IN/OUT \u203a Analog IN 2 \u203a Analog In 2 Signal holds 64, outside 0 .. 2"},
        {[](auto& s) { s.DELAY_TIME = 99; }, Autosafe, "DELAY_TIME",
         "Autosafe \u203a Autosafe Timing \u203a Delay Time / sec holds 99, outside 0 .. 7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        ws().writeEnable = true;
        // The set is rebuilt from the defaults so that the damage of the previous row is gone and
        // exactly one value is wrong. This happens before open(), because the dialog edits its own
        // working set and not the current one.
        ws().parameterSet = blocks::builtInDefaults();
        c.damage(ws().parameterSet);
        open();
        dialog->sheet()->setCurrentIndex(Error);  // the field is elsewhere
        ui.messages.clear();
        QTest::mouseClick(button("write"), Qt::LeftButton);
        EXPECT_EQ(dev().control.requests(), 0u);
        // Stops here unless there is exactly one message, since the next check reads the first
        // entry. The list was cleared just before the press, so that entry belongs to this row.
        ASSERT_EQ(ui.messages.shown.size(), 1u);
        EXPECT_EQ(ui.messages.shown[0].text,
                  "Nothing was sent to the valve: a value is outside its range.\n" +
                      QString::fromUtf8(c.described));
        EXPECT_EQ(dialog->sheet()->currentIndex(), c.page);
        QWidget* focused = QApplication::focusWidget();
        ParameterPage& p = page(c.page);
        // A field may be shown as a text box, a list or a group of buttons, and the focus may be
        // on whichever it has. The null check comes first so that a lookup yielding null cannot
        // match an absent focus.
        const bool onField =
            focused != nullptr &&
            (focused == p.edit(c.field) || focused == p.list(c.field) || focused == p.button(c.field, 0));
        EXPECT_TRUE(onField) << (focused ? focused->objectName().toStdString() : "nothing focused");
        // open() constructs the new dialog before its assignment destroys the old one. Resetting
        // here keeps two dialogs from existing side by side in the next round.
        dialog.reset();
    }
}

// Calls read() and write() directly, so the refusal has to come from the functions themselves and
// not from a disabled button. The pending status request has nothing to do with parameters:
// whatever is pending blocks them, and neither the set nor the write permission may change.
TEST_F(ParametersFixture, ButtonsPressedWhileARequestIsPendingDoNothing)
{
    ws().writeEnable = true;
    open();
    dev().control.request(engine::ReqReadStatus);
    const blocks::ParameterSet before = ws().parameterSet;
    dialog->read();
    dialog->write();
    EXPECT_EQ(dev().control.requests(), engine::ReqReadStatus);
    EXPECT_TRUE(blocks::sameBits(ws().parameterSet, before));
    EXPECT_TRUE(ws().writeEnable);
}

// Closing hands the edits back into the current set, which a write, factory or custom send is
// still reading. A read fills the valve's set instead, so it does not hold up the close. In the
// first row reject() leaves the dialog open and the set unchanged; after the cancel it closes and
// FORWARD_OFFSET is 12.
TEST_F(ParametersFixture, CloseWaitsWhileASendReadsTheCurrentSet)
{
    struct Case {
        const char* what;
        std::uint32_t bits;
        bool closes;
    };
    const Case cases[] = {
        {"write", engine::ReqWriteParameters, false},
        {"factory", kFactoryBits, false},
        {"custom", kCustomBits, false},
        {"read", engine::ReqReadParameters, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ws().parameterSet = blocks::builtInDefaults();
        const blocks::ParameterSet before = ws().parameterSet;
        open(false);
        type(Control, "FORWARD_OFFSET", "12");
        // Raised on the control and not by a button, because a press would already hand the edits
        // back and the check for an unchanged set would mean nothing.
        dev().control.request(c.bits);
        dialog->updateButtons();
        EXPECT_EQ(button("close")->isEnabled(), c.closes);
        // Called directly since a disabled Close button is not the only way to close a dialog;
        // Escape ends in reject() as well.
        dialog->reject();
        EXPECT_EQ(dialog->isVisible(), !c.closes);
        EXPECT_EQ(blocks::sameBits(ws().parameterSet, before), !c.closes) << "handed back";
        dev().control.cancel();
        if (!c.closes) {
            // Once the send is over the edits go back as always.
            ASSERT_TRUE(waitFor([&] { return button("close")->isEnabled(); },
                                50 * ParametersDialog::kCursorIntervalMs));
            dialog->reject();
            EXPECT_FALSE(dialog->isVisible());
            EXPECT_EQ(ws().parameterSet.FORWARD_OFFSET, 12);
        }
        dialog.reset();
    }
}

// Stop clears the request word at once, but a cancelled send may still be reading the current
// set in its last step: no button hands the edits back into it until the engine has left.
TEST_F(ParametersFixture, ACancelledSendStillInItsStepKeepsTheCurrentSetFromTheDialog)
{
    ws().parameterSet = blocks::builtInDefaults();
    ws().writeEnable = true;
    const blocks::ParameterSet before = ws().parameterSet;
    open(false);
    type(Control, "FORWARD_OFFSET", "12");
    // Any step other than 0 counts as the engine being at work, even with an empty request word.
    // The word alone would therefore be the wrong thing to test before a hand-back.
    dev().engine.ActionStep.store(0x310);
    for (const char* name : {"read", "write", "factory"}) {
        SCOPED_TRACE(name);
        dialog->updateButtons();
        QMetaObject::invokeMethod(dialog->findChild<QAbstractButton*>(name), "click");
        EXPECT_EQ(dev().control.requests(), 0u);
        EXPECT_TRUE(blocks::sameBits(ws().parameterSet, before));
    }
    // The refused press on Factory must not leave its mark on the pair either: the dialog goes on
    // showing the setting that the current set holds.
    EXPECT_TRUE(dialog->findChild<QAbstractButton*>("custom")->isChecked());

    dev().engine.ActionStep.store(0);
    // There is no updateButtons() before this press, so the step going back to 0 has to be enough
    // for it to be accepted. The edit typed at the start is still there and is handed back now.
    QMetaObject::invokeMethod(button("write"), "click");
    EXPECT_NE(dev().control.requests(), 0u);
    EXPECT_EQ(ws().parameterSet.FORWARD_OFFSET, 12);
    dev().control.cancel();
}

TEST_F(ParametersFixture, ValveValuesThatArriveWhileTheEngineWorksAreShownWhenItIsDone)
{
    open(false);
    dev().control.request(engine::ReqReadParameters);
    // The read has filled the set but the engine has not left it yet.
    valveRead().PROPORTIONAL_GAIN = 2.5f;
    // The notification comes while the read request is still in the word, and the dialog must not
    // copy or show a set the engine may be filling. It is not repeated later, so the dialog has to
    // catch up by itself through its timer.
    notify(dialog.get(), engine::NotifyParametersRead);
    dialog->updateButtons();
    EXPECT_EQ(page(Control).device("PROPORTIONAL_GAIN")->text(), " -- ");
    EXPECT_FALSE(button("copy")->isEnabled());

    dev().control.withdraw(engine::ReqReadParameters);
    ASSERT_TRUE(waitFor([&] { return page(Control).device("PROPORTIONAL_GAIN")->text() == "2.5"; },
                        50 * ParametersDialog::kCursorIntervalMs));
    EXPECT_TRUE(button("copy")->isEnabled());
}

TEST_F(ParametersFixture, TabsOfPagesWithDifferencesAreMarked)
{
    // Both sets start from the same defaults, so the two values changed below are the only
    // differences. One field lies on the Control page and one on the Analog page, and just those
    // two tabs may turn red.
    open();
    valveRead().PROPORTIONAL_GAIN = 2.5f;
    ws().deviceParameterSet.ANALOG_IN_2_SIGNAL = 2;
    dialog->updateButtons();
    for (int i = 0; i < ParameterSheet::kPageCount; ++i) {
        const bool expected = i == Control || i == Analog;
        EXPECT_EQ(dialog->sheet()->pageMarked(i), expected) << i;
        EXPECT_EQ(dialog->sheet()->tabBar()->tabTextColor(i) == QColor(Qt::red), expected) << i;
    }
    // Taking the valve's values clears every mark.
    QTest::mouseClick(button("copy"), Qt::LeftButton);
    for (int i = 0; i < ParameterSheet::kPageCount; ++i) EXPECT_FALSE(dialog->sheet()->pageMarked(i)) << i;
}

TEST_F(ParametersFixture, TheWaitCursorShowsWhileATransferRuns)
{
    open();
    // The override cursor belongs to the whole application, so one left over from elsewhere would
    // make the waits below meaningless.
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    dev().control.request(engine::ReqWriteParameters);
    ASSERT_TRUE(waitFor([] { return QApplication::overrideCursor() != nullptr; }, 300));
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    EXPECT_TRUE(dialog->waiting());
    dev().control.withdraw(engine::ReqWriteParameters);
    EXPECT_TRUE(waitFor([] { return QApplication::overrideCursor() == nullptr; }, 300));

    // Closing during a transfer ends it too.
    dev().control.request(engine::ReqReadParameters);
    ASSERT_TRUE(waitFor([&] { return dialog->waiting(); }, 300));
    dialog->reject();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    dev().control.cancel();
}

// The dialog as the main frame opens it: the project counts as modified afterwards exactly when
// a hand-back changed the current set.
class ParametersCommand : public FrameFixture {
public:
    // Runs the command; `act` works in the open dialog, which is closed afterwards in any case.
    void runCommand(const std::function<void(ParametersDialog&)>& act)
    {
        // Must be queued before the command, which does not return until the dialog is closed; the
        // timer fires inside the dialog's own event loop. Capturing `act` by reference works for
        // the same reason: runCommand() is still on the stack then.
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<ParametersDialog*>(QApplication::activeModalWidget());
            if (d == nullptr) {
                ADD_FAILURE() << "no Parameters dialog";
                if (QWidget* w = QApplication::activeModalWidget()) w->close();
                return;
            }
            act(*d);
            // Runs even when an ASSERT fails inside `act`, since that returns only from `act`.
            // Without it the command would never return and the test would hang.
            if (d->isVisible()) d->reject();
        });
        ASSERT_TRUE(frame->command(CmdParameters));
    }
    // Does what the other fixture's type() does, for a dialog owned by the frame. Moving the focus
    // to Close is what stores the text; without it the box would still be in the middle of an
    // edit.
    void typeInto(ParametersDialog& d, const char* field, const char* text)
    {
        QLineEdit* edit = d.sheet()->page(Control)->edit(field);
        edit->setFocus(Qt::MouseFocusReason);
        edit->selectAll();
        QTest::keyClicks(edit, text);
        d.findChild<QPushButton*>("close")->setFocus(Qt::TabFocusReason);
    }
};

TEST_F(ParametersCommand, ClosingMarksTheProjectModifiedOnlyWhenTheSetChanged)
{
    struct Case {
        const char* what;
        float slaveGain;
        std::function<void(ParametersCommand&, ParametersDialog&)> act;
        bool modified;
    };
    // The gain matters in every row: a set with 0 is given a slave gain by the dialog, which is a
    // change of its own. The other rows start at 0.5 so that only their action can mark the
    // project.
    const Case cases[] = {
        {"nothing done", 0.5f, [](auto&, ParametersDialog&) {}, false},
        {"a value edited", 0.5f, [](auto& t, ParametersDialog& d) { t.typeInto(d, "FORWARD_OFFSET", "12"); },
         true},
        {"edited, then Read", 0.5f,
         [](auto& t, ParametersDialog& d) {
             // The edit is not handed back after a press on Read, so the set stays as it was and
             // the project unmodified. The request is still pending when the dialog closes.
             t.typeInto(d, "FORWARD_OFFSET", "12");
             QTest::mouseClick(d.findChild<QPushButton*>("read"), Qt::LeftButton);
         },
         false},
        {"a set without a slave gain gets one", 0.0f, [](auto&, ParametersDialog&) {}, true},
        // The choice reaches the current set at once, so both copies agree at Close.
        {"only Cascaded control chosen", 0.5f,
         [](auto&, ParametersDialog& d) {
             QTest::mouseClick(d.sheet()->page(Control)->button("CONTROLLER_STRUCTURE", 6), Qt::LeftButton);
         },
         true},
    };
    build();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One frame serves all rows, so the flag, the pending request and the set of the previous
        // row have to be cleared before the command opens the next dialog.
        ws().projectModified = false;
        dev().control.cancel();
        ws().parameterSet = blocks::builtInDefaults();
        ws().parameterSet.SLAVE_GAIN = c.slaveGain;
        runCommand([&](ParametersDialog& d) { c.act(*this, d); });
        EXPECT_EQ(ws().projectModified, c.modified);
        EXPECT_EQ(frame->windowTitle().endsWith(" *]"), c.modified);
        // The router must have let go of the dialog by now, or a later notification would go to
        // one that is closed.
        EXPECT_EQ(frame->router().dialog(DialogSlotId::Parameters), nullptr);
    }
    dev().control.cancel();
}

TEST_F(ParametersCommand, AWriteOnTheSimulatorIsReadBackAndFillsTheValveBoxes)
{
    build(true);
    frame->show();
    ws().parameterSet.SLAVE_GAIN = 0.5f;
    runCommand([&](ParametersDialog& d) {
        ParameterPage* control = d.sheet()->page(Control);
        QTest::mouseClick(d.findChild<QPushButton*>("read"), Qt::LeftButton);
        // Waits for both conditions because the boxes are filled only after the engine has become
        // idle. If the wait fails, only this lambda is left, and runCommand() still closes the
        // dialog.
        ASSERT_TRUE(waitFor(
            [&] { return dev().control.idle() && control->device("PWM_FREQUENCY")->text() != " -- "; },
            10000));
        // The simulator answers every read with 64.
        EXPECT_EQ(control->device("PWM_FREQUENCY")->text(), "640");
        QTest::mouseClick(d.findChild<QPushButton*>("copy"), Qt::LeftButton);
        ASSERT_TRUE(d.findChild<QPushButton*>("write")->isEnabled());

        // Forget the valve's values, so only the read after the write can bring them back.
        ws().deviceParameterSet = blocks::ParameterSet{};
        // Redraws at once, and the check after it makes sure that the box is empty. Otherwise the
        // old text would satisfy the second wait before the read-back had happened.
        d.sheet()->refreshAll();
        ASSERT_EQ(control->device("PWM_FREQUENCY")->text(), " -- ");
        typeInto(d, "PWM_FREQUENCY", "1000");
        // The simulator's 64 lies outside three fields' ranges, and no write sends such a
        // value: put those in range as a user would have to.
        typeInto(d, "FORWARD_OFFSET", "40");
        // Set in the working set itself, because typeInto() reaches only text boxes on the Control
        // page. With either value still at 64 the press on Write would be refused with a message
        // and no request.
        d.working().ANALOG_IN_2_SIGNAL = 0;
        d.working().OUTPUT_MODE = 0;
        QTest::mouseClick(d.findChild<QPushButton*>("write"), Qt::LeftButton);
        EXPECT_EQ(ws().parameterSet.PWM_FREQUENCY, 1000);
        ASSERT_TRUE(waitFor(
            [&] { return dev().control.idle() && control->device("PWM_FREQUENCY")->text() != " -- "; },
            10000));
        // The simulator does not keep what was written: the read-back gives 64 again, shown as
        // 640. Against the 1000 just typed that is a difference, so the box turns red and the
        // label counts it.
        EXPECT_EQ(control->device("PWM_FREQUENCY")->text(), "640");
        EXPECT_EQ(control->device("PWM_FREQUENCY")->backgroundColor(), kColorRed);
        EXPECT_EQ(d.findChild<QLabel*>("differences")->text().endsWith("differ from the valve"), true);
    });
    EXPECT_TRUE(ws().projectModified);
}

}  // namespace
}  // namespace pl::ui::test
