// The link's real threads and termios port layer against the stand-in valve on a
// pseudo-terminal, with bytes paced at wire time.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/link/ExchangeDriver.h"
#include "core/link/LinkRig.h"
#include "core/link/TraceFixture.h"
#include "link/LinkThreads.h"
#include "support/ValveEmulatorProcess.h"
#include "support/WaitFor.h"

extern char** environ;

namespace pl::link {
namespace {

using pl::test::valveEmulatorPath;
using pl::test::ValveEmulatorProcess;

using Bytes = std::vector<std::uint8_t>;
using std::chrono::milliseconds;
using SteadyNow = std::chrono::steady_clock;

using Link = testing::LinkRig;
using pl::test::waitFor;

// Builds the four-byte telegram: a leading 2, the code, the value, and a checksum that is code
// plus value cut to one byte. request(1, 42) gives 02 01 2A 2B, since 1 + 42 = 43.
Bytes request(int code, int value)
{
    return {2, std::uint8_t(code), std::uint8_t(value), std::uint8_t(code + value)};
}

TEST(LinkEmulator, WriteThenReadBackAParameterAtFiftySevenSixHundred)
{
    if (valveEmulatorPath().empty()) GTEST_SKIP() << "valve-emulator not built";
    ValveEmulatorProcess valve({"--baud", "57600", "--pace"});
    ASSERT_FALSE(valve.path().empty());
    Link link;
    ASSERT_TRUE(link.trace.open(link.dir.path(), "Pneumalink Software", 0));
    // Slot 4 gets the pseudo-terminal here and is selected on the next line; both must name the
    // same slot, and before initComPort() opens it.
    link.port.setDevicePath(4, valve.path());
    link.state->ComPortIndex = 4;
    link.state->BaudRateIndex = 3;
    ASSERT_TRUE(link.port.initComPort());

    // KPS 17 (acknowledged), KPR (answers 17), KPS 42, KPR (answers 42).
    testing::ExchangeDriver driver(
        *link.state, {{request(1, 17), 1}, {request(2, 0), 3}, {request(1, 42), 1}, {request(2, 0), 3}}, 4);
    // Both callbacks hold driver by reference, so driver is declared first and outlives the
    // threads object that uses them.
    LinkThreads threads(
        link.loop, [&] { driver.pass(); }, [&] { return driver.busy(); });
    threads.start();
    ASSERT_TRUE(waitFor([&] { return !driver.busy(); }, milliseconds(15000)));
    // Stopping first ends the passes, so the results below come from a driver that no longer
    // changes and a trace that is already closed.
    EXPECT_TRUE(threads.stop());
    link.port.closeComPort();
    link.trace.close();

    EXPECT_EQ(driver.failed(), 0);
    EXPECT_EQ(driver.replies(), (std::vector<Bytes>{{6}, {2, 17, 17}, {6}, {2, 42, 42}}));
    // Every telegram and every reply is in the trace, in order.
    std::vector<std::string> traffic;
    for (const auto& r : testing::traceRecords(link.dir.path()))
        if (r.prefix != "Info ") traffic.push_back(r.prefix + r.payload);
    EXPECT_EQ(traffic,
              (std::vector<std::string>{"Snd  02011112", "Rcv  06", "Snd  02020002", "Rcv  021111",
                                        "Snd  02012A2B", "Rcv  06", "Snd  02020002", "Rcv  022A2A"}));
}

TEST(LinkEmulator, SilenceAtTheWrongRateIsAReceiveTimeoutThenTheRightRateAnswers)
{
    if (valveEmulatorPath().empty()) GTEST_SKIP() << "valve-emulator not built";
    ValveEmulatorProcess valve({"--baud", "57600"});
    ASSERT_FALSE(valve.path().empty());
    Link link;
    link.port.setDevicePath(0, valve.path());
    // The valve runs at 57600, which index 3 selects in the test above; index 2 is another rate,
    // so the first attempt gets no usable answer.
    link.state->BaudRateIndex = 2;
    ASSERT_TRUE(link.port.initComPort());

    testing::ExchangeDriver driver(*link.state, request(35, 0), 3, 2);
    LinkThreads threads(
        link.loop,
        [&] {
            // Between the two attempts, reopen the port at the valve's rate, as the baud-rate test does.
            if (driver.failed() == 1 && link.state->BaudRateIndex.load() == 2) {
                // Runs once: storing 3 makes the condition false for later passes. The index has
                // to change before initComPort(), which opens the port at the rate selected then.
                link.port.closeComPort();
                link.state->BaudRateIndex = 3;
                link.port.initComPort();
            }
            driver.pass();
        },
        [&] { return driver.busy(); });
    const auto start = SteadyNow::now();
    threads.start();
    ASSERT_TRUE(waitFor([&] { return !driver.busy(); }, milliseconds(20000)));
    const auto took = SteadyNow::now() - start;
    EXPECT_TRUE(threads.stop());
    EXPECT_EQ(driver.failed(), 1);
    EXPECT_EQ(driver.done(), 1);
    EXPECT_GE(took, milliseconds(10000));  // the whole reply deadline
    // The failed attempt has an entry in replies() too, so the valve's answer is at index 1.
    ASSERT_EQ(driver.replies().size(), 2u);
    const Bytes version = driver.replies()[1];
    ASSERT_EQ(version.size(), 3u);
    EXPECT_EQ(version[0], 2);
    // With a single value byte the checksum equals the value, as in 02 11 11 for 17. The version
    // number itself is left open.
    EXPECT_EQ(version[1], version[2]);
    link.port.closeComPort();
}

}  // namespace
}  // namespace pl::link
