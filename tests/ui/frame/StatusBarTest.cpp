/*
 * Checks the two status bars of the main frame by reading their pane texts. Most tests build the
 * frame, change the workspace or device state, call statusRefresh() and compare the panes, so no
 * test but the timer's has to wait for a tick. The panes draw on the project data, the parameter
 * set last read from the device, the language texts and the state of the link. The bar font is
 * checked on its own, without a frame.
 */
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <fstream>

#include "FrameFixture.h"
#include "Workspace.h"
#include "core/text/PeImageBuilder.h"
#include "engine/EngineState.h"
#include "frame/MainFrame.h"
#include "frame/StatusBars.h"

namespace pl::ui {
namespace {

class StatusBarTest : public test::FrameFixture {
protected:
    // Gives the four permanent panes in a fixed order, upper bar first, so that a test can compare
    // them as one list.
    QStringList panes()
    {
        StatusBars* bars = frame->statusBars();
        return {bars->paneText(StatusBars::UpperName), bars->paneText(StatusBars::UpperSetpoint),
                bars->paneText(StatusBars::LowerFile), bars->paneText(StatusBars::LowerParameterSet)};
    }
};

TEST_F(StatusBarTest, PanesShowTheirTemplatesUntilTheFirstRefresh)
{
    build();
    EXPECT_EQ(panes(), (QStringList{"Project: MMMMMMMMMMMMMMMMMMMMMMMM", QString(30, 'M'),
                                    "Project: MMMMMMMMMMMMMMMMMMMMMMMM", QString(30, 'M')}));
}

TEST_F(StatusBarTest, StartUpPanesAfterTheFirstRefresh)
{
    build();
    frame->statusBars()->statusRefresh();
    EXPECT_EQ(panes(),
              (QStringList{"Project: UNKNOWN", "Setpoint: --", "File: UNKNOWN.RGL", "Parameter Set: --"}));
    EXPECT_TRUE(ui.messages.shown.size() == 1u);  // only the caution: no lookup message
}

TEST_F(StatusBarTest, TheOneSecondTimerRefreshes)
{
    build();
    // No refresh is called here, so the text can only change through the timer. The limit of 2500
    // ms leaves room for two ticks.
    EXPECT_TRUE(test::waitFor(
        [&] { return frame->statusBars()->paneText(StatusBars::UpperName) == QString("Project: UNKNOWN"); },
        2500));
}

TEST_F(StatusBarTest, ASilentValveDuringARequestIsShownWithItsPortAndHowLong)
{
    build();
    // All eight slots get the same path, so the expected text does not depend on which slot the
    // request uses.
    for (int slot = 0; slot < 8; ++slot) dev().port.setDevicePath(slot, "/dev/ttyUSB3");
    std::int64_t now = 0;
    StatusBars* bars = frame->statusBars();
    // The bars take their time from this variable, so seconds of silence pass without waiting. The
    // lambda holds a reference to now, which waitingAt() sets before each refresh.
    bars->setClock([&] { return now; });
    const auto waitingAt = [&](std::int64_t ms) {
        now = ms;
        bars->statusRefresh();
        return bars->paneText(StatusBars::Waiting);
    };
    EXPECT_EQ(waitingAt(0), "");
    EXPECT_EQ(waitingAt(5000), "") << "idle: nothing is awaited";
    dev().control.request(engine::ReqReadParameters);
    // Silence counts from the last idle refresh at 5000, not from 0, so one millisecond short of
    // the limit still shows nothing.
    EXPECT_EQ(waitingAt(5000 + StatusBars::kSilentMs - 1), "");
    // 8200 - 5000 = 3200 ms, shown as whole seconds: 3 s. The refresh in between did not restart
    // the count.
    EXPECT_EQ(waitingAt(8200), "Waiting for the valve on /dev/ttyUSB3: no answer for 3 s");
    // A byte from the valve: it is not silent.
    dev().link.RingWriteIndex.store(dev().link.RingWriteIndex.load() + 1);
    EXPECT_EQ(waitingAt(8300), "");
    // The write index had moved at 8300, which restarted the count: 9400 - 8300 = 1100 ms gives 1
    // s.
    EXPECT_EQ(waitingAt(9400), "Waiting for the valve on /dev/ttyUSB3: no answer for 1 s");
    dev().control.cancel();
    // Once the request is cancelled nothing is awaited, however long the valve has been silent.
    EXPECT_EQ(waitingAt(12000), "");
}

TEST_F(StatusBarTest, StatesFollowTheParameterSetLastRead)
{
    build();
    struct Case {
        std::uint8_t readValid;
        std::int32_t adjustment;
        std::int32_t setting;
        const char* setpoint;
        const char* parameterSet;
    };
    // The two values read in opposite ways: 1 is "Custom" for the setpoint but "Factory" for the
    // parameter set. Values without a name, such as 2 and 5, show "--", and so does every value
    // while READ_VALID is 0.
    const Case cases[] = {
        {1, 1, 1, "Setpoint: Custom", "Parameter Set: Factory"},
        {1, 0, 0, "Setpoint: Normal (0 - 100%)", "Parameter Set: Custom"},
        {1, 2, 5, "Setpoint: --", "Parameter Set: --"},
        {0, 1, 1, "Setpoint: --", "Parameter Set: --"},  // not a complete read
    };
    for (const Case& c : cases) {
        ws().deviceParameterSet.READ_VALID = c.readValid;
        ws().deviceParameterSet.SETPOINT_ADJUSTMENT = c.adjustment;
        ws().deviceParameterSet.PARAMETER_SETTING = c.setting;
        frame->statusBars()->statusRefresh();
        EXPECT_EQ(frame->statusBars()->paneText(StatusBars::UpperSetpoint), c.setpoint);
        EXPECT_EQ(frame->statusBars()->paneText(StatusBars::LowerParameterSet), c.parameterSet);
    }
}

TEST_F(StatusBarTest, NameAndFileFollowTheProject)
{
    build();
    ws().projectInfo.setText(blocks::ProjectInfo::Text::ProjectName, "Line 4 dosing");
    ws().projectInfo.setText(blocks::ProjectInfo::Text::FileName, "dosing.RGL");
    frame->statusBars()->statusRefresh();
    EXPECT_EQ(frame->statusBars()->paneText(StatusBars::UpperName), "Project: Line 4 dosing");
    EXPECT_EQ(frame->statusBars()->paneText(StatusBars::LowerFile), "File: dosing.RGL");
    EXPECT_EQ(frame->statusBars()->snapshot().projectName, "Line 4 dosing");
}

TEST_F(StatusBarTest, AMissingTextIsReportedAtEachRefreshButNeverInABoxOverItsOwnBox)
{
    build();
    QTemporaryDir dir;
    const std::string library = (dir.path() + "/Lang_dll.DLL").toStdString();
    {
        // Every text of the status bar except 129 ("Setpoint: ").
        const auto image = text::testing::PeImageBuilder()
                               .string(4, "Datei: ")
                               .string(8, "--")
                               .string(10, "Projekt: ")
                               .string(133, "Parametersatz: ")
                               .build();
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before loadLibrary() opens it.
        std::ofstream(library, std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    }
    ASSERT_TRUE(ws().texts.loadLibrary(library));

    // While a box is up the one-second refresh keeps running; here it runs three times in it.
    int depth = 0;
    // Greatest number of boxes that were open at the same time; 1 means that none was opened from
    // within another.
    int deepest = 0;
    // Drops the caution recorded during build(), so that the counts below cover the refreshes
    // alone.
    ui.messages.clear();
    ui.messages.whileShown = [&](const Message&) {
        deepest = std::max(deepest, ++depth);
        // The depth limit ends the recursion if a nested refresh does open a box, so that the test
        // fails instead of overflowing the stack.
        for (int tick = 0; tick < 3 && depth < 5; ++tick) frame->statusBars()->statusRefresh();
        --depth;
    };
    frame->statusBars()->statusRefresh();
    EXPECT_EQ(deepest, 1);
    ASSERT_EQ(ui.messages.shown.size(), 1u);
    EXPECT_EQ(ui.messages.shown[0].text, " IDS 129 not found ");
    EXPECT_EQ(ui.messages.shown[0].caption, " Lang Dll ");
    // The missing text is replaced by the program's own, so the pane stays readable although the
    // lookup failed.
    EXPECT_EQ(frame->statusBars()->paneText(StatusBars::UpperSetpoint), "Setpoint: --");

    // The next refresh after the box has gone reports again.
    frame->statusBars()->statusRefresh();
    ASSERT_EQ(ui.messages.shown.size(), 2u);
    EXPECT_EQ(ui.messages.shown[1].text, " IDS 129 not found ");
}

TEST_F(StatusBarTest, LowerBarIsAtTheBottomAndPanesFitTheirTemplates)
{
    build();
    frame->resize(1024, 768);
    frame->show();
    // The layout has to be settled before positions and widths are compared.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    StatusBars* bars = frame->statusBars();
    EXPECT_GT(bars->lowerBar()->geometry().top(), bars->upperBar()->geometry().top());
    const QFontMetrics metrics(bars->barFont());
    auto* pane = bars->upperBar()->findChild<QLabel*>("projectPane");
    ASSERT_NE(pane, nullptr);
    // The width is measured with the bar's own font; the template is the text the pane starts
    // with.
    EXPECT_GE(pane->width(), metrics.horizontalAdvance("Project: MMMMMMMMMMMMMMMMMMMMMMMM"));
}

TEST(StatusBarFont, SmallerByTheScreenClass)
{
    QFont window;
    window.setPixelSize(20);
    // The sizes derive from the line height of the window font, not from its 20 pixels. With a
    // height of 24 the bar font would be 20 pixels at width 1024 and 18 at width 800.
    const int height = QFontMetrics(window).height();
    EXPECT_EQ(StatusBars::barFontFor(window, 1024).pixelSize(), height - 4);
    EXPECT_EQ(StatusBars::barFontFor(window, 800).pixelSize(), height - 6);
    EXPECT_EQ(StatusBars::barFontFor(window, 800).weight(), QFont::Medium);
}

}  // namespace
}  // namespace pl::ui
