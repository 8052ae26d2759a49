// The calibration dialogs behind the main frame: the factory commands open them in their slots,
// and under -TESTSIO the real link loop and action engine answer their requests.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "FrameFixture.h"
#include "blocks/CalibrationDifferences.h"
#include "calibration/CalibrationDialog.h"
#include "frame/Commands.h"
#include "frame/MainFrame.h"
#include "frame/NotificationRouter.h"
#include "session/ValveSession.h"

namespace pl::ui {
namespace {

class CalibrationFrameTest : public test::FrameFixture {
protected:
    // Runs the command; `act` gets the dialog standing in `slot` once it is up. Whatever `act`
    // leaves open is closed, so a wrong slot fails the test instead of hanging it.
    bool runCommand(int command, DialogSlotId slot, std::function<void(DialogBase&)> act)
    {
        bool seen = false;
        QTimer::singleShot(0, [&] {
            if (DialogBase* d = frame->router().dialog(slot)) {
                seen = true;
                act(*d);
            }
            if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        });
        const bool ran = frame->command(command);
        return ran && seen;
    }
};

TEST_F(CalibrationFrameTest, FactoryCommandsOpenTheirDialogInTheirSlot)
{
    ws().flags.calibrationEnabled = true;
    build();
    struct Case {
        int command;
        DialogSlotId slot;
        const char* dialog;
    };
    const Case cases[] = {
        {CmdCalibration, DialogSlotId::Calibration, "calibrationDialog"},
        {CmdCalibrationMatrix, DialogSlotId::CalibrationMatrix, "calibrationMatrixDialog"},
        {CmdCalibration2, DialogSlotId::Calibration2, "calibrationSettingsDialog"},
    };
    for (const Case& c : cases) {
        QString name;
        EXPECT_TRUE(runCommand(c.command, c.slot, [&](DialogBase& d) { name = d.objectName(); }))
            << c.command;
        EXPECT_EQ(name, c.dialog);
        EXPECT_EQ(frame->router().dialog(c.slot), nullptr);
        // Closing without a change leaves the project as it was.
        EXPECT_FALSE(ws().projectModified);
    }
}

TEST_F(CalibrationFrameTest, AChangedSelectionMarksTheProjectModified)
{
    ws().flags.calibrationEnabled = true;
    build();
    ASSERT_TRUE(runCommand(CmdCalibration, DialogSlotId::Calibration, [](DialogBase& d) {
        d.findChild<QRadioButton*>("matrixDisplay")->click();
        d.findChild<QPushButton*>("close")->click();
    }));
    EXPECT_EQ(ws().calibrationData.SelectedMatrix, 3);
    EXPECT_TRUE(ws().projectModified);
    EXPECT_TRUE(frame->windowTitle().endsWith(" *]"));
}

TEST_F(CalibrationFrameTest, WithoutTheFactoryOptionNothingOpens)
{
    build();
    for (int command : {CmdCalibration, CmdCalibrationMatrix, CmdCalibration2}) {
        EXPECT_FALSE(frame->command(command)) << command;
    }
}

TEST_F(CalibrationFrameTest, WriteThenAutomaticReadUnderTheSimulatorFillsTheEchoes)
{
    ws().flags.calibrationEnabled = true;
    build(true);
    blocks::CalibrationData& block = ws().calibrationData;
    block.setMatrixWriteEnable(true);
    ws().calibrationCopyDone = true;
    block.SelectedMatrix = 7;
    block.SelectedTemperatureRange = 5;

    CalibrationDialog d(CalibrationDialog::Kind::Calibration, ui.context, frame.get());
    frame->router().setSlot(DialogSlotId::Calibration, &d);
    d.show();
    auto* value = d.findChild<QLineEdit*>("target4");
    value->selectAll();
    QTest::keyClicks(value, "42");
    emit value->editingFinished();
    d.findChild<QPushButton*>("write")->click();
    EXPECT_EQ(block.MatrixTarget[75][4], 42);
    EXPECT_FALSE(d.findChild<QPushButton*>("close")->isEnabled());

    // The simulator acknowledges the write and answers every row read with 1..10, the DAC
    // reads with 16 and 3, the temperature with 27.
    auto* echo = d.findChild<QLineEdit*>("echo4");
    // Close comes back once the engine has left the read's last step.
    auto* close = d.findChild<QPushButton*>("close");
    ASSERT_TRUE(test::waitFor([&] { return echo->text() == "5" && close->isEnabled(); }, 20000))
        << echo->text().toStdString();
    ASSERT_TRUE(ui.context.session().engineIdle());
    for (std::size_t row = 0; row < blocks::CalibrationData::Rows; ++row) {
        EXPECT_EQ(block.echoRowValid(row), blocks::CalibrationDifferences::rowInUse(row)) << row;
    }
    EXPECT_EQ(d.findChild<QLineEdit*>("offsetEcho")->text(), "784");
    EXPECT_EQ(d.findChild<QLineEdit*>("spanEcho")->text(), "784");
    EXPECT_EQ(d.findChild<QLineEdit*>("outsideEcho")->text(), "27");
    // The written value stays the target; the valve answered otherwise, and the radios say so.
    EXPECT_EQ(d.findChild<QLineEdit*>("target4")->text(), "42");
    EXPECT_TRUE(d.findChild<QRadioButton*>("range5")->autoFillBackground());
    EXPECT_TRUE(d.modified());
    frame->router().setSlot(DialogSlotId::Calibration, nullptr);
}

}  // namespace
}  // namespace pl::ui
