// End to end: the main window with its real worker threads records from valve-emulator on a
// pseudo-terminal; the technician sets up, watches, zooms, reads the cursor and exports.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>

#include "FrameFixture.h"
#include "frame/DialogHost.h"
#include "scope/ScopeExportChooser.h"
#include "scope/ScopeSetupDialog.h"
#include "scope/ScopeView.h"
#include "support/ValveEmulatorProcess.h"

namespace pl::ui::test {
namespace {

class SavingChooser : public ScopeExportChooser {
public:
    std::optional<Target> next;
    std::optional<Target> choose(QWidget*, const QString&, const QString&, const QString&) override
    {
        auto answer = next;
        next.reset();
        return answer;
    }
};

class ScopeRecordingTest : public FrameFixture {
protected:
    void SetUp() override
    {
        valve = std::make_unique<pl::test::ValveEmulatorProcess>(
            std::vector<std::string>{"--baud", "19200", "--pace"});
        ASSERT_FALSE(valve->path().empty())
            << "valve-emulator did not start: " << pl::test::valveEmulatorPath();
        bridge = std::make_unique<EngineBridge>();
        workers = std::make_unique<engine::EngineHost>(ws().records(), *ui.device, *bridge);
        frame = std::make_unique<MainFrame>(ui.context, workers.get(), bridge.get(), &chooser);
        frame->createWindow();
        dev().port.setDevicePath(0, valve->path());
        dev().link.ComPortIndex.store(0);
        frame->resize(1400, 1100);
        frame->show();
        frame->scopeView()->setExportChooser(&exports);
    }

    void TearDown() override
    {
        FrameFixture::TearDown();
        valve.reset();
    }

    // Runs the Setup command and lets the technician fill the dialog.
    void setUp(const std::function<void(ScopeSetupDialog&)>& fill)
    {
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<ScopeSetupDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            fill(*d);
            d->accept();
        });
        ASSERT_TRUE(frame->command(CmdScopeSetup));
    }

    // Starts the recording and watches it arrive until the engine is done.
    void record(int timeoutMs, bool rollStop)
    {
        ASSERT_TRUE(frame->command(CmdStartAcquisition));
        int furthest = 0;
        bool progressed = false;
        ASSERT_TRUE(waitFor(
            [&] {
                furthest = std::max(furthest, frame->scopeView()->state().progressX);
                progressed = progressed || dev().engine.AcquisitionRunning.load() != 0;
                return progressed && dev().control.idle();
            },
            timeoutMs));
        // The end of the recording repaints the whole view: the progress bar is gone.
        EXPECT_TRUE(waitFor([&] { return frame->scopeView()->state().progressX == 0; }, kHangMs));
        EXPECT_GT(furthest, 0);
        // A roll recording stops a running stream: its first stop answer may fail and is retried.
        if (!rollStop) {
            EXPECT_EQ(dev().engine.AnswerErrorCount.load(), 0);
        }
        EXPECT_TRUE(ui.messages.shown.size() == 1u) << "only the caution at start";
    }

    QStringList exportData(bool whole)
    {
        const QString path = QDir(scratch.path()).filePath(whole ? "whole.csv" : "window.csv");
        exports.next = ScopeExportChooser::Target{path, whole};
        EXPECT_TRUE(frame->command(CmdExportData));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    static double column(const QString& row, int k) { return row.split(',').at(k).toDouble(); }

    std::unique_ptr<pl::test::ValveEmulatorProcess> valve;
    SavingChooser exports;
};

TEST_F(ScopeRecordingTest, StepRecordingIsWatchedZoomedReadAndExported)
{
    setUp([](ScopeSetupDialog& d) {
        d.findChild<QRadioButton*>("modeStep")->click();
        d.findChild<QLineEdit*>("acquisitionTime")->setText("4");
        d.findChild<QLineEdit*>("setpointBegin")->setText("20.0");
        d.findChild<QLineEdit*>("setpointEnd")->setText("80.0");
    });
    ASSERT_EQ(ws().scopeSetup.AcquisitionTime, 4);
    record(30000, false);
    EXPECT_EQ(ws().scopeSetup.AcquisitionTimeEcho, 4);

    // Every sample arrived: the setpoint steps from 20 to 80 % within the record.
    const QStringList all = exportData(true);
    ASSERT_EQ(all.size(), 1001);
    EXPECT_EQ(all[0],
              "time [s],Setpoint [%],Internal Sensor [%],Digital Output [0/1],Shut Off [0/1],Autosafe [0/1],"
              "Digital Input [0/1]");
    EXPECT_NEAR(column(all[1], 1), 20.0, 0.5);
    EXPECT_NEAR(column(all[1000], 1), 80.0, 0.5);
    EXPECT_EQ(all[1000].section(',', 0, 0), "3.996");
    int stepRow = 1;
    while (stepRow < 1000 && column(all[stepRow], 1) < 50.0) ++stepRow;
    ASSERT_LT(stepRow, 1000);
    const double stepTime = column(all[stepRow], 0);

    // Zoom around the step and read the setpoint on either side of it.
    ScopeView* view = frame->scopeView();
    const int stepX = 430 + static_cast<int>(stepTime / 4.0 * 700.0);
    view->zoomTo({stepX - 35, 120, stepX + 35, 590});
    EXPECT_LT(view->state().windowEnd - view->state().windowStart, 0.5f);
    const QStringList shown = exportData(false);
    EXPECT_GT(shown.size(), 50);
    EXPECT_LT(shown.size(), 130);
    EXPECT_NEAR(column(shown[1], 0), view->state().windowStart, 0.0021);
    view->readoutField()->setText(QString::number(stepTime - 0.02, 'f', 3));
    view->readoutField()->setFocus();
    view->handleCommand(CmdEnter);
    EXPECT_NEAR(view->state().readoutAnalog[0], 20.0, 0.5);
    view->readoutField()->setText(QString::number(stepTime + 0.02, 'f', 3));
    view->handleCommand(CmdEnter);
    EXPECT_NEAR(view->state().readoutAnalog[0], 80.0, 0.5);
}

TEST_F(ScopeRecordingTest, TriggerRecordingShowsTheTriggerAtOneTenth)
{
    setUp([](ScopeSetupDialog& d) {
        d.findChild<QRadioButton*>("modeTrigger")->click();
        d.findChild<QLineEdit*>("acquisitionTime")->setText("4");
        d.findChild<QComboBox*>("triggerChannel")->setCurrentIndex(8);  // Binary Channel 4, the digital input
        d.findChild<QRadioButton*>("slopeRising")->click();
    });
    record(40000, true);
    // Time, two analog channels (3 and 4 are off), then the four binary ones.
    constexpr int kDigitalInputColumn = 6;
    // The newest sample is at 0 s, the oldest at 4 s; the rise lies a tenth into the record.
    const QStringList all = exportData(true);
    ASSERT_EQ(all.size(), 1001);
    EXPECT_EQ(all[1].section(',', 0, 0), "4.000");
    int rise = 1;
    while (rise < 1000 && column(all[rise], kDigitalInputColumn) == 0.0) ++rise;
    EXPECT_NEAR(rise - 1, 101, 2);
    EXPECT_EQ(column(all[rise], kDigitalInputColumn), 1.0);
}

}  // namespace
}  // namespace pl::ui::test
