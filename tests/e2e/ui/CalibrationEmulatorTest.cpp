// The Calibration dialog against valve-emulator on a pseudo-terminal, through the main frame's
// real link loop, action engine and notification routing: read, copy, edit, write, and the
// read-back that shows the valve took the values.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <memory>

#include "FrameFixture.h"
#include "calibration/CalibrationDialog.h"
#include "frame/NotificationRouter.h"
#include "session/ValveSession.h"
#include "support/ValveEmulatorProcess.h"

namespace pl::ui {
namespace {

class CalibrationEmulatorTest : public test::FrameFixture {
protected:
    void TearDown() override
    {
        if (frame != nullptr) frame->router().setSlot(DialogSlotId::Calibration, nullptr);
        dialog.reset();
        test::FrameFixture::TearDown();
    }

    void startAgainst(const std::string& device)
    {
        ws().flags.calibrationEnabled = true;
        bridge = std::make_unique<EngineBridge>();
        workers = std::make_unique<engine::EngineHost>(ui.workspace->records(), *ui.device, *bridge);
        frame = std::make_unique<MainFrame>(ui.context, workers.get(), bridge.get(), &chooser);
        frame->createWindow();
        dev().port.setDevicePath(0, device);
        dev().link.ComPortIndex.store(0);
    }

    void openDialog()
    {
        dialog = std::make_unique<CalibrationDialog>(CalibrationDialog::Kind::Calibration, ui.context,
                                                     frame.get());
        frame->router().setSlot(DialogSlotId::Calibration, dialog.get());
        dialog->show();
    }

    QLineEdit* edit(const char* name) { return dialog->findChild<QLineEdit*>(name); }
    QPushButton* button(const char* name) { return dialog->findChild<QPushButton*>(name); }
    QRadioButton* radio(const char* name) { return dialog->findChild<QRadioButton*>(name); }
    void type(QLineEdit* e, const char* text)
    {
        e->selectAll();
        QTest::keyClicks(e, text);
        emit e->editingFinished();
    }
    bool anyMarked()
    {
        for (QRadioButton* b : dialog->findChildren<QRadioButton*>()) {
            if (b->autoFillBackground()) return true;
        }
        return false;
    }
    // Until the engine has left its last step and the field shows the text: only then may the
    // test read the block the engine fills.
    bool waitUntilShown(const char* field, const QString& text)
    {
        return test::waitFor([&] { return ui.context.session().engineIdle() && edit(field)->text() == text; },
                             60000);
    }

    std::unique_ptr<CalibrationDialog> dialog;
};

TEST_F(CalibrationEmulatorTest, ReadCopyEditWriteAndSeeTheEchoes)
{
    pl::test::ValveEmulatorProcess emulator({});
    ASSERT_FALSE(emulator.path().empty())
        << "valve-emulator did not start: " << pl::test::valveEmulatorPath();
    startAgainst(emulator.path());
    // A factory project file brings the write enable.
    blocks::CalibrationData& block = ws().calibrationData;
    block.setMatrixWriteEnable(true);
    block.SelectedMatrix = 7;
    block.SelectedTemperatureRange = 5;
    openDialog();

    button("read")->click();
    // The emulator's row 75 (row code 190) holds 100 + 19 x 7 + i x 13, as bytes.
    ASSERT_TRUE(waitUntilShown("echo4", "29")) << edit("echo4")->text().toStdString();
    EXPECT_FALSE(button("write")->isEnabled());

    button("copy")->click();
    EXPECT_EQ(edit("target4")->text(), "29");
    EXPECT_TRUE(button("write")->isEnabled());
    EXPECT_FALSE(anyMarked());

    type(edit("target4"), "42");
    type(edit("offsetTarget"), "1000");
    type(edit("outsideTarget"), "33");
    EXPECT_TRUE(radio("range5")->autoFillBackground());
    EXPECT_TRUE(radio("matrixSensorSpan")->autoFillBackground());

    button("write")->click();
    // The write is followed by a read of its own: the valve's answers equal what was sent.
    ASSERT_TRUE(waitUntilShown("echo4", "42")) << edit("echo4")->text().toStdString();
    EXPECT_EQ(edit("offsetEcho")->text(), "1000");
    EXPECT_EQ(edit("outsideEcho")->text(), "33");
    EXPECT_FALSE(anyMarked());
    EXPECT_EQ(block.MatrixEcho[75][4], 42);
    EXPECT_TRUE(block.echoRowValid(0));
    EXPECT_TRUE(ui.messages.texts().filter("Error").isEmpty()) << ui.messages.texts().join("|").toStdString();

    button("close")->click();
    EXPECT_TRUE(dialog->modified());
}

}  // namespace
}  // namespace pl::ui
