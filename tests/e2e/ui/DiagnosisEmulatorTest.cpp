// The four diagnosis windows behind the main frame, on the real serial stack against
// valve-emulator on a pseudo-terminal.
#include <gtest/gtest.h>

#include <QFile>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "diagnosis/LedLamp.h"
#include "diagnosis/SerialSetpointDialog.h"
#include "diagnosis/StatusInfoDialog.h"
#include "diagnosis/TestFunctionDialog.h"
#include "diagnosis/ValveInfoDialog.h"
#include "support/ValveEmulatorProcess.h"
#include "ui/diagnosis/DiagnosisTestSupport.h"

namespace pl::ui {
namespace {

using Picture = LedLamp::Picture;

// The frame's device side on valve-emulator instead of the built-in simulator.
class DiagnosisEmulatorTest : public test::FrameFixture {
protected:
    void SetUp() override
    {
        // Set before the emulator starts, since the path goes in as its --log argument and
        // valveLog() reads the same file.
        logPath = scratch.path() + "/valve.log";
        emulator = std::make_unique<pl::test::ValveEmulatorProcess>(
            std::vector<std::string>{"--log", logPath.toStdString()});
        ASSERT_FALSE(emulator->path().empty())
            << "valve-emulator did not start: " << pl::test::valveEmulatorPath();
        buildOnDevice(emulator->path());
    }
    void TearDown() override
    {
        // The base teardown comes first, so the valve's end of the pseudo-terminal still exists
        // while it runs.
        FrameFixture::TearDown();
        emulator.reset();
    }
    // The telegrams the valve received, one line each.
    QString valveLog() const
    {
        QFile f(logPath);
        // Each call reads the whole file afresh. A log that can't be opened gives an empty string,
        // so waits on it go on and counts are 0.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    static QString field(QWidget& d, const char* name) { return d.findChild<QLineEdit*>(name)->text(); }
    // Enters the text key by key and then sends the focus-out event by hand, because a line edit
    // reports editingFinished on Return or on losing focus, and these key clicks cause neither.
    // sendEvent() delivers at once, so the edit has handled the event when this returns.
    static void type(QLineEdit* edit, const QString& text)
    {
        edit->clear();
        QTest::keyClicks(edit, text);
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(edit, &out);
    }
    // Asks the valve for its status and LEDs through the engine, outside any window.
    Picture yellowLedNow()
    {
        // Cleared before the request, so that a status left from an earlier read can't end the
        // wait below.
        ws().statusInfo.StatusValid = 0;
        dev().control.request(engine::ReqReadStatus);
        if (!test::waitFor([&] { return dev().control.idle() && ws().statusInfo.StatusValid.load() != 0; },
                           test::kHangMs)) {
            // Grey means no answer in time; it differs from both YellowLit and Dark, so the
            // callers' comparisons fail.
            return Picture::Grey;
        }
        return LedLamp::pictureFor(LedLamp::Colour::Yellow, ws().statusInfo.YellowLed.load(), false);
    }

    std::unique_ptr<pl::test::ValveEmulatorProcess> emulator;
    QString logPath;
};

TEST_F(DiagnosisEmulatorTest, ValveInfoReadsTheValvesIdentity)
{
    const bool opened = test::whileOpen<ValveInfoDialog>(*frame, CmdValveInfo, [&](ValveInfoDialog& d) {
        d.findChild<QPushButton*>("readValveInfo")->click();
        // The field shows " -- " until a read has filled it. The other fields get no wait of their
        // own, so they must be filled no later than the serial number.
        ASSERT_TRUE(test::waitFor([&] { return field(d, "serialNumber") != " -- "; }, test::kHangMs));
        test::picture(d, "valve-info-emulator");
        EXPECT_EQ(field(d, "firmware"), "23");
        EXPECT_EQ(field(d, "partNumber"), "62 460130---002");
        EXPECT_EQ(field(d, "serialNumber"), "104729");
        EXPECT_EQ(field(d, "productionWeek"), "31");
        EXPECT_EQ(field(d, "productionYear"), "24");
        EXPECT_EQ(field(d, "operatingDays"), "68");
        EXPECT_EQ(field(d, "operatingHours"), "14");
        EXPECT_EQ(field(d, "calibrationYear"), "24");
        EXPECT_EQ(field(d, "calibrationMonth"), "05");
        EXPECT_EQ(field(d, "calibrationDay"), "17");
        EXPECT_EQ(field(d, "calibrationCounter"), "2");
        EXPECT_EQ(field(d, "calibrationStatus"), "1");
        EXPECT_EQ(field(d, "valveTemperature"), "31");
        EXPECT_EQ(field(d, "calibrationTemperature"), "23");
    });
    ASSERT_TRUE(opened);
    EXPECT_TRUE(ui.messages.shown.empty()) << ui.messages.texts().join('|').toStdString();
}

TEST_F(DiagnosisEmulatorTest, StatusInfoPollsTheValve)
{
    const bool opened = test::whileOpen<StatusInfoDialog>(*frame, CmdStatusInfo, [&](StatusInfoDialog& d) {
        // The first request goes out at the 2 s tick.
        ASSERT_TRUE(
            test::waitFor([&] { return d.findChild<QRadioButton*>("jumper1")->isChecked(); }, test::kHangMs));
        EXPECT_TRUE(d.findChild<QRadioButton*>("overvoltage1")->isChecked());
        EXPECT_TRUE(d.findChild<QRadioButton*>("undervoltage1")->isChecked());
        EXPECT_EQ(d.findChild<LedLamp*>("ledGreen")->picture(), Picture::GreenLit);
        EXPECT_EQ(d.findChild<LedLamp*>("ledYellow")->picture(), Picture::Dark);
        // And again two seconds later.
        const int reads = valveLog().count("STR value");
        // Compared with a count taken just before, so only a request made after that one ends the
        // wait.
        ASSERT_TRUE(test::waitFor([&] { return valveLog().count("STR value") > reads; }, test::kHangMs));
        test::picture(d, "status-info-emulator");
    });
    ASSERT_TRUE(opened);
    // Closed: no more status requests.
    const int reads = valveLog().count("STR value");
    // Longer than the 2 s tick, so a poll that went on after closing would add a line; qWait()
    // keeps the event loop running meanwhile.
    QTest::qWait(2500);
    EXPECT_EQ(valveLog().count("STR value"), reads);
}

TEST_F(DiagnosisEmulatorTest, SerialSetpointDrivesTheValveAndLetsGo)
{
    // Filled inside the lambda and compared after the window has closed. It starts as Grey, which
    // can't pass for YellowLit if the lambda leaves early.
    Picture whileOn = Picture::Grey;
    const bool opened =
        test::whileOpen<SerialSetpointDialog>(*frame, CmdSerialSetpoint, [&](SerialSetpointDialog& d) {
            type(d.findChild<QLineEdit*>("setpoint"), "37.7");
            d.findChild<QPushButton*>("transmit")->click();
            auto* off = d.findChild<QPushButton*>("switchOff");
            ASSERT_TRUE(test::waitFor([&] { return off->isEnabled(); }, test::kHangMs));
            // The setpoint travels in half units: 37.7 x 2 = 75.4, sent as 75.
            EXPECT_TRUE(valveLog().contains("STS value 75"));
            EXPECT_FALSE(d.findChild<QPushButton*>("close")->isEnabled());
            // The valve shows it follows the line: its yellow LED is lit.
            whileOn = yellowLedNow();
            // The status read kept the engine busy; a tick of the window may have disabled Off
            // meanwhile, and the next one enables it again.
            ASSERT_TRUE(test::waitFor([&] { return off->isEnabled(); }, test::kHangMs));
            off->click();
            // The log line shows that the valve got the release, idle() that the engine is done
            // with it. The Close button is the window's own state, hence the separate wait after
            // this one.
            ASSERT_TRUE(test::waitFor(
                [&] { return dev().control.idle() && valveLog().contains("RTS value 0"); }, test::kHangMs));
            ASSERT_TRUE(test::waitFor([&] { return d.findChild<QPushButton*>("close")->isEnabled(); },
                                      test::kHangMs));
            d.findChild<QPushButton*>("close")->click();
        });
    ASSERT_TRUE(opened);
    EXPECT_EQ(whileOn, Picture::YellowLit);
    // Asked again with the window closed: a dark lamp shows that the valve no longer follows the
    // line.
    EXPECT_EQ(yellowLedNow(), Picture::Dark);
    EXPECT_TRUE(ui.messages.shown.empty()) << ui.messages.texts().join('|').toStdString();
}

TEST_F(DiagnosisEmulatorTest, TestFunctionWritesAndReadsBack)
{
    QString echo;
    const bool opened =
        test::whileOpen<TestFunctionDialog>(*frame, CmdTestFunction, [&](TestFunctionDialog& d) {
            d.findChild<QRadioButton*>("modeStep")->click();
            type(d.findChild<QLineEdit*>("testTime"), "2.5");
            d.findChild<QPushButton*>("write")->click();
            auto* read = d.findChild<QPushButton*>("read");
            ASSERT_TRUE(test::waitFor([&] { return read->isEnabled(); }, test::kHangMs));
            // The test time travels in tenths: the typed 2.5 is sent as 25.
            EXPECT_TRUE(valveLog().contains("RSS value 25"));
            read->click();
            // The echo alone isn't enough: Read being enabled again shows that the window is ready
            // before the colours are checked.
            ASSERT_TRUE(test::waitFor([&] { return field(d, "modeEcho") != " -- " && read->isEnabled(); },
                                      test::kHangMs));
            echo = field(d, "modeEcho");
            // After the read-back no mode button may carry a marking colour, neither the chosen
            // one nor the others.
            for (int m = 0; m < TestFunctionDialog::kModeCount; ++m) {
                EXPECT_EQ(d.radioColour(m), TestFunctionDialog::plainColour()) << m;
            }
            test::picture(d, "test-function-emulator");
        });
    ASSERT_TRUE(opened);
    EXPECT_EQ(echo, "Step");
    // The valve runs it: its yellow LED says so.
    EXPECT_EQ(yellowLedNow(), Picture::YellowLit);
}

}  // namespace
}  // namespace pl::ui
