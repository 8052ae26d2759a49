#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <atomic>
#include <chrono>
#include <thread>

#include "FrameFixture.h"
#include "core/link/PtyPeer.h"
#include "frame/MainFrame.h"
#include "link/PosixSerialPortFactory.h"
#include "scope/ScopeView.h"
#include "shell/EngineBridge.h"

namespace pl::ui {
namespace {

using namespace std::chrono_literals;

// The real link loop and engine under -TESTSIO behind the frame.
class FrameWithThreads : public test::FrameFixture {
protected:
    // A close that waited on the engine (a read to finish, a notification to be taken) would
    // run into the host's stop deadline and leave threads behind; one that does not ends
    // before it, however busy the machine.
    static constexpr qint64 kStopBound = engine::EngineHost::kStopTimeout.count();

    // Closes as Exit does and returns how long the close took.
    qint64 exitAndTime()
    {
        QElapsedTimer timer;
        timer.start();
        frame->command(CmdExit);
        QCoreApplication::processEvents();
        return timer.elapsed();
    }
    void expectAllStopped()
    {
        for (const auto& state : dev().link.ThreadState) {
            EXPECT_EQ(state.load(), link::ThreadStopped);
        }
    }
};

TEST_F(FrameWithThreads, ExitDuringAParameterReadEndsBeforeTheStopDeadline)
{
    build(true);
    frame->show();
    // Let the read get going: the baud-rate test, then the first parameters. On the simulator a
    // whole read can pass between two looks; then it is asked for again.
    ASSERT_TRUE(test::waitFor(
        [&] {
            if (dev().control.idle()) dev().control.request(engine::ReqReadParameters);
            return dev().engine.ActionStep.load() >= 16 && dev().engine.ActionStep.load() < 128;
        },
        5000));
    EXPECT_LT(exitAndTime(), kStopBound);
    EXPECT_FALSE(frame->isVisible());
    expectAllStopped();
}

TEST_F(FrameWithThreads, ExitWhileTheEngineWaitsOnASentNotification)
{
    build(true);
    frame->show();
    ws().scopeSetup.AcquisitionMode = blocks::ScopeSetup::StepMode;
    ws().scopeSetup.AcquisitionTime = 4;
    ASSERT_TRUE(frame->command(CmdStartAcquisition));
    // Wait until the recording streams and a display update is on its way to this thread.
    ASSERT_TRUE(test::waitFor([&] { return frame->scopeView()->state().progressX > 0; }, 5000));
    const auto until = std::chrono::steady_clock::now() + 3s;
    while (dev().engine.DisplayPending.load() == 0 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(1ms);  // not running the event loop: the engine stays blocked
    }
    ASSERT_EQ(dev().engine.DisplayPending.load(), 1);
    // F5, then Exit: the close must not wait for an engine that waits for this thread.
    ASSERT_TRUE(frame->command(CmdStopAcquisition));
    EXPECT_LT(exitAndTime(), kStopBound);
    EXPECT_FALSE(frame->isVisible());
    expectAllStopped();
}

TEST_F(FrameWithThreads, PortThatCannotBeOpenedIsExplainedNotCalledARateError)
{
    // Without test mode the baud-rate test opens the port of the slot; a held or absent
    // device is named with what keeps it closed.
    bridge = std::make_unique<EngineBridge>();
    workers = std::make_unique<engine::EngineHost>(ui.workspace->records(), *ui.device, *bridge);
    frame = std::make_unique<MainFrame>(ui.context, workers.get(), bridge.get(), &chooser);
    frame->createWindow();
    link::testing::PtyPeer pty;
    ASSERT_TRUE(pty.ok());
    link::PosixSerialPortFactory factory;
    link::OpenFailure failure;
    auto held = factory.open(pty.path(), 19200, failure);  // as another program would
    ASSERT_TRUE(held);
    struct Case {
        std::string device;
        std::vector<std::string> wanted;
    };
    const std::vector<Case> cases = {
        {(scratch.path() + "/no-such-tty").toStdString(), {"/no-such-tty does not exist"}},
        {pty.path(), {pty.path() + " is busy", "(pid " + std::to_string(::getpid()) + ") is using it"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        for (int slot = 0; slot < 8; ++slot) dev().port.setDevicePath(slot, c.device);
        ui.messages.clear();
        dev().control.request(engine::ReqReadDeviceInfo);
        ASSERT_TRUE(test::waitFor([&] { return !ui.messages.shown.empty(); }, 10000));
        const std::string text = ui.messages.shown[0].text.toStdString();
        for (const std::string& w : c.wanted) EXPECT_NE(text.find(w), std::string::npos) << text;
        ASSERT_TRUE(test::waitFor([&] { return dev().control.idle(); }, 5000));
    }
}

}  // namespace
}  // namespace pl::ui
