/*
 * Checks the dialog that chooses a test function and its time, writes both to the valve and
 * compares the choice with what the valve reports. The choice lives in the engine's
 * TestFunctionMode and TestFunctionValue words, and the reported mode in TestFunctionModeEcho with
 * its own valid flag. Without an engine, the tests set and clear the request word by hand, then
 * deliver the matching notification or emit the timer signal. The last test lets the simulator
 * answer, whose reported mode differs from the written one on purpose.
 */
#include <gtest/gtest.h>

#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "DiagnosisTestSupport.h"
#include "UiTestContext.h"
#include "diagnosis/TestFunctionDialog.h"
#include "engine/EngineListener.h"
#include "widgets/SpinButton.h"

namespace pl::ui {
namespace {

// The index is the mode number used in the engine words and in the bits of redRadios(), so the
// order must stay: 0 Off, 1 Ramp, 2 Step, 3 Multistep.
constexpr const char* kModes[] = {"modeOff", "modeRamp", "modeStep", "modeMultistep"};

QLineEdit* timeBox(TestFunctionDialog& d)
{
    return d.findChild<QLineEdit*>("testTime");
}
QRadioButton* mode(TestFunctionDialog& d, int m)
{
    return d.findChild<QRadioButton*>(kModes[m]);
}
// Types as a user would and then leaves the box. The FocusOut event is sent by hand because the
// dialog may not be shown or hold the focus, and the checks after it expect the entry to be
// limited, reformatted and stored.
void type(TestFunctionDialog& d, const QString& text)
{
    timeBox(d)->clear();
    QTest::keyClicks(timeBox(d), text);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(timeBox(d), &out);
}
// Which radios are drawn red: a bit per mode, from the pixels behind the caption's end.
int redRadios(TestFunctionDialog& d)
{
    int bits = 0;
    for (int m = 0; m < TestFunctionDialog::kModeCount; ++m) {
        QRadioButton* radio = mode(d, m);
        const QImage image = radio->grab().toImage();
        // The sample lies two pixels from the right edge at half height, behind the text, so a
        // glyph cannot disturb the colour.
        const QColor c = image.pixelColor(image.width() - 2, image.height() / 2);
        EXPECT_EQ(c, d.radioColour(m)) << m;
        // Mode 2 in red gives 1 << 2, that is 4. A colour that is neither of the two is reported
        // as a failure and leaves its bit clear.
        if (c == TestFunctionDialog::differsColour()) {
            bits |= 1 << m;
        } else {
            EXPECT_EQ(c, TestFunctionDialog::plainColour()) << m;
        }
    }
    return bits;
}

class TestFunctionDialogTest : public ::testing::Test {
protected:
    Workspace& ws() { return *ctx.workspace; }
    engine::Device& dev() { return *ctx.device; }
    engine::EngineState& words() { return ctx.device->engine; }
    test::UiTestContext ctx;
    NotificationRouter router{ctx.context, nullptr};
};

TEST_F(TestFunctionDialogTest, OpeningWithoutATimeShowsOneSecond)
{
    {
        TestFunctionDialog dialog(ctx.context);
        EXPECT_EQ(timeBox(dialog)->text(), "1.0");
        // The default is also written to the engine word and not just displayed.
        EXPECT_FLOAT_EQ(words().TestFunctionValue.load(), 1.0f);
        // The spin position counts tenths of a second, so 1.0 s is position 10.
        EXPECT_EQ(dialog.findChild<SpinButton*>("testTimeSpin")->position(), 10);
        EXPECT_EQ(dialog.findChild<QLineEdit*>("modeEcho")->text(), " -- ");
        EXPECT_TRUE(mode(dialog, 0)->isChecked());
        EXPECT_EQ(dialog.windowTitle(), "Test Function");
    }
    // The first dialog has gone out of scope here, so the second one can take these values only
    // from the engine words.
    words().TestFunctionValue.store(3.5f);
    words().TestFunctionMode.store(3);
    TestFunctionDialog dialog(ctx.context);
    EXPECT_EQ(timeBox(dialog)->text(), "3.5");
    EXPECT_TRUE(mode(dialog, 3)->isChecked());
}

TEST_F(TestFunctionDialogTest, TimeBoxAndSpinKeepZeroToTwentySeconds)
{
    TestFunctionDialog dialog(ctx.context);
    auto* spin = dialog.findChild<SpinButton*>("testTimeSpin");
    const struct {
        const char* typed;
        const char* shown;
        float stored;
        int position;
    } cases[] = {
        {"25", "20.0", 20.0f, 200}, {"12.345", "12.3", 12.345f, 123}, {"0.7", "0.7", 0.7f, 7},
        {"-1", "0.0", 0.0f, 0},     {"2,5", "2.0", 2.0f, 20},
    };
    // The box shows one decimal while the engine word keeps what was typed: 12.345 shows as 12.3,
    // is stored as 12.345 and sets position 123. Values outside the range are pulled to 0 or 20,
    // and "2,5" counts only up to the comma. 0.7 has no exact float form and must still land on 7,
    // not 6.
    for (const auto& c : cases) {
        type(dialog, c.typed);
        EXPECT_EQ(timeBox(dialog)->text(), c.shown) << c.typed;
        EXPECT_FLOAT_EQ(words().TestFunctionValue.load(), c.stored) << c.typed;
        EXPECT_EQ(spin->position(), c.position) << c.typed;
    }
    // One step below the limit: the first click reaches 20.0 and the second must change neither
    // the text nor the stored value.
    type(dialog, "19.9");
    spin->upButton()->click();
    EXPECT_EQ(timeBox(dialog)->text(), "20.0");
    spin->upButton()->click();
    EXPECT_EQ(timeBox(dialog)->text(), "20.0");
    EXPECT_FLOAT_EQ(words().TestFunctionValue.load(), 20.0f);
}

TEST_F(TestFunctionDialogTest, ReadBackThatDiffersIsMarkedRed)
{
    TestFunctionDialog dialog(ctx.context);
    router.setSlot(DialogSlotId::TestFunction, &dialog);
    auto* echo = dialog.findChild<QLineEdit*>("modeEcho");
    mode(dialog, 1)->click();  // Ramp chosen
    EXPECT_EQ(redRadios(dialog), 0);

    dialog.findChild<QPushButton*>("read")->click();
    // The chosen mode must be in the engine word by the time the read is requested.
    EXPECT_EQ(words().TestFunctionMode.load(), 1);
    EXPECT_EQ(dev().control.requests(), engine::ReqReadTestFunction);

    const struct {
        int echo;
        const char* shown;
        int red;
    } cases[] = {
        {2, "Step", 1 << 2},
        {1, "Ramp", 0},
        {0, "Off", 1 << 0},
        {3, "Multistep", 1 << 3},
    };
    // The choice stays at Ramp in all rows. An echo of 2 marks Step red, and the echo of 1 that
    // follows must remove the mark again.
    for (const auto& c : cases) {
        words().TestFunctionModeEcho.store(c.echo);
        words().TestFunctionEchoValid.store(1);
        // Clears the pending read, as if the engine had finished it, before its notification is
        // delivered.
        dev().control.cancel();
        test::deliver(router, engine::NotifyTestFunctionRead);
        EXPECT_EQ(echo->text(), c.shown);
        EXPECT_EQ(redRadios(dialog), c.red) << c.shown;
        EXPECT_TRUE(mode(dialog, 1)->isChecked());
    }
    router.setSlot(DialogSlotId::TestFunction, nullptr);
}

TEST_F(TestFunctionDialogTest, WriteWaitsForAnIdleEngineAndCancelKeepsTheChoice)
{
    TestFunctionDialog dialog(ctx.context);
    router.setSlot(DialogSlotId::TestFunction, &dialog);
    auto* write = dialog.findChild<QPushButton*>("write");
    auto* cancel = dialog.findChild<QPushButton*>("cancel");

    // A parameter transfer runs: Write does nothing and the inputs go grey.
    dev().control.request(engine::ReqWriteParameters);
    write->click();
    EXPECT_EQ(dev().control.requests(), engine::ReqWriteParameters);
    for (QWidget* w :
         std::initializer_list<QWidget*>{write, dialog.findChild<QPushButton*>("read"), timeBox(dialog),
                                         dialog.findChild<SpinButton*>("testTimeSpin"), mode(dialog, 2)}) {
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    }
    // Cancel stays usable, so the window can be closed during a transfer.
    EXPECT_TRUE(cancel->isEnabled());

    // Usable again at the next 5 s tick after the word returned to 0.
    dev().control.cancel();
    auto* timer = dialog.findChild<QTimer*>("enablingTimer");
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 5000);
    // Clearing the request word alone does not wake the dialog. It takes the timer tick or, as
    // after the write below, a notification.
    EXPECT_FALSE(write->isEnabled());
    emit timer->timeout({});
    EXPECT_TRUE(write->isEnabled());

    mode(dialog, 2)->click();
    type(dialog, "2.5");
    write->click();
    EXPECT_EQ(dev().control.requests(), engine::ReqWriteTestFunction);
    EXPECT_EQ(words().TestFunctionMode.load(), 2);
    dev().control.cancel();
    test::deliver(router, engine::NotifyTestFunctionWritten);
    EXPECT_TRUE(write->isEnabled());

    dialog.show();
    mode(dialog, 3)->click();
    // setText() sends no FocusOut, so the 4 must be picked up in the course of Cancel itself.
    timeBox(dialog)->setText("4");
    cancel->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(words().TestFunctionMode.load(), 3);
    EXPECT_FLOAT_EQ(words().TestFunctionValue.load(), 4.0f);
    EXPECT_FALSE(dialog.modified());
    router.setSlot(DialogSlotId::TestFunction, nullptr);
}

// The real engine under -TESTSIO: the simulator reports the CC byte 64, i.e. Ramp running.
class TestFunctionWithEngine : public test::FrameFixture {};

TEST_F(TestFunctionWithEngine, WriteThenReadShowsWhatTheValveRuns)
{
    build(true);
    frame->show();
    QString echo;
    // No set of red radios gives -1, so a callback that stops early fails the check at the end.
    int red = -1;
    const bool opened =
        test::whileOpen<TestFunctionDialog>(*frame, CmdTestFunction, [&](TestFunctionDialog& d) {
            mode(d, 2)->click();
            type(d, "2.5");
            d.findChild<QPushButton*>("write")->click();
            auto* read = d.findChild<QPushButton*>("read");
            // Read is greyed while the write is under way. A click before it is enabled again
            // would do nothing.
            ASSERT_TRUE(test::waitFor([&] { return read->isEnabled(); }, 5000));
            read->click();
            ASSERT_TRUE(test::waitFor(
                [&] { return d.findChild<QLineEdit*>("modeEcho")->text() != " -- " && dev().control.idle(); },
                5000));
            // Lets events that are still queued reach the dialog before its text and colours are
            // taken.
            QCoreApplication::processEvents();
            echo = d.findChild<QLineEdit*>("modeEcho")->text();
            red = redRadios(d);
            test::picture(d, "test-function-testsio");
        });
    ASSERT_TRUE(opened);
    EXPECT_EQ(echo, "Ramp");
    // Step was written but Ramp is reported, so the Ramp radio, bit 1, is the red one.
    EXPECT_EQ(red, 1 << 1);
    // Writing a test function to the valve must not mark the project as changed.
    EXPECT_FALSE(ws().projectModified);
}

}  // namespace
}  // namespace pl::ui
