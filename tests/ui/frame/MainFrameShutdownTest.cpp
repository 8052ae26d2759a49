#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <atomic>
#include <chrono>
#include <thread>

#include "FrameFixture.h"
#include "frame/MainFrame.h"
#include "scope/ScopeView.h"
#include "shell/EngineBridge.h"

namespace pl::ui {
namespace {

using namespace std::chrono_literals;

TEST(EngineBridgeTest, SentWaitsForTheUiThreadPostedDoesNot)
{
    EngineBridge bridge;
    std::vector<int> handled;
    bridge.setNotificationHandler([&](int code, std::intptr_t) { handled.push_back(code); });

    std::atomic<bool> sentReturned{false};
    std::thread worker([&] {
        bridge.notify(64, 0, engine::Delivery::Posted);
        bridge.notify(65, 0, engine::Delivery::Sent);
        sentReturned = true;
    });
    // The sent one cannot return before this thread has handled it.
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(sentReturned.load());
    EXPECT_TRUE(handled.empty());
    ASSERT_TRUE(test::waitFor([&] { return sentReturned.load(); }, 2000));
    worker.join();
    EXPECT_EQ(handled, (std::vector<int>{64, 65}));
}

TEST(EngineBridgeTest, ShutdownReleasesAWaitingSenderAndDropsWhatFollows)
{
    EngineBridge bridge;
    int handled = 0;
    bridge.setNotificationHandler([&](int, std::intptr_t) { ++handled; });
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        bridge.notify(48, 100, engine::Delivery::Sent);
        bridge.message(engine::EngineMessage::WrongStep, "Wrong Action-Step: x3");
        bridge.notify(49, 0, engine::Delivery::Sent);
        returned = true;
    });
    std::this_thread::sleep_for(30ms);
    EXPECT_FALSE(returned.load());
    // This thread does not run its event loop: only the shutdown can free the worker.
    bridge.shutdown();
    const auto until = std::chrono::steady_clock::now() + 1s;
    while (!returned.load() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(returned.load());
    worker.join();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(handled, 0);
}

TEST(EngineBridgeTest, EngineMessagesReachTheHandler)
{
    EngineBridge bridge;
    std::vector<std::pair<engine::EngineMessage, std::string>> seen;
    bridge.setMessageHandler(
        [&](engine::EngineMessage kind, const std::string& text) { seen.emplace_back(kind, text); });
    std::thread worker(
        [&] { bridge.message(engine::EngineMessage::UnknownRequest, "Unknown THREAD_CMD: 0x4 "); });
    ASSERT_TRUE(test::waitFor([&] { return seen.size() == std::size_t{1}; }, 2000));
    worker.join();
    EXPECT_EQ(seen[0].second, "Unknown THREAD_CMD: 0x4 ");
}

// The real link loop and engine under -TESTSIO behind the frame.
class FrameWithThreads : public test::FrameFixture {
protected:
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
        for (const auto& state : ws().link.ThreadState) {
            EXPECT_EQ(state.load(), link::ThreadStopped);
        }
    }
};

TEST_F(FrameWithThreads, ExitDuringAParameterReadEndsWithinASecond)
{
    build(true);
    frame->show();
    ws().control.request(engine::ReqReadParameters);
    // Let the read get going: the baud-rate test, then the first parameters.
    ASSERT_TRUE(test::waitFor(
        [&] { return ws().engine.ActionStep.load() >= 16 && ws().engine.ActionStep.load() < 128; }, 5000));
    EXPECT_LT(exitAndTime(), 1000);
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
    ASSERT_TRUE(test::waitFor([&] { return frame->scopeView()->ProgressX > 0; }, 5000));
    const auto until = std::chrono::steady_clock::now() + 3s;
    while (ws().engine.DisplayPending.load() == 0 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(1ms);  // not running the event loop: the engine stays blocked
    }
    ASSERT_EQ(ws().engine.DisplayPending.load(), 1);
    // F5, then Exit: the close must not wait for an engine that waits for this thread.
    ASSERT_TRUE(frame->command(CmdStopAcquisition));
    EXPECT_LT(exitAndTime(), 1000);
    EXPECT_FALSE(frame->isVisible());
    expectAllStopped();
}

TEST_F(FrameWithThreads, BaudRateErrorFromTheRealEngineIsShown)
{
    // Without test mode and on a device that does not exist the baud-rate test finds nothing.
    bridge = std::make_unique<EngineBridge>();
    workers = std::make_unique<engine::EngineHost>(*ui.workspace, *bridge);
    frame = std::make_unique<MainFrame>(ui.context, workers.get(), bridge.get(), &chooser);
    frame->createWindow();
    for (int slot = 0; slot < 8; ++slot) {
        ws().port.setDevicePath(slot, (scratch.path() + "/no-such-tty").toStdString());
    }
    ui.messages.clear();
    ws().control.request(engine::ReqReadDeviceInfo);
    ASSERT_TRUE(test::waitFor([&] { return !ui.messages.shown.empty(); }, 10000));
    EXPECT_EQ(ui.messages.shown[0].text, "Baudrate Error");
}

}  // namespace
}  // namespace pl::ui
