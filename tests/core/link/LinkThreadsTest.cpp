/*
 * Runs the link's writer, reader and action threads in real time and checks that exchanges
 * complete, that stop() returns in bounded time and that idle threads use next to no CPU. In the
 * exchange tests LinkThreads gets two callbacks: one makes a pass of an ExchangeDriver, the other
 * tells whether exchanges are still due. The test body meanwhile plays the device on a
 * pseudo-terminal, or just waits until the driver is no longer busy. A rig's port has to be open
 * before its threads start exchanging.
 */
#include <gtest/gtest.h>
#include <time.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "ExchangeDriver.h"
#include "LinkRig.h"
#include "PtyPeer.h"
#include "TraceFixture.h"
#include "link/LinkThreads.h"
#include "support/WaitFor.h"

namespace pl::link {
namespace {

using Bytes = std::vector<std::uint8_t>;
using std::chrono::milliseconds;
using SteadyNow = std::chrono::steady_clock;

using Link = testing::LinkRig;
using pl::test::waitFor;

TEST(LinkThreads, TestModeExchangesRunAndTheThreadsStop)
{
    Link link;
    // Set before initComPort(), since this test gives the port no device path to open.
    link.testMode = 1;
    link.state->BaudRateIndex = 2;
    ASSERT_TRUE(link.port.initComPort());
    testing::ExchangeDriver driver(*link.state, {2, 35, 0, 35}, 3, 50);
    // Declared after the rig and the driver, so even if an ASSERT leaves the test early, threads
    // is destroyed first and its callbacks do not outlive what they refer to.
    LinkThreads threads(
        link.loop, [&] { driver.pass(); }, [&] { return driver.busy(); });
    threads.start();
    ASSERT_TRUE(waitFor([&] { return !driver.busy(); }, milliseconds(10000)));
    // busy() also turns false when exchanges fail, so the number of successes has to be checked on
    // its own.
    EXPECT_EQ(driver.done(), 50);
    for (const auto& r : driver.replies()) EXPECT_EQ(r, (Bytes{2, 23, 23}));

    EXPECT_TRUE(threads.stop());
    for (const auto& w : link.state->ThreadState) EXPECT_EQ(w.load(), ThreadStopped);
}

TEST(LinkThreads, ExchangesOverAPseudoTerminal)
{
    testing::PtyPeer pty;
    ASSERT_TRUE(pty.ok());
    Link link;
    link.port.setDevicePath(0, pty.path());
    link.state->BaudRateIndex = 3;
    ASSERT_TRUE(link.port.initComPort());

    testing::ExchangeDriver driver(*link.state, {2, 2, 0, 2}, 3, 20);
    LinkThreads threads(
        link.loop, [&] { driver.pass(); }, [&] { return driver.busy(); });
    threads.start();
    // The peer answers every read request with its running number; the answer comes in two
    // pieces so the reader has to gather it.
    for (std::uint8_t i = 0; i < 20; ++i) {
        // Keeps peer and driver in step: the driver requests the next telegram only once the
        // previous exchange has ended, so answer i belongs to exchange i.
        ASSERT_EQ(pty.receive(4), (Bytes{2, 2, 0, 2})) << "telegram " << int(i);
        pty.send({2});
        std::this_thread::sleep_for(milliseconds(1));
        pty.send({i, i});
    }
    ASSERT_TRUE(waitFor([&] { return !driver.busy(); }, milliseconds(5000)));
    ASSERT_EQ(driver.done(), 20);
    const auto replies = driver.replies();
    for (std::uint8_t i = 0; i < 20; ++i) EXPECT_EQ(replies[i], (Bytes{2, i, i}));
    EXPECT_TRUE(threads.stop());
}

TEST(LinkThreads, PacedRepliesAreGatheredWholeAndAStalledOneIsTakenAsFarAsItCame)
{
    testing::PtyPeer pty;
    ASSERT_TRUE(pty.ok());
    Link link;
    link.port.setDevicePath(0, pty.path());
    link.state->BaudRateIndex = 3;
    ASSERT_TRUE(link.port.initComPort());

    // Two replies of 300 bytes, paced as a valve streams them: 6 bytes every 4 ms.
    constexpr int kReply = 300;
    testing::ExchangeDriver driver(*link.state, {2, 2, 0, 2}, kReply, 2);
    LinkThreads threads(
        link.loop, [&] { driver.pass(); }, [&] { return driver.busy(); });
    threads.start();
    // Each reply goes out as 50 pieces of 6 bytes and so takes at least 200 ms. The reader meets
    // many short gaps that must not be taken for the end of the reply.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(pty.receive(4), (Bytes{2, 2, 0, 2})) << "telegram " << round;
        for (int at = 0; at < kReply; at += 6) {
            Bytes piece;
            // The value depends on position and round and wraps at 256: byte 37 of round 0 is 259,
            // sent as 3. A lost or doubled piece therefore shifts the pattern and shows in the
            // comparison.
            for (int k = at; k < at + 6; ++k) piece.push_back(static_cast<std::uint8_t>(k * 7 + round));
            pty.send(piece);
            std::this_thread::sleep_for(milliseconds(4));
        }
    }
    ASSERT_TRUE(waitFor([&] { return !driver.busy(); }, milliseconds(LinkLoop::kReplyDeadlineMs)));
    ASSERT_EQ(driver.done(), 2);
    for (int round = 0; round < 2; ++round) {
        Bytes expected;
        for (int k = 0; k < kReply; ++k) expected.push_back(static_cast<std::uint8_t>(k * 7 + round));
        EXPECT_EQ(driver.replies()[static_cast<std::size_t>(round)], expected) << "reply " << round;
    }
    EXPECT_TRUE(threads.stop());

    // A reply whose tail never comes: the bytes that did come still reach the ring, so the
    // reader does not sit on them while the loop waits out its deadline.
    testing::ExchangeDriver stalled(*link.state, {2, 2, 0, 2}, 3, 1);
    // A second set of threads on the same loop and the same open port. The first set has been
    // stopped above, so the loop is never driven by two sets at once.
    LinkThreads again(
        link.loop, [&] { stalled.pass(); }, [&] { return stalled.busy(); });
    again.start();
    ASSERT_EQ(pty.receive(4), (Bytes{2, 2, 0, 2}));
    pty.send({2, 9});
    EXPECT_TRUE(
        waitFor([&] { return link.port.ring().waiting() == 2; }, milliseconds(LinkLoop::kReplyDeadlineMs)));
    // With two of three bytes the exchange is neither done nor failed, so the driver must still
    // count it as running.
    EXPECT_TRUE(stalled.busy()) << "no reply made up of two bytes";
    EXPECT_TRUE(again.stop());
}

TEST(LinkThreads, UnpluggedDeviceEndsInAFailedSendNotAHang)
{
    testing::PtyPeer pty;
    ASSERT_TRUE(pty.ok());
    Link link;
    link.port.setDevicePath(0, pty.path());
    link.state->BaudRateIndex = 2;
    ASSERT_TRUE(link.port.initComPort());
    // The peer goes away after the port was opened, so opening succeeds and it is the write that
    // meets the dead device.
    pty.closeMaster();
    pty.closeHolder();

    testing::ExchangeDriver driver(*link.state, {2, 2, 0, 2}, 3, 1);
    LinkThreads threads(
        link.loop, [&] { driver.pass(); }, [&] { return driver.busy(); });
    threads.start();
    ASSERT_TRUE(waitFor([&] { return !driver.busy(); }, milliseconds(5000)));
    EXPECT_EQ(driver.failed(), 1);
    // With a count of 1 the driver makes no further request after the failure, so the phase of
    // that send is still there to read.
    EXPECT_EQ(link.state->exchange.sendPhase(), SendWriteFailed);
    EXPECT_TRUE(threads.stop());
    link.port.closeComPort();
}

TEST(LinkThreads, StopIsBoundedWhenTheActionCallbackHangs)
{
    Link link;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> inside{false};
    LinkThreads threads(link.loop, [&] {
        inside = true;
        released.wait();
    });
    threads.start();
    // stop() may only be timed once the callback is really blocked; before that, the action thread
    // could still end in the normal way.
    ASSERT_TRUE(waitFor([&] { return inside.load(); }, milliseconds(test::kHangMs)));

    const auto start = SteadyNow::now();
    // A thread stuck in a callback cannot be ended from outside, so stop() gives up after 300 ms
    // and returns false. The writer and reader are stopped by then, while the action thread is
    // left with its request pending. The 1500 ms bound leaves room for a slow machine.
    EXPECT_FALSE(threads.stop(milliseconds(300)));
    EXPECT_LT(SteadyNow::now() - start, milliseconds(1500));
    EXPECT_EQ(link.state->threadState(ThreadId::WriteCom).load(), ThreadStopped);
    EXPECT_EQ(link.state->threadState(ThreadId::ReadCom).load(), ThreadStopped);
    EXPECT_EQ(link.state->threadState(ThreadId::Action).load(), ThreadStopRequested);

    release.set_value();  // the callback returns: the thread sees its stop request
    // stop() can be called again after it has given up, and now finds the action thread able to
    // finish.
    EXPECT_TRUE(threads.stop(milliseconds(3000)));
    for (const auto& w : link.state->ThreadState) EXPECT_EQ(w.load(), ThreadStopped);
}

TEST(LinkThreads, StopRightAfterStartAndStartAgain)
{
    Link link;
    std::atomic<int> passes{0};
    LinkThreads threads(link.loop, [&] { ++passes; });
    // The stop may arrive before a thread has made its first pass. It must still end as stopped,
    // and the same object must be able to start again.
    for (int round = 0; round < 3; ++round) {
        threads.start();
        EXPECT_TRUE(threads.stop());
        for (const auto& w : link.state->ThreadState) EXPECT_EQ(w.load(), ThreadStopped);
    }
    threads.start();
    // Shows that the threads really make passes after the quick rounds, and do not merely report
    // the right states.
    ASSERT_TRUE(waitFor([&] { return passes.load() > 5; }, milliseconds(test::kHangMs)));
    EXPECT_TRUE(threads.stop());
}

TEST(LinkThreads, IdleThreadsDoNotSpin)
{
    Link link;
    LinkThreads threads(
        link.loop, [] {}, [] { return false; });
    threads.start();
    // Lets the start-up of the threads pass, so its cost stays out of the measured second.
    std::this_thread::sleep_for(milliseconds(100));
    timespec a{}, b{};
    // This clock adds up the CPU time of the whole process, so it covers the link's threads as
    // well as this one, which sleeps.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &a);
    std::this_thread::sleep_for(milliseconds(1000));
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &b);
    EXPECT_TRUE(threads.stop());
    // A negative nanosecond part is made good by the seconds: from 1.9 s to 2.1 s gives 1 - 0.8 =
    // 0.2.
    const double cpu = (b.tv_sec - a.tv_sec) + (b.tv_nsec - a.tv_nsec) / 1e9;
    // A busy loop would use a whole core; the event-driven waits use well under 1 %.
    EXPECT_LT(cpu, 0.05) << "CPU seconds in one idle second: " << cpu;
}

}  // namespace
}  // namespace pl::link
