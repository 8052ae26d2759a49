// The port selection as a technician changes it while the program runs: another program
// assigns the slot a new device (the command-line tool's `ports --assign` rewrites
// RGL_com.ini), and the next recording or read must talk to the new device, whether the Serial
// Port dialog was confirmed or not, after a project was opened from a file, and when the
// engine changed the rate while the dialog stood open.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <csignal>

#include "FrameFixture.h"
#include "files/LinkSettings.h"
#include "files/ProjectFile.h"
#include "frame/Commands.h"
#include "session/ProjectWorkspace.h"
#include "session/ValveSession.h"
#include "support/ValveEmulatorProcess.h"

namespace pl::ui::test {
namespace {

// Each valve reports its own firmware version, so a read tells which one answered.
constexpr int kFirstFirmware = 23;
constexpr int kSecondFirmware = 31;

enum class Route { Dialog, NextRequestOnly, ProjectOpenedThenDialog, RateChangedWhileDialogOpen };

class LinkSelectionOnTheEmulator : public FrameFixture, public ::testing::WithParamInterface<Route> {
protected:
    void SetUp() override
    {
        first = std::make_unique<pl::test::ValveEmulatorProcess>(
            std::vector<std::string>{"--firmware", std::to_string(kFirstFirmware)});
        second = std::make_unique<pl::test::ValveEmulatorProcess>(
            std::vector<std::string>{"--firmware", std::to_string(kSecondFirmware)});
        if (first->path().empty() || second->path().empty()) GTEST_SKIP() << "valve-emulator not available";
        assign(first->path());
        bridge = std::make_unique<EngineBridge>();
        workers = std::make_unique<engine::EngineHost>(ui.workspace->records(), *ui.device, *bridge);
        frame = std::make_unique<MainFrame>(ui.context, workers.get(), bridge.get(), &chooser);
        frame->createWindow();
        frame->show();
    }
    void TearDown() override
    {
        FrameFixture::TearDown();
        first.reset();
        second.reset();
    }

    // What `pneumalink-cli ports --assign COM1=DEVICE` leaves in the working directory.
    void assign(const std::string& device)
    {
        files::LinkSettings settings;
        settings.read(scratch.path().toStdString());
        settings.comPortIndex = 0;
        settings.portDevices[0] = device;
        ASSERT_TRUE(settings.write(scratch.path().toStdString()));
    }
    // Reads Valve Info as the dialog's Read does; the firmware of the valve that answered, 0
    // when the read failed.
    int readFirmware()
    {
        ws().deviceInfo.DeviceInfoValid = 0;
        ws().deviceInfo.FirmwareVersion = 0;
        ui.messages.clear();
        ui.context.session().request(engine::ReqReadDeviceInfo);
        const bool ended = waitFor(
            [&] {
                return ui.context.session().engineIdle() &&
                       (ws().deviceInfo.DeviceInfoValid != 0 || !ui.messages.shown.empty());
            },
            kHangMs);
        EXPECT_TRUE(ended);
        if (!ui.messages.shown.empty()) {
            ADD_FAILURE() << ui.messages.shown.front().text.toStdString();
            return 0;
        }
        return ws().deviceInfo.FirmwareVersion;
    }
    // Opens the Serial Port dialog and presses OK; `whileOpen` runs with the dialog shown.
    void confirmSerialPortDialog(const std::function<void()>& whileOpen = {})
    {
        QTimer::singleShot(0, [&] {
            QWidget* d = QApplication::activeModalWidget();
            ASSERT_NE(d, nullptr);
            if (whileOpen) whileOpen();
            d->findChild<QPushButton*>("ok")->click();
        });
        EXPECT_TRUE(frame->command(CmdSerialPort));
    }

    std::unique_ptr<pl::test::ValveEmulatorProcess> first;
    std::unique_ptr<pl::test::ValveEmulatorProcess> second;
};

TEST_P(LinkSelectionOnTheEmulator, TheNextActionTalksToTheNewlyAssignedDevice)
{
    ASSERT_EQ(readFirmware(), kFirstFirmware);  // the rate is known and the first port open

    if (GetParam() == Route::ProjectOpenedThenDialog) {
        // A project saved and opened again: its load rereads the link settings.
        const QString path = scratch.path() + "/valve.RGL";
        files::ProjectData data = session::projectDataOf(ws());
        files::ProjectFileHooks hooks;
        ASSERT_TRUE(files::writeProjectFile(data, path.toStdString(), hooks).ok());
        chooser.nextPath = path;
        assign(second->path());
        EXPECT_TRUE(frame->command(CmdOpenProject));
    } else {
        assign(second->path());
    }
    switch (GetParam()) {
        case Route::Dialog:
        case Route::ProjectOpenedThenDialog:
            confirmSerialPortDialog();
            break;
        case Route::RateChangedWhileDialogOpen:
            // The engine finds the rate again meanwhile (as after any failed exchange): OK
            // must not put back the rate the dialog saw when it opened.
            confirmSerialPortDialog([&] { dev().link.BaudRateIndex.store(0); });
            break;
        case Route::NextRequestOnly:
            break;
    }
    // The first valve is gone: only the new device can answer.
    first.reset();
    EXPECT_EQ(readFirmware(), kSecondFirmware);
    EXPECT_EQ(ui.context.session().link().selectedDevice(), second->path());
}

INSTANTIATE_TEST_SUITE_P(Routes, LinkSelectionOnTheEmulator,
                         ::testing::Values(Route::Dialog, Route::NextRequestOnly,
                                           Route::ProjectOpenedThenDialog,
                                           Route::RateChangedWhileDialogOpen));

}  // namespace
}  // namespace pl::ui::test
