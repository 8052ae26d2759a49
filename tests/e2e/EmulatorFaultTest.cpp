// valve-emulator's injected faults, seen from the client's end of its pseudo-terminal: each
// strikes where its option says, and SIGUSR1 clears it.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/TerminalLine.h"
#include "support/ValveEmulatorProcess.h"

namespace {

using pl::test::Bytes;
using pl::test::kAck;
using pl::test::kNak;
using pl::test::Line;
using pl::test::oneByteAnswer;
using pl::test::telegram;
using pl::test::valveEmulatorPath;
using pl::test::ValveEmulatorProcess;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

using pl::test::kSilence;
const Bytes kVersion = oneByteAnswer(23);
// Has the three-byte shape of a normal answer, so a client reads it without running into a
// timeout. Only the check byte gives it away: data 21 would need check 21, and this carries 0.
const Bytes kRefusedRead{2, 21, 0};

class EmulatorFaultTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (valveEmulatorPath().empty()) GTEST_SKIP() << "valve-emulator path not configured in this build";
    }
};

// The count of 2 is used up by the version request and the write of 50. The read and the write of
// 60 then both meet the fault, and once it is cleared the read must still give 50.
TEST_F(EmulatorFaultTest, RefusalsAndSilenceStrikeAfterTheirCountAndHealOnSigusr1)
{
    struct Case {
        const char* option;
        Bytes readAnswer;  // to a parameter read once the fault struck
        Bytes setAnswer;   // to a parameter write
    };
    const Case cases[] = {
        {"--nak-after", kRefusedRead, kNak},
        {"--silent-after", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        ValveEmulatorProcess emulator({c.option, "2"});
        Line line(emulator.path(), B19200);
        EXPECT_EQ(line.ask(telegram(35), 3), kVersion);
        EXPECT_EQ(line.ask(telegram(1, 50), 1), kAck);
        const milliseconds wait = c.readAnswer.empty() ? kSilence : milliseconds(2000);
        EXPECT_EQ(line.ask(telegram(2), 3, wait), c.readAnswer);
        EXPECT_EQ(line.ask(telegram(1, 60), 1, wait), c.setAnswer);
        // Drains late bytes, which would otherwise be taken for the first answer after the fault
        // is cleared.
        line.readFor(milliseconds(100));

        emulator.heal(false);
        // The signal acts in another process; a telegram sent too soon could still meet the fault.
        std::this_thread::sleep_for(milliseconds(100));
        // What was refused was not stored.
        EXPECT_EQ(line.ask(telegram(2), 3), oneByteAnswer(50));
        EXPECT_EQ(line.ask(telegram(1, 70), 1), kAck);
    }
}

TEST_F(EmulatorFaultTest, GarbageBurstsFollowAnswersAndNeverHoldAStartByte)
{
    // --spoil-after 1 leaves the first answer clean. Each of the 20 later ones must then carry 1
    // to 16 bytes of garbage behind its three bytes, 4 to 19 in total.
    ValveEmulatorProcess emulator({"--garbage", "1", "--spoil-after", "1"});
    Line line(emulator.path(), B19200);
    EXPECT_EQ(line.ask(telegram(35), 3), kVersion);
    EXPECT_TRUE(line.readFor(milliseconds(150)).empty()) << "a burst before --spoil-after";
    for (int i = 0; i < 20; ++i) {
        line.send(telegram(35));
        Bytes got = line.read(4);  // the answer and at least one byte of garbage
        const Bytes rest = line.readFor(milliseconds(50));
        got.insert(got.end(), rest.begin(), rest.end());
        ASSERT_GT(got.size(), 3u);
        ASSERT_LE(got.size(), 3u + 16u);
        EXPECT_EQ(Bytes(got.begin(), got.begin() + 3), kVersion);
        // A 2 opens an answer, so garbage that held one could be framed as an answer by a client
        // looking for the next start byte.
        EXPECT_EQ(std::count(got.begin() + 3, got.end(), std::uint8_t{2}), 0);
    }
}

TEST_F(EmulatorFaultTest, HeldAnswerKeepsLaterBytesBehindIt)
{
    // Bounds are counted in delays: held once (not twice), and nothing held after it.
    constexpr milliseconds kDelay{1500};
    ValveEmulatorProcess emulator({"--delay-after", "1", "--delay", std::to_string(kDelay.count())});
    Line line(emulator.path(), B19200);
    EXPECT_EQ(line.ask(telegram(35), 3), kVersion);
    const auto t0 = Clock::now();
    line.send(telegram(2));
    line.send(telegram(35));
    EXPECT_TRUE(line.read(1, kDelay / 2).empty());
    // The limit is longer than two full delays: if the second answer were held as well, all six
    // bytes would still arrive and the time bound below would fail, rather than the read coming up
    // short.
    const Bytes both = line.read(6, 3 * kDelay);
    const auto took = Clock::now() - t0;
    ASSERT_EQ(both.size(), 6u);
    // The first three bytes carry a parameter value this test does not pin down, so the order is
    // judged by the version answer coming last.
    EXPECT_EQ(Bytes(both.begin() + 3, both.end()), kVersion);
    EXPECT_GE(took, kDelay);
    EXPECT_LT(took, 2 * kDelay);
    // Only the one answer is held.
    const auto t1 = Clock::now();
    EXPECT_EQ(line.ask(telegram(35), 3), kVersion);
    EXPECT_LT(Clock::now() - t1, kDelay);
}

TEST_F(EmulatorFaultTest, ResetReturnsToTheDefaultRateAndEndsTheStream)
{
    {
        SCOPED_TRACE("between telegrams");
        ValveEmulatorProcess emulator({"--baud", "57600", "--reset-after", "1"});
        Line line(emulator.path(), B57600);
        EXPECT_EQ(line.ask(telegram(35), 3), kVersion);
        EXPECT_EQ(line.ask(telegram(1, 44), 1, kSilence), Bytes{}) << "the telegram that met the reset";
        EXPECT_TRUE(line.ask(telegram(35), 3, kSilence).empty());
        line.setSpeed(B19200);
        EXPECT_EQ(line.ask(telegram(35), 3), kVersion);
        // The write of 44 must not have survived the reset. A missing answer would pass this check
        // too, so it is the version exchange just before that shows the valve is talking again.
        EXPECT_NE(line.ask(telegram(2), 3), oneByteAnswer(44));
    }
    {
        SCOPED_TRACE("during a stream");
        ValveEmulatorProcess emulator({"--baud", "57600", "--reset-after", "2"});
        Line line(emulator.path(), B57600);
        ASSERT_EQ(line.ask(telegram(39, 4), 1), kAck);
        ASSERT_EQ(line.ask(telegram(40), 1), kAck);
        // At 4 ms a sample, 1200 ms would hold 300 samples without the reset, so a stream of 125
        // (750 bytes) was not cut off by the end of the reading time.
        const Bytes stream = line.readFor(milliseconds(1200));
        // The reset strikes half a second in (125 samples); nothing comes after it.
        EXPECT_EQ(stream.size(), 125u * 6);
        line.setSpeed(B19200);
        line.readFor(milliseconds(50));
        EXPECT_EQ(line.ask(telegram(35), 3), kVersion);
        EXPECT_TRUE(line.readFor(milliseconds(200)).empty()) << "the stream outlived the reset";
    }
}

TEST_F(EmulatorFaultTest, HangUpLeavesHalfAnAnswerAndTheDeviceComesBackOnSigusr1)
{
    ValveEmulatorProcess emulator({"--hangup-after", "1"});
    const std::string first = emulator.path();
    {
        Line line(first, B19200);
        EXPECT_EQ(line.ask(telegram(35), 3), kVersion);
        // The write is taken before the line dies: the valve keeps it.
        EXPECT_EQ(line.ask(telegram(1, 91), 1, kSilence), Bytes{}) << "an acknowledge has no half";
        EXPECT_TRUE(line.hungUp());
    }
    EXPECT_FALSE(std::filesystem::exists(first)) << "the device node outlived the hang-up";
    ASSERT_TRUE(emulator.heal(true));
    Line line(emulator.path(), B19200);
    EXPECT_EQ(line.ask(telegram(2), 3), oneByteAnswer(91));
    EXPECT_FALSE(line.hungUp());

    // Half of a three-byte answer, then the hang-up.
    ValveEmulatorProcess other({"--hangup-after", "0"});
    Line half(other.path(), B19200);
    // Halves round down: three bytes leave one, the start byte, while the one-byte acknowledge
    // above left none.
    EXPECT_EQ(half.ask(telegram(35), 3, kSilence), Bytes{2});
    EXPECT_TRUE(half.hungUp());
}

TEST_F(EmulatorFaultTest, CountersComeOnSigusr2AndAtExit)
{
    const std::string file =
        (std::filesystem::temp_directory_path() / ("emulator-stats-" + std::to_string(::getpid()))).string();
    {
        ValveEmulatorProcess emulator({"--stats", file, "--noise", "1", "--spoil-after", "2"});
        Line line(emulator.path(), B19200);
        EXPECT_EQ(line.ask(telegram(35), 3), kVersion);
        EXPECT_EQ(line.ask(telegram(39, 4), 1), kAck);
        EXPECT_NE(line.ask(telegram(40), 1), kAck);  // noise from the third answer on
        line.readFor(milliseconds(200));
        pl::test::EmulatorStats now = pl::test::snapshotEmulatorStats(emulator, file);
        EXPECT_EQ(now["telegrams_answered"], 3);
        // The start request is itself the third telegram and counts as answered, although its
        // acknowledge went out spoiled.
        EXPECT_EQ(now["stream_started_after"], 3);
        EXPECT_GT(now["samples_sent"], 10);
        EXPECT_EQ(now["samples_damaged"], now["samples_sent"]);
        EXPECT_EQ(emulator.stop(SIGTERM), 0);
    }
    // Read again after the stop, because the running stream can raise the counts between the
    // snapshot and the exit.
    pl::test::EmulatorStats end = pl::test::readEmulatorStats(file);
    EXPECT_EQ(end["telegrams_answered"], 3);
    // At least the spoiled acknowledge plus six bytes for each sample: 60 samples would need 361.
    EXPECT_GE(end["bytes_corrupted"], 1 + 6 * end["samples_sent"]);
    std::filesystem::remove(file);
}

}  // namespace
