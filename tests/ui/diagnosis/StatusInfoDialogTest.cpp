/*
 * Checks how the status dialog turns a status byte and an LED byte into checked radio buttons,
 * lamp pictures and clipboard text, and when it asks the engine for new ones. Where no engine
 * runs, answer() fills the shared statusInfo, and then a notification through the router, a direct
 * refresh call or a hand-emitted timer signal makes the dialog look at it. The dialog has to exist
 * before the answer is stored, because opening one wipes statusInfo. The last fixture takes the
 * same path with the engine and its simulator behind the main frame.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "DiagnosisTestSupport.h"
#include "UiTestContext.h"
#include "diagnosis/LedLamp.h"
#include "diagnosis/StatusInfoDialog.h"
#include "engine/EngineListener.h"

namespace pl::ui {
namespace {

using Picture = LedLamp::Picture;

// The eight groups, by the object name of their two buttons (value 1, value 2).
constexpr const char* kGroups[] = {"overvoltage", "undervoltage", "overtemperature", "digitalOut",
                                   "jumper",      "keyLock",      "manualSetpoint",  "reserve"};

// Which button of each group is checked: 0 none, 1 or 2.
std::vector<int> checkedButtons(StatusInfoDialog& d)
{
    std::vector<int> out;
    for (const char* g : kGroups) {
        auto* one = d.findChild<QRadioButton*>(QString(g) + "1");
        auto* two = d.findChild<QRadioButton*>(QString(g) + "2");
        // A button that cannot be found gives -1 instead of a null dereference, and the list keeps
        // one entry per group, so a failed comparison still shows which group is affected.
        if (one == nullptr || two == nullptr) {
            out.push_back(-1);
            continue;
        }
        // 3 means that both buttons are checked. No expected list contains it, so a group that
        // loses its exclusivity fails the comparison.
        out.push_back(one->isChecked() ? (two->isChecked() ? 3 : 1) : (two->isChecked() ? 2 : 0));
    }
    return out;
}

// The order is red, green, yellow. The expected lists in the tests rely on it.
std::vector<Picture> leds(StatusInfoDialog& d)
{
    std::vector<Picture> out;
    for (const char* name : {"ledRed", "ledGreen", "ledYellow"})
        out.push_back(d.findChild<LedLamp*>(name)->picture());
    return out;
}

class StatusInfoDialogTest : public ::testing::Test {
protected:
    Workspace& ws() { return *ctx.workspace; }
    engine::Device& dev() { return *ctx.device; }
    // Stores a decoded answer the way a finished read leaves it, with the valid flag set last. It
    // tells the dialog nothing: the caller must deliver a notification, call a refresh method or
    // emit a timer signal before looking at the widgets.
    void answer(std::uint8_t status, std::uint8_t ledByte)
    {
        ws().statusInfo.applyStatusByte(status);
        ws().statusInfo.applyLedByte(ledByte);
        ws().statusInfo.StatusValid = 1;
    }

    // Declared before the router, which is built from ctx.context, so the context is constructed
    // first and destroyed last.
    test::UiTestContext ctx;
    NotificationRouter router{ctx.context, nullptr};
};

TEST_F(StatusInfoDialogTest, OpeningForgetsTheLastStatusAndShowsNothing)
{
    // The answer is stored before the dialog is built, so the zeros expected below can only come
    // from the constructor. 0xA5 reports an overvoltage, which makes the cleared Overvoltage field
    // a real change.
    answer(0xA5, 0x15);
    StatusInfoDialog dialog(ctx.context);
    EXPECT_EQ(ws().statusInfo.StatusValid.load(), 0);
    EXPECT_EQ(ws().statusInfo.Overvoltage.load(), 0);
    EXPECT_EQ(checkedButtons(dialog), std::vector<int>(8, 0));
    EXPECT_EQ(leds(dialog), std::vector<Picture>(3, Picture::Grey));
    EXPECT_EQ(dialog.windowTitle(), "Status Info");
}

TEST_F(StatusInfoDialogTest, StatusByteChecksOneButtonPerGroup)
{
    StatusInfoDialog dialog(ctx.context);
    // Notifications reach the dialog through this slot. The router is a fixture member and
    // outlives the local dialog, so the slot is set back to nullptr at the end of the test.
    router.setSlot(DialogSlotId::StatusInfo, &dialog);
    const struct {
        std::uint8_t status;
        std::vector<int> checked;
    } cases[] = {
        // YES NO YES, Low, OFF, Enabled, Disabled, Enabled.
        {0xA5, {2, 1, 2, 2, 2, 2, 1, 2}},
        // Digital out and jumper read the other way round.
        {0x00, {1, 1, 1, 2, 2, 1, 1, 1}},
        {0xFF, {2, 2, 2, 1, 1, 2, 2, 2}},
    };
    // 0xA5 is 1010 0101 in binary. A set bit checks button 2 and a clear bit button 1, except for
    // digitalOut and jumper, whose bits are clear here and yet check button 2. The rows 0x00 and
    // 0xFF show the same inversion with all bits equal.
    for (const auto& c : cases) {
        answer(c.status, 0);
        test::deliver(router, engine::NotifyStatusRead);
        EXPECT_EQ(checkedButtons(dialog), c.checked) << std::hex << int{c.status};
    }
    // The captions the checked buttons of 0xA5 carry.
    answer(0xA5, 0);
    // Called directly, as no notification is delivered for this answer.
    dialog.refreshButtons();
    const auto caption = [&](const char* name) { return dialog.findChild<QRadioButton*>(name)->text(); };
    EXPECT_EQ(caption("overvoltage2"), "YES");
    EXPECT_EQ(caption("undervoltage1"), "NO");
    EXPECT_EQ(caption("digitalOut2"), "Low");
    EXPECT_EQ(caption("jumper2"), "Off");
    EXPECT_EQ(caption("keyLock2"), "Enabled");
    EXPECT_EQ(caption("manualSetpoint1"), "Disabled");
    // They show the valve's state; a click changes nothing.
    dialog.show();
    // 0xA5 checks keyLock2, so keyLock1 is the unchecked one of the pair and a click that got
    // through would be visible.
    auto* lock = dialog.findChild<QRadioButton*>("keyLock1");
    QTest::mouseClick(lock, Qt::LeftButton);
    EXPECT_FALSE(lock->isChecked());
    EXPECT_FALSE(lock->isEnabled());
    router.setSlot(DialogSlotId::StatusInfo, nullptr);
}

TEST_F(StatusInfoDialogTest, LedsFollowTheirStatesAndBlinkEverySecond)
{
    StatusInfoDialog dialog(ctx.context);
    // The blink tick does nothing while the window is hidden, so the dialog must be shown before
    // the ticks below.
    dialog.show();
    auto* blink = dialog.findChild<QTimer*>("blinkTimer");
    ASSERT_NE(blink, nullptr);
    EXPECT_EQ(blink->interval(), 1000);
    EXPECT_TRUE(blink->isActive());

    // 0x3C: red and yellow blink, green dark.
    answer(0, 0x3C);
    std::vector<std::vector<Picture>> seen;
    for (int tick = 0; tick < 4; ++tick) {
        // Emitting the signal by hand runs a tick without waiting a second. The empty braces stand
        // for the private argument that Qt gives this signal.
        emit blink->timeout({});
        seen.push_back(leds(dialog));
    }
    // Here "on" is the half of the cycle in which all lamps are dark, and "off" the half in which
    // red and yellow are lit.
    const std::vector<Picture> on = {Picture::Dark, Picture::Dark, Picture::Dark};
    const std::vector<Picture> off = {Picture::RedLit, Picture::Dark, Picture::YellowLit};
    ASSERT_NE(seen[0], seen[1]);
    for (int tick = 0; tick < 4; ++tick) {
        // The comparison binds tighter than the conditional operator. With blinkPhase() false
        // after the fourth tick, ticks 0 and 2 are compared with seen[2], and ticks 1 and 3 with
        // seen[3], which demands a strict alternation.
        EXPECT_EQ(seen[tick], (tick % 2 == 0) == dialog.blinkPhase() ? seen[3] : seen[2]) << tick;
        EXPECT_TRUE(seen[tick] == on || seen[tick] == off) << tick;
    }

    // Lit, the second dark picture and dark: no blinking.
    answer(0, 0x16);  // red 1, yellow 1, green 2
    for (int tick = 0; tick < 2; ++tick) {
        emit blink->timeout({});
        EXPECT_EQ(leds(dialog),
                  (std::vector<Picture>{Picture::RedLit, Picture::DarkOther, Picture::YellowLit}));
    }
    answer(0, 0x01);  // green lit only
    dialog.drawLeds();
    EXPECT_EQ(leds(dialog), (std::vector<Picture>{Picture::Dark, Picture::GreenLit, Picture::Dark}));

    // Nothing happens while the window is hidden.
    dialog.hide();
    const bool phase = dialog.blinkPhase();
    emit blink->timeout({});
    EXPECT_EQ(dialog.blinkPhase(), phase);
}

TEST_F(StatusInfoDialogTest, AsksEveryTwoSecondsOnlyWhileIdleAndNeverAfterAnError)
{
    StatusInfoDialog dialog(ctx.context);
    router.setSlot(DialogSlotId::StatusInfo, &dialog);
    auto* timer = dialog.findChild<QTimer*>("statusTimer");
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 2000);

    // Not shown yet: no request.
    emit timer->timeout({});
    EXPECT_TRUE(dev().control.idle());

    dialog.show();
    // An acquisition runs: nothing is asked until it ends.
    dev().control.request(engine::ReqStep);
    // A tick during another request must leave the request word as it is, rather than add a status
    // request to it.
    emit timer->timeout({});
    EXPECT_EQ(dev().control.requests(), engine::ReqStep);
    dev().control.cancel();
    emit timer->timeout({});
    EXPECT_EQ(dev().control.requests(), engine::ReqReadStatus);

    // The read fails: buttons empty, LEDs grey, and the dialog asks no more.
    dev().control.cancel();
    // The decoded values are filled in and only the valid flag is cleared, so empty buttons prove
    // that the dialog obeys the flag and not the leftover values.
    answer(0xA5, 0x15);
    ws().statusInfo.StatusValid = 0;
    test::deliver(router, engine::NotifyNoAnswer);
    EXPECT_TRUE(dialog.communicationError());
    EXPECT_EQ(checkedButtons(dialog), std::vector<int>(8, 0));
    EXPECT_EQ(leds(dialog), std::vector<Picture>(3, Picture::Grey));
    emit timer->timeout({});
    // The request word was cleared before the failure, so an idle engine here means that this tick
    // asked for nothing.
    EXPECT_TRUE(dev().control.idle());
    router.setSlot(DialogSlotId::StatusInfo, nullptr);
}

TEST_F(StatusInfoDialogTest, LedPicturesAreDrawnInTheirColours)
{
    LedLamp lamp(LedLamp::Colour::Red);
    lamp.resize(64, 64);
    // Paints the lamp in the given picture and samples one point, an eighth of the size right of
    // and below the middle. In a 64 by 64 image that is pixel (40, 40).
    const auto centre = [&](Picture p) {
        lamp.setPicture(p);
        const QImage image = test::picture(lamp, ("led-" + std::to_string(static_cast<int>(p))).c_str());
        // Below the highlight, inside the lens.
        return image.pixelColor(image.width() / 2 + image.width() / 8,
                                image.height() / 2 + image.height() / 8);
    };
    const QColor red = centre(Picture::RedLit);
    EXPECT_GT(red.red(), 150);
    EXPECT_LT(red.green(), 100);
    const QColor green = centre(Picture::GreenLit);
    EXPECT_GT(green.green(), 120);
    EXPECT_LT(green.red(), 100);
    const QColor yellow = centre(Picture::YellowLit);
    EXPECT_GT(yellow.red(), 180);
    EXPECT_GT(yellow.green(), 150);
    EXPECT_LT(yellow.blue(), 100);
    const QColor dark = centre(Picture::Dark);
    const QColor darkOther = centre(Picture::DarkOther);
    // value() is the largest of the three colour channels, so this limit keeps the lens dark
    // whatever its tint.
    EXPECT_LT(dark.value(), 90);
    EXPECT_LT(darkOther.value(), 90);
    // The two dark states are told apart.
    lamp.setPicture(Picture::DarkOther);
    const QImage darkOtherImage = lamp.grab().toImage();
    lamp.setPicture(Picture::Dark);
    // Whole images are compared, because both pictures pass the brightness limit above and one
    // pixel need not show the difference.
    EXPECT_NE(lamp.grab().toImage(), darkOtherImage);
    const QColor grey = centre(Picture::Grey);
    EXPECT_GT(grey.value(), 150);
    // Nearly equal red and blue keep the unknown state free of a colour cast.
    EXPECT_LT(std::abs(grey.red() - grey.blue()), 10);

    // Drawn, not scaled: at twice the pixel density the edge stays one pixel wide.
    lamp.setPicture(Picture::RedLit);
    // 128 pixels at ratio 2 are 64 logical units, the size of the lamp. The pixel (80, 80) read
    // below is therefore the same spot as (40, 40) in centre().
    QPixmap sharp(128, 128);
    sharp.setDevicePixelRatio(2.0);
    sharp.fill(Qt::white);
    lamp.render(&sharp);
    EXPECT_EQ(sharp.toImage().size(), QSize(128, 128));
    EXPECT_GT(sharp.toImage().pixelColor(64 + 16, 64 + 16).red(), 150);
}

TEST_F(StatusInfoDialogTest, CopyNamesEveryConditionAndLed)
{
    StatusInfoDialog dialog(ctx.context);
    // 0x3D is 11 11 01. The text has to name the blinking state itself, not the lit or dark half a
    // lamp happens to show.
    answer(0xA5, 0x3D);  // red blinking, yellow blinking, green lit
    dialog.refreshButtons();
    // Emptied first, so text left by an earlier copy cannot satisfy the check.
    QGuiApplication::clipboard()->clear();
    dialog.findChild<QPushButton*>("copyToClipboard")->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              "Status Info\n"
              "Overvoltage: YES\n"
              "Undervoltage: NO\n"
              "Overtemperature: YES\n"
              "Digital Out: Low\n"
              "Jumper: Off\n"
              "Key Lock: Enabled\n"
              "Manual Setpoint: Disabled\n"
              "Reserve: Enabled\n"
              "LED RED: Blinking\n"
              "LED GREEN: On\n"
              "LED YELLOW: Blinking\n");
}

// The real engine under -TESTSIO: the dialog's own timer asks, the simulator answers status 0
// and LEDs 0xFF (all three blinking).
class StatusInfoWithEngine : public test::FrameFixture {};

TEST_F(StatusInfoWithEngine, TimerRequestsAndTheAnswerIsShown)
{
    build(true);
    frame->show();
    // Filled inside the callback and checked after it. A failed ASSERT in the lambda leaves only
    // the lambda, and the empty vectors then fail the checks below.
    std::vector<int> checked;
    std::vector<std::vector<Picture>> pictures;
    const bool opened = test::whileOpen<StatusInfoDialog>(*frame, CmdStatusInfo, [&](StatusInfoDialog& d) {
        EXPECT_EQ(frame->router().dialog(DialogSlotId::StatusInfo), &d);
        test::picture(d, "status-info-empty");
        ASSERT_TRUE(test::waitFor([&] { return ws().statusInfo.StatusValid.load() != 0; }, test::kHangMs));
        // A valid record does not yet mean that the dialog has redrawn. The second wait lasts
        // until a button of the first group is checked.
        ASSERT_TRUE(test::waitFor([&] { return checkedButtons(d)[0] != 0; }, test::kHangMs));
        checked = checkedButtons(d);
        for (int i = 0; i < 2; ++i) {
            pictures.push_back(leds(d));
            // Waiting for the phase to flip after each snapshot puts the two snapshots in opposite
            // halves of the blink cycle.
            const bool phase = d.blinkPhase();
            ASSERT_TRUE(test::waitFor([&] { return d.blinkPhase() != phase; }, test::kHangMs));
        }
        test::picture(d, "status-info-testsio");
    });
    ASSERT_TRUE(opened);
    // The same list as for status 0x00 in the test with hand-fed answers.
    EXPECT_EQ(checked, (std::vector<int>{1, 1, 1, 2, 2, 1, 1, 1}));
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_NE(pictures[0], pictures[1]);
    for (const auto& p : pictures) {
        EXPECT_TRUE(p == std::vector<Picture>(3, Picture::Dark) ||
                    p == (std::vector<Picture>{Picture::RedLit, Picture::GreenLit, Picture::YellowLit}));
    }
}

}  // namespace
}  // namespace pl::ui
