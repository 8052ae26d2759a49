#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <thread>

#include "FrameFixture.h"
#include "shell/EngineBridge.h"

namespace pl::ui {
namespace {

using namespace std::chrono_literals;

TEST(EngineBridgeTest, SentWaitsForTheUiThreadPostedDoesNot)
{
    EngineBridge bridge;
    std::vector<int> handled;
    bridge.setNotificationHandler([&](const engine::EngineEvent& event, const std::function<void()>&) {
        handled.push_back(event.code);
    });

    std::atomic<bool> sentReturned{false};
    std::thread worker([&] {
        bridge.notify({64}, engine::Delivery::Posted);
        bridge.notify({65}, engine::Delivery::Sent);
        sentReturned = true;
    });
    // The sent one cannot return before this thread has handled it.
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(sentReturned.load());
    EXPECT_TRUE(handled.empty());
    ASSERT_TRUE(test::waitFor([&] { return sentReturned.load(); }, test::kHangMs));
    worker.join();
    EXPECT_EQ(handled, (std::vector<int>{64, 65}));
}

// A handler that has taken its notification lets the sender go on while it is still busy (a
// dialog's message box must not hold the engine), and gets the event as it was sent.
TEST(EngineBridgeTest, TakenReleasesTheSenderBeforeTheHandlerReturns)
{
    EngineBridge bridge;
    std::atomic<bool> sentReturned{false};
    bool returnedWhileHandling = false;
    engine::EngineEvent got;
    bridge.setNotificationHandler([&](const engine::EngineEvent& event, const std::function<void()>& taken) {
        got = event;
        taken();
        taken();  // a second call changes nothing
        returnedWhileHandling = test::waitFor([&] { return sentReturned.load(); }, test::kHangMs);
    });
    std::thread worker([&] {
        bridge.notify({engine::NotifySamples, 1234}, engine::Delivery::Sent);
        sentReturned = true;
    });
    ASSERT_TRUE(test::waitFor([&] { return sentReturned.load(); }, 2 * test::kHangMs));
    worker.join();
    EXPECT_TRUE(returnedWhileHandling);
    EXPECT_EQ(got.code, engine::NotifySamples);
    EXPECT_EQ(got.samples, 1234u);
}

TEST(EngineBridgeTest, ShutdownReleasesAWaitingSenderAndDropsWhatFollows)
{
    EngineBridge bridge;
    int handled = 0;
    bridge.setNotificationHandler(
        [&](const engine::EngineEvent&, const std::function<void()>&) { ++handled; });
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        bridge.notify({48, 100}, engine::Delivery::Sent);
        bridge.message(engine::EngineMessage::WrongStep, "Wrong Action-Step: x3");
        bridge.notify({49}, engine::Delivery::Sent);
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
    ASSERT_TRUE(test::waitFor([&] { return seen.size() == std::size_t{1}; }, test::kHangMs));
    worker.join();
    EXPECT_EQ(seen[0].second, "Unknown THREAD_CMD: 0x4 ");
}

}  // namespace
}  // namespace pl::ui
