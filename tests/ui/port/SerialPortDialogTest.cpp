/*
 * Checks which choices made in the serial port dialog reach the device's link state, its port and
 * the settings file, and which are dropped. A test usually writes the file into a temporary
 * directory, loads the link from it, and then either builds the dialog directly to inspect its
 * controls or opens it modally through run(). For a modal run the user's actions must be queued
 * with whenModal() beforehand, because run() returns only once the dialog is closed. The list of
 * detected ports is fixed, so the results do not depend on the machine.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "UiTestContext.h"
#include "files/LinkSettings.h"
#include "port/SerialPortDialog.h"
#include "session/ValveSession.h"

namespace pl::ui {
namespace {

// Acts on the dialog once its modal loop runs; closes it if the action left it open, so a
// failing test cannot hang.
void whenModal(std::function<void(QDialog*)> act)
{
    // The action is captured by value because whenModal() returns before the timer fires. Actions
    // may still refer to the test's local variables, as run() is called from the same function and
    // blocks until they are done.
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        act(dialog);
        if (dialog->isVisible()) {
            ADD_FAILURE() << "dialog still open";
            dialog->done(QDialog::Rejected);
        }
    });
}

// Reads without text translation, so the \r\n line ends stay in the result and a comparison covers
// the file byte for byte. A file that cannot be opened gives an empty string.
QString readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

constexpr const char* kStable = "/dev/serial/by-id/usb-Maker_Adapter_A1B2-if00-port0";

// The first port carries everything that can identify a device, the second only its name. So the
// first is offered under its stable name and the second, having none, under /dev/ttyACM1.
std::vector<DetectedPort> fakePorts()
{
    DetectedPort usb;
    usb.name = "/dev/ttyUSB0";
    usb.stableName = kStable;
    usb.description = "USB serial adapter";
    usb.usbVendor = 0x0403;
    usb.usbProduct = 0x6001;
    usb.serialNumber = "A1B2";
    DetectedPort acm;
    acm.name = "/dev/ttyACM1";
    return {usb, acm};
}

class SerialPortDialogTest : public ::testing::Test {
protected:
    test::UiTestContext ctx;
    QTemporaryDir dir;
    std::string directory() const { return dir.path().toStdString(); }
    QString iniPath() const { return dir.filePath("RGL_com.ini"); }

    // The text goes out as given, without line-end translation, and the file is closed on return,
    // so the settings can be read right afterwards.
    void writeIni(const char* text)
    {
        QFile f(iniPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // As the frame does at start: the slot in use comes from the file.
    void loadLink() { ctx.context.session().link().load(directory()); }
    // Slots count from 0 and the widget names from 1: slot 4 is the radio button "com5". The same
    // holds for the device boxes below.
    static QRadioButton* radio(QWidget* d, int slot)
    {
        return d->findChild<QRadioButton*>(QString("com%1").arg(slot + 1));
    }
    static QComboBox* device(QWidget* d, int slot)
    {
        return d->findChild<QComboBox*>(QString("device%1").arg(slot + 1));
    }
    // Gives true when the dialog was left with OK and false after Cancel.
    bool run() { return SerialPortDialog::run(ctx.context, directory(), nullptr, fakePorts); }
};

TEST_F(SerialPortDialogTest, OpensWithTheFilesPortAndDevices)
{
    writeIni("[SERIAL-PORT]\r\nPORT=COM8\r\n[PORT-DEVICES]\r\nCOM2=/dev/ttyUSB0\r\n");
    loadLink();
    // COM8 in the file becomes index 7, since the link counts ports from 0.
    EXPECT_EQ(ctx.device->link.ComPortIndex, 7);
    files::LinkSettings s;
    s.read(directory());
    SerialPortDialog dialog(ctx.context, s.portDevices, fakePorts);
    EXPECT_EQ(dialog.windowTitle(), "Serial Port");
    for (int slot = 0; slot < 8; ++slot) {
        EXPECT_EQ(radio(&dialog, slot)->text(), QString("Com %1").arg(slot + 1));
        EXPECT_EQ(radio(&dialog, slot)->isChecked(), slot == 7) << slot;
    }
    // The file names no device for COM1, so the slot falls back to its default. COM2 has an entry
    // and takes the device from there.
    EXPECT_EQ(device(&dialog, 0)->currentData().toString(), "/dev/ttyS0");
    EXPECT_EQ(device(&dialog, 1)->currentData().toString(), "/dev/ttyUSB0");
    EXPECT_TRUE(device(&dialog, 1)->currentText().contains("USB serial adapter"));
    // Every slot offers the detected ports it does not already use.
    EXPECT_EQ(device(&dialog, 0)->count(), 3);
    // The first slot lists its own /dev/ttyS0 and the two detected ports, which makes 3. The
    // second already holds /dev/ttyUSB0, one of the detected ports, so only the other is added and
    // the count is 2.
    EXPECT_EQ(device(&dialog, 1)->count(), 2);
}

TEST_F(SerialPortDialogTest, RateRadiosFollowTheRateAndStayDisabled)
{
    struct Case {
        int baud;
        bool checked19200;
        bool checked57600;
    };
    // Only index 2 and index 3 have a radio button, 19200 and 57600. With 0 or 1 neither may be
    // checked. The buttons stay disabled in all four cases, because they report the rate and do
    // not set it.
    for (const Case c :
         {Case{0, false, false}, Case{1, false, false}, Case{2, true, false}, Case{3, false, true}}) {
        ctx.device->link.BaudRateIndex = c.baud;
        SerialPortDialog dialog(ctx.context, {}, fakePorts);
        auto* b19200 = dialog.findChild<QRadioButton*>("baud19200");
        auto* b57600 = dialog.findChild<QRadioButton*>("baud57600");
        EXPECT_EQ(b19200->isChecked(), c.checked19200) << c.baud;
        EXPECT_EQ(b57600->isChecked(), c.checked57600) << c.baud;
        EXPECT_FALSE(b19200->isEnabled());
        EXPECT_FALSE(b57600->isEnabled());
    }
}

TEST_F(SerialPortDialogTest, SamePortAndOkChangesNothing)
{
    writeIni("[SERIAL-PORT]\r\nPORT=COM3\r\n");
    loadLink();
    // A rate other than 0 is needed here, because 0 is what a changed port leaves behind and the
    // test could not tell the two apart.
    ctx.device->link.BaudRateIndex = 3;
    whenModal([](QDialog* d) { d->findChild<QPushButton*>("ok")->click(); });
    EXPECT_TRUE(run());
    EXPECT_EQ(ctx.device->link.ComPortIndex, 2);
    EXPECT_EQ(ctx.device->link.BaudRateIndex, 3);
    EXPECT_EQ(readAll(iniPath()), "[SERIAL-PORT]\r\nPORT=COM3\r\n");  // not rewritten
}

TEST_F(SerialPortDialogTest, NewPortAndOkForgetsTheRateAndWritesTheFile)
{
    writeIni("[SERIAL-PORT]\r\nPORT=COM3\r\n");
    loadLink();
    ctx.device->link.BaudRateIndex = 3;
    whenModal([](QDialog* d) {
        // Slot 4 is COM5, while the file says COM3. The known rate belonged to the old port, so OK
        // has to set its index back to 0 as well as store the new slot.
        radio(d, 4)->click();
        d->findChild<QPushButton*>("ok")->click();
    });
    EXPECT_TRUE(run());
    EXPECT_EQ(ctx.device->link.ComPortIndex, 4);
    EXPECT_EQ(ctx.device->link.BaudRateIndex, 0);
    files::LinkSettings s;
    s.read(directory());
    EXPECT_EQ(s.comPortIndex, 4);
}

TEST_F(SerialPortDialogTest, AssigningADetectedPortToASlot)
{
    loadLink();
    ctx.device->link.BaudRateIndex = 2;
    // Only the device behind a slot changes here; no radio button is touched. That alone must
    // reach both the file and the port object and reset the rate, while the first slot keeps its
    // default.
    whenModal([](QDialog* d) {
        QComboBox* box = device(d, 2);
        box->setCurrentIndex(box->findData("/dev/ttyACM1"));
        d->findChild<QPushButton*>("ok")->click();
    });
    EXPECT_TRUE(run());
    files::LinkSettings s;
    s.read(directory());
    EXPECT_EQ(s.portDevices[2], "/dev/ttyACM1");
    EXPECT_EQ(s.portDevices[0], "/dev/ttyS0");
    EXPECT_EQ(ctx.device->port.devicePath(2), "/dev/ttyACM1");
    EXPECT_EQ(ctx.device->link.BaudRateIndex, 0);
}

TEST_F(SerialPortDialogTest, StableNamesAreOfferedAndAMissingDeviceIsKeptAndMarked)
{
    // Kept in a string because the file is later compared with it byte for byte. COM1 names a
    // device that is not among the detected ports, and COM2 holds the stable name of one that is.
    const std::string ini =
        std::string("[SERIAL-PORT]\r\nPORT=COM1\r\n[PORT-DEVICES]\r\nCOM1=/dev/pl-unplugged\r\nCOM2=") +
        kStable + "\r\n";
    writeIni(ini.c_str());
    loadLink();
    files::LinkSettings s;
    s.read(directory());
    {
        SerialPortDialog dialog(ctx.context, s.portDevices, fakePorts);
        QComboBox* missing = device(&dialog, 0);
        EXPECT_EQ(missing->currentData().toString(), "/dev/pl-unplugged");
        EXPECT_EQ(missing->currentText(), "/dev/pl-unplugged");
        auto* state = dialog.findChild<QLabel*>("state1");
        EXPECT_EQ(state->text(), "(missing)");
        // The label must follow the selection and not just the state at opening: it clears for a
        // detected port and comes back when entry 0, the slot's own device, is chosen again.
        missing->setCurrentIndex(missing->findData("/dev/ttyACM1"));
        EXPECT_EQ(state->text(), "");
        missing->setCurrentIndex(0);
        EXPECT_EQ(state->text(), "(missing)");
        // Every detected device is offered by its stable name, with what identifies it.
        const int usb = missing->findData(kStable);
        ASSERT_GE(usb, 0);
        for (const char* part : {"/dev/ttyUSB0", "USB serial adapter", "USB 0403:6001, serial A1B2"}) {
            EXPECT_TRUE(missing->itemText(usb).contains(part)) << part;
        }
        // A device with a stable name is offered once, under that name. Its plain name appears in
        // the text only and cannot be found as the entry's data.
        EXPECT_EQ(missing->findData("/dev/ttyUSB0"), -1);
        // A slot that holds the stable name is matched to its device, not called missing.
        EXPECT_EQ(device(&dialog, 1)->currentData().toString(), kStable);
        EXPECT_EQ(dialog.findChild<QLabel*>("state2")->text(), "");
    }

    // OK without a change leaves the missing device where it was.
    whenModal([](QDialog* d) { d->findChild<QPushButton*>("ok")->click(); });
    EXPECT_TRUE(run());
    EXPECT_EQ(readAll(iniPath()).toStdString(), ini);

    // This time the file really is rewritten, because another slot gets a device. The entry for
    // the unplugged device must survive that and not be replaced by a default.
    whenModal([](QDialog* d) {
        QComboBox* box = device(d, 2);
        box->setCurrentIndex(box->findData(kStable));
        d->findChild<QPushButton*>("ok")->click();
    });
    EXPECT_TRUE(run());
    s.read(directory());
    EXPECT_EQ(s.portDevices[0], "/dev/pl-unplugged");
    EXPECT_EQ(s.portDevices[2], kStable);
}

TEST_F(SerialPortDialogTest, CancelAfterAChangeAsksFirst)
{
    writeIni("[SERIAL-PORT]\r\nPORT=COM1\r\n");
    loadLink();
    // The answers are used in order: No for the first Cancel, Yes for the second. Exactly two
    // questions are expected, which is checked before the first one is read.
    ctx.messages.answers = {MessageAnswer::No, MessageAnswer::Yes};
    bool stayedOpen = false;
    whenModal([&](QDialog* d) {
        radio(d, 1)->click();
        d->findChild<QPushButton*>("cancel")->click();
        // Has to be noted inside the action, since the dialog is closed in any case by the time
        // run() returns.
        stayedOpen = d->isVisible();  // No keeps the dialog open
        d->findChild<QPushButton*>("cancel")->click();
    });
    EXPECT_FALSE(run());
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(ctx.messages.shown.size(), 2u);
    EXPECT_EQ(ctx.messages.shown[0].text, "Data's are changed. Do you really want to cancel?");
    EXPECT_EQ(ctx.messages.shown[0].caption, "Serial Port");
    EXPECT_EQ(ctx.messages.shown[0].buttons, MessageButtons::YesNo);
    // The second radio button was clicked, but a cancelled choice must not touch the link: it
    // still holds index 0, and the file is unchanged.
    EXPECT_EQ(ctx.device->link.ComPortIndex, 0);
    EXPECT_EQ(readAll(iniPath()), "[SERIAL-PORT]\r\nPORT=COM1\r\n");
}

TEST_F(SerialPortDialogTest, CancelWithoutChangeClosesAtOnce)
{
    loadLink();
    whenModal([](QDialog* d) { d->findChild<QPushButton*>("cancel")->click(); });
    EXPECT_FALSE(run());
    EXPECT_TRUE(ctx.messages.shown.empty());
}

TEST_F(SerialPortDialogTest, PortChoiceClosedWhileARequestIsPending)
{
    SerialPortDialog dialog(ctx.context, {}, fakePorts);
    // The timer is found by its object name, and only its running and its interval of at most 5000
    // ms are checked. The rule itself is called directly below, which spares the test the wait.
    auto* timer = dialog.findChild<QTimer*>("enableTimer");
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_LE(timer->interval(), 5000);

    ctx.device->control.request(0x1);
    dialog.applyEnableRule();
    for (int slot = 0; slot < 8; ++slot) {
        EXPECT_FALSE(radio(&dialog, slot)->isEnabled());
        EXPECT_FALSE(device(&dialog, slot)->isEnabled());
    }
    ctx.device->control.cancel();
    dialog.applyEnableRule();
    for (int slot = 0; slot < 8; ++slot) EXPECT_TRUE(radio(&dialog, slot)->isEnabled());
}

TEST_F(SerialPortDialogTest, OpensDisabledWhenARequestIsAlreadyPending)
{
    // Raised before the dialog is built, so the controls must be disabled by the constructor and
    // not only at the first timer tick. The bit differs from the one in the test above, yet blocks
    // the choice just the same.
    ctx.device->control.request(0x80);
    SerialPortDialog dialog(ctx.context, {}, fakePorts);
    EXPECT_FALSE(radio(&dialog, 0)->isEnabled());
}

}  // namespace
}  // namespace pl::ui
