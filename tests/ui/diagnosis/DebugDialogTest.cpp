/*
 * Sets words in the device's link, control and engine directly and checks how the debug dialog
 * shows them. The dialog has ten label and value fields that its three tabs share, so a tab change
 * must rewrite them all. Values reach the screen through refresh(), through a tab change or
 * through the dialog's own timer. The fixture builds a new context and dialog for each test and
 * finds the widgets by object name.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <map>

#include "UiTestContext.h"
#include "diagnosis/DebugDialog.h"

namespace pl::ui {
namespace {

// Counts paint events per watched object. An entry appears only when a paint arrives, so an empty
// map means that no watched widget was redrawn. The filter returns false to let the event go on to
// the widget.
class PaintCounter : public QObject {
public:
    std::map<QObject*, int> paints;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) ++paints[watched];
        return false;
    }
};

class DebugDialogTest : public ::testing::Test {
protected:
    // Must stand before the dialog, which is built from its context and destroyed first.
    test::UiTestContext ctx;
    DebugDialog dialog{ctx.context};

    QLabel* label(int k) { return dialog.findChild<QLabel*>(QString("label%1").arg(k)); }
    QLabel* value(int k) { return dialog.findChild<QLabel*>(QString("value%1").arg(k)); }
    QTabBar* tabs() { return dialog.findChild<QTabBar*>("tabs"); }
};

TEST_F(DebugDialogTest, TabsAndFirstTabLabels)
{
    ASSERT_NE(tabs(), nullptr);
    ASSERT_EQ(tabs()->count(), 3);
    EXPECT_EQ(tabs()->tabText(0), "Var 0 - 9");
    EXPECT_EQ(tabs()->tabText(1), "Var 10- 19");
    EXPECT_EQ(tabs()->tabText(2), "Var 20- 29");
    EXPECT_EQ(dialog.windowTitle(), "Debug Dialog");
    // The names are padded to 17 characters, the length of ACTION_RETRY_STEP, so the texts in a
    // column are equally wide.
    EXPECT_EQ(label(0)->text(), "0: 0 THREAD_STEP      ");
    EXPECT_EQ(label(8)->text(), "8: 8 ACTION_RETRY_STEP");
    EXPECT_EQ(label(9)->text(), "9: 9 ACTION_SUB_CMD   ");
}

TEST_F(DebugDialogTest, ThirdTabLabelsSkipXeAndShowZeros)
{
    tabs()->setCurrentIndex(2);
    const char* names[] = {"x15", "x16", "x17", "x18", "x19", "x1A", "x1B", "x1C", "x1D", "x1E"};
    for (int k = 0; k < 10; ++k) {
        // Row k of this tab is variable 20 + k: k = 5 gives "25: " and "x1A" padded to 19
        // characters.
        EXPECT_EQ(label(k)->text(), QString("%1: %2").arg(20 + k).arg(QString(names[k]).leftJustified(19)));
        EXPECT_EQ(value(k)->text(), "0x00000000 ");
    }
    tabs()->setCurrentIndex(1);
    // With xE left out, the hexadecimal names run one ahead from row 14 on: variable 15 is x10,
    // which is 16.
    EXPECT_EQ(label(3)->text(), QString("13: ") + QString("xD").leftJustified(19));
    EXPECT_EQ(label(4)->text(), QString("14: ") + QString("xF").leftJustified(19));
    EXPECT_EQ(label(5)->text(), QString("15: ") + QString("x10").leftJustified(19));
}

TEST_F(DebugDialogTest, RowsShowTheirWords)
{
    engine::Device& dev = *ctx.device;
    dev.link.PublishedLinkStep = 7;
    dev.control.request(0xFFFFFFFFu);  // all bits set must still be drawn
    dev.link.PublishedSendState = 2;
    dev.link.PublishedReceiveState = 3;
    dev.link.PublishedReceiveRetryCount = 1;
    dev.engine.ActionStep = 0x1234;
    dev.engine.AnswerErrorCount = 4;
    dev.engine.RestartStep = 0x310;
    // A negative command shows as its 32-bit two's complement, so -2 reads 0xFFFFFFFE.
    dev.engine.CurrentCommand = -2;
    dialog.refresh();
    const std::map<int, QString> expected = {
        {0, "0x00000007 "}, {1, "0xFFFFFFFF "}, {2, "0x00000002 "}, {3, "0x00000003 "}, {4, "0x00000001 "},
        {5, "0x00000000 "}, {6, "0x00001234 "}, {7, "0x00000004 "}, {8, "0x00000310 "}, {9, "0xFFFFFFFE "}};
    for (const auto& [k, text] : expected) EXPECT_EQ(value(k)->text(), text) << "row " << k;
}

TEST_F(DebugDialogTest, SwitchingBackShowsTheTabsOwnValues)
{
    ctx.device->engine.ActionStep = 9;
    dialog.refresh();
    tabs()->setCurrentIndex(2);
    EXPECT_EQ(value(6)->text(), "0x00000000 ");
    tabs()->setCurrentIndex(0);
    // Nothing changed meanwhile, yet the shared fields must show tab 1 again.
    EXPECT_EQ(value(6)->text(), "0x00000009 ");
}

TEST_F(DebugDialogTest, OnlyChangedValuesAreRedrawn)
{
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Lets the paints caused by showing the window pass before the counting starts.
    QTest::qWait(50);
    PaintCounter counter;
    for (int k = 0; k < 10; ++k) value(k)->installEventFilter(&counter);

    dialog.refresh();  // nothing changed
    QTest::qWait(50);
    EXPECT_TRUE(counter.paints.empty());

    ctx.device->engine.ActionStep = 1;
    dialog.refresh();
    QTest::qWait(50);
    EXPECT_GT(counter.paints[value(6)], 0);
    for (int k = 0; k < 10; ++k) {
        if (k != 6) {
            EXPECT_EQ(counter.paints[value(k)], 0) << "field " << k;
        }
    }
}

TEST_F(DebugDialogTest, TimerShowsAChangeWithoutBeingAsked)
{
    // No refresh() here: qWaitFor runs the event loop, and the dialog's timer has to pick the
    // change up.
    ctx.device->link.PublishedSendState = 5;
    EXPECT_TRUE(QTest::qWaitFor([&] { return value(2)->text() == "0x00000005 "; }, 1000));
    auto* timer = dialog.findChild<QTimer*>("refreshTimer");
    ASSERT_NE(timer, nullptr);
    EXPECT_LE(timer->interval(), 100);
}

}  // namespace
}  // namespace pl::ui
