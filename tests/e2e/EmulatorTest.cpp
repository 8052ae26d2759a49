// The stand-in valve, driven from outside over its pseudo-terminal with plain termios,
// the way the link and a serial terminal see it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/TerminalLine.h"
#include "support/ValveEmulatorProcess.h"

extern char** environ;

namespace {

using pl::test::valveEmulatorPath;
using pl::test::ValveEmulatorProcess;

using pl::test::Bytes;
using pl::test::kAck;
using pl::test::kNak;
using pl::test::Line;
using pl::test::oneByteAnswer;
using pl::test::telegram;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

class EmulatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping here keeps the test body from running, so a build without the emulator reports
        // skips instead of failures.
        if (valveEmulatorPath().empty()) GTEST_SKIP() << "valve-emulator path not configured in this build";
    }
};

using pl::test::kSilence;

TEST_F(EmulatorTest, AnswersOnlyWhileTheLineIsAtItsRate)
{
    struct Case {
        const char* name;
        std::vector<std::string> args;
        speed_t speed;
        bool answers;
    };
    const Case cases[] = {
        {"default rate 19200", {}, B19200, true},
        {"57600 against a 19200 valve", {}, B57600, false},
        {"9600 against a 19200 valve", {}, B9600, false},
        {"57600 valve", {"--baud", "57600"}, B57600, true},
        {"19200 against a 57600 valve", {"--baud", "57600"}, B19200, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ValveEmulatorProcess emulator(c.args);
        ASSERT_FALSE(emulator.path().empty());
        Line line(emulator.path(), c.speed);
        line.send(telegram(35));
        const Bytes answer = line.read(3, c.answers ? milliseconds(2000) : kSilence);
        if (c.answers) {
            EXPECT_EQ(answer, oneByteAnswer(23));
        } else {
            EXPECT_TRUE(answer.empty());
        }
    }
}

TEST_F(EmulatorTest, FindsTheRateLikeTheBaudRateTest)
{
    // One open port, first at the wrong rate, then at the right one.
    ValveEmulatorProcess emulator({"--baud", "57600", "--firmware", "7"});
    // The port stays open across the rate change, so what was sent at 19200 must leave nothing
    // behind that spoils the first telegram at 57600. Firmware 7 instead of the default 23 also
    // shows that the answer {2, 7, 7} follows the option.
    Line line(emulator.path(), B19200);
    line.send(telegram(35));
    EXPECT_TRUE(line.read(3, kSilence).empty());
    line.setSpeed(B57600);
    EXPECT_EQ(line.ask(telegram(35), 3), oneByteAnswer(7));
}

TEST_F(EmulatorTest, WrittenValuesReadBack)
{
    ValveEmulatorProcess emulator({});
    Line line(emulator.path(), B19200);
    struct Case {
        const char* name;
        std::uint8_t setCode, readCode, value, readBack;
    };
    const Case cases[] = {
        {"KP", 1, 2, 17, 17},
        {"OF", 13, 14, 30, 30},
        {"CC", 100, 101, 0xC5, 0xC5},
        {"SH", 62, 63, 255, 255},
        {"AL", 70, 71, 0, 0},
        {"start setpoint", 29, 30, 37, 37},
        {"end setpoint", 31, 32, 199, 199},
        {"acquisition time", 33, 34, 12, 12},
        {"channels", 42, 43, 0x5A, 0x5A},
        {"outside temperature", 83, 84, 21, 21},
        {"span low", 87, 88, 0x34, 0x34},
        {"offset low", 91, 92, 0xFF, 0xFF},
        // The converters have 12 bits: only the low nibble of a high byte is kept.
        {"span high", 89, 90, 0xF2, 0x02},
        {"offset high", 93, 94, 15, 15},
    };
    // Writing and reading back use different codes, so a pair that did not share one stored value
    // would show up here. Span high is written as 0xF2 and keeps 0xF2 & 0x0F = 0x02, which gives
    // the answer {2, 2, 2}. The rows with 0 and 255 cover both ends of a byte.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(line.ask(telegram(c.setCode, c.value), 1), kAck);
        EXPECT_EQ(line.ask(telegram(c.readCode), 3), oneByteAnswer(c.readBack));
    }
}

// Code 96 selects the set that later reads and writes work on, and code 97 reads the selection
// back. Writing 77 with 0x40 selected must leave the set behind 0x00 alone and still be there on
// return.
TEST_F(EmulatorTest, CustomAndFactorySetsAreKeptApart)
{
    ValveEmulatorProcess emulator({});
    Line line(emulator.path(), B19200);
    ASSERT_EQ(line.ask(telegram(96, 0x40), 1), kAck);  // custom set
    ASSERT_EQ(line.ask(telegram(1, 77), 1), kAck);
    ASSERT_EQ(line.ask(telegram(96, 0x00), 1), kAck);  // factory set
    const Bytes factoryGain = line.ask(telegram(2), 3);
    ASSERT_EQ(factoryGain.size(), 3u);
    EXPECT_NE(factoryGain[1], 77);
    EXPECT_EQ(line.ask(telegram(97), 3), oneByteAnswer(0x00));
    ASSERT_EQ(line.ask(telegram(96, 0x40), 1), kAck);
    EXPECT_EQ(line.ask(telegram(2), 3), oneByteAnswer(77));
    EXPECT_EQ(line.ask(telegram(97), 3), oneByteAnswer(0x40));
}

TEST_F(EmulatorTest, RefusesBadCheckBytesAndUnknownCodes)
{
    ValveEmulatorProcess emulator({});
    Line line(emulator.path(), B19200);
    // Kept so that the end of the test can show that the damaged write of 99 left this parameter
    // unchanged.
    const Bytes before = line.ask(telegram(2), 3);
    ASSERT_EQ(before.size(), 3u);

    struct Case {
        const char* name;
        Bytes request;
        Bytes answer;
    };
    // The check byte is the sum of everything after the start byte, modulo 256: 116 + 55 = 171, so
    // 170 is one short. In the same way the set command below needs 1 + 99 = 100 and carries 101.
    // The rows built with telegram() are refused for their code or value instead.
    Bytes badRow{2, 116, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 170};
    const Case cases[] = {
        {"set command", {2, 1, 99, 101}, kNak},
        // A read gets a data answer whose check byte does not fit.
        {"one-byte read", {2, 2, 0, 3}, {2, 21, 0}},
        {"device identity read", {2, 112, 0, 0}, {2, 21, 0}},
        {"row write", badRow, kNak},
        {"start of a stream", {2, 40, 0, 41}, kNak},
        {"code outside the table", telegram(21), kNak},
        {"row select of no row", telegram(115, 15), kNak},
        {"sample period below 4 ms", telegram(39, 3), kNak},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(line.ask(c.request, c.answer.size()), c.answer);
    }
    // Nothing was stored and no stream started.
    EXPECT_EQ(line.ask(telegram(2), 3), before);
    EXPECT_TRUE(line.readFor(milliseconds(100)).empty());
}

TEST_F(EmulatorTest, MultiByteAnswersHaveTheirLengthAndCheckByte)
{
    ValveEmulatorProcess emulator({});
    Line line(emulator.path(), B19200);
    for (auto [code, length] : {std::pair{112, 12u}, std::pair{113, 10u}, std::pair{117, 12u}}) {
        SCOPED_TRACE(code);
        const Bytes answer = line.ask(telegram(static_cast<std::uint8_t>(code)), length);
        ASSERT_EQ(answer.size(), length);
        EXPECT_EQ(answer[0], 2);
        unsigned sum = 0;
        // The sum leaves out the start byte and the check byte itself. The length assertion has to
        // come before this, since back() on an empty answer is undefined.
        for (std::size_t i = 1; i + 1 < answer.size(); ++i) sum += answer[i];
        EXPECT_EQ(answer.back(), sum % 256);
    }
    EXPECT_TRUE(line.readFor(milliseconds(100)).empty()) << "nothing beyond the answer";
}

TEST_F(EmulatorTest, CalibrationRowsAreStoredPerRowCode)
{
    ValveEmulatorProcess emulator({});
    Line line(emulator.path(), B19200);
    const Bytes row130{2, 116, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 171};
    // The row select (115) comes first because the row write (116) and the row read (117) name no
    // row and act on the one selected last.
    ASSERT_EQ(line.ask(telegram(115, 130), 1), kAck);
    ASSERT_EQ(line.ask(row130, 1), kAck);
    ASSERT_EQ(line.ask(telegram(115, 140), 1), kAck);
    const Bytes other = line.ask(telegram(117), 12);
    ASSERT_EQ(other.size(), 12u);
    // Strips the framing before comparing: start and check byte from the answer; start, code and
    // check byte from the request. Ten data bytes are left on each side.
    EXPECT_NE(Bytes(other.begin() + 1, other.end() - 1), Bytes(row130.begin() + 2, row130.end() - 1));
    ASSERT_EQ(line.ask(telegram(115, 130), 1), kAck);
    EXPECT_EQ(line.ask(telegram(117), 12), (Bytes{2, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 55}));
}

TEST_F(EmulatorTest, IncompleteTelegramDoesNotSwallowTheNextOne)
{
    ValveEmulatorProcess emulator({});
    Line line(emulator.path(), B19200);
    line.send({0x55, 2, 35});  // noise, then a telegram cut short
    EXPECT_TRUE(line.read(1, milliseconds(300)).empty());
    // If the fragment were still counted, the first two bytes of this telegram would complete it
    // as 2, 35, 2, 35, whose check byte should be 37, and the remaining two would be out of step.
    EXPECT_EQ(line.ask(telegram(35), 3), oneByteAnswer(23));
}

// One record of a stream. b[0] is the start byte 2, b[1] the setpoint, b[2] the pressure, and bit
// 0x10 of b[5] the digital input; the tests here look at no other bytes.
struct Sample {
    std::uint8_t b[6];
};

// Cuts a stream into 6-byte samples; fails when one does not start with the start byte.
std::vector<Sample> samplesOf(const Bytes& stream)
{
    std::vector<Sample> out;
    // An incomplete last sample is dropped: 13 bytes give two samples. A wrong start byte is
    // reported with EXPECT, because ASSERT needs a void function, so the misaligned sample is
    // still returned.
    for (std::size_t i = 0; i + 6 <= stream.size(); i += 6) {
        EXPECT_EQ(stream[i], 2) << "sample " << out.size() << " out of step";
        Sample s{};
        std::copy_n(stream.begin() + static_cast<long>(i), 6, s.b);
        out.push_back(s);
    }
    return out;
}

// Full scale is 255, so one step is about 0.39 %. A level of 10 % can therefore come back as 25 or
// 26 (9.8 % or 10.2 %), which is why the comparisons allow at least 0.5 %.
double percent(std::uint8_t b)
{
    return b * 100.0 / 255.0;
}

TEST_F(EmulatorTest, RollStreamRunsAtItsPeriodUntilStopped)
{
    struct Case {
        std::uint8_t periodMs;
        int seconds;
    };
    for (const Case c : {Case{20, 1}, Case{4, 1}}) {
        SCOPED_TRACE(int(c.periodMs));
        ValveEmulatorProcess emulator({});
        Line line(emulator.path(), B19200);
        // The period is set before the start, so the stream runs at it from the first sample. At 4
        // ms, six bytes of ten bits each need 15,000 bits per second, which still fits a 19200
        // baud line.
        ASSERT_EQ(line.ask(telegram(39, c.periodMs), 1), kAck);
        ASSERT_EQ(line.ask(telegram(40, 0), 1), kAck);
        const auto t0 = Clock::now();
        const Bytes stream = line.readFor(milliseconds(1000 * c.seconds));
        const double elapsed = std::chrono::duration<double>(Clock::now() - t0).count();
        EXPECT_EQ(stream.size() % 6, 0u);
        // Scaled by the measured time, not the requested one, so a late wake-up does not shift the
        // target. One second at 20 ms expects 50 samples and accepts 41 to 61.
        const double expected = elapsed * 1000.0 / c.periodMs;
        const double got = static_cast<double>(samplesOf(stream).size());
        EXPECT_GT(got, expected * 0.8);
        EXPECT_LT(got, expected * 1.2 + 2);

        // The acknowledge follows whatever samples were already on their way.
        line.send(telegram(41));
        const Bytes tail = line.readFor(milliseconds(300));
        ASSERT_FALSE(tail.empty());
        EXPECT_EQ(tail.back(), 6);
        EXPECT_EQ((tail.size() - 1) % 6, 0u);
        EXPECT_TRUE(line.readFor(milliseconds(200)).empty()) << "stream goes on after the stop";
    }
}

TEST_F(EmulatorTest, StepAndRampStreamsFollowTheSetpointAndEndAfterTheAcquisitionTime)
{
    struct Case {
        const char* name;
        std::uint8_t mode;  // bit 0 = ramp
    };
    for (const Case c : {Case{"step", 0}, Case{"ramp", 1}}) {
        SCOPED_TRACE(c.name);
        ValveEmulatorProcess emulator({});
        Line line(emulator.path(), B19200);
        // One second from 10 % to 90 %; a ramp of 0.5 s.
        for (const Bytes& t :
             {telegram(33, 1), telegram(29, 20), telegram(31, 180), telegram(86, 5), telegram(42, 0)})
            ASSERT_EQ(line.ask(t, 1), kAck);
        // Setpoints are sent in half percents: 20 is 10 % and 180 is 90 %. The acknowledge is read
        // on its own, so that the next byte is the start of the first sample and the 1,500 bytes
        // after it divide into 250 samples.
        line.send(telegram(36, c.mode));
        ASSERT_EQ(line.read(1), kAck);
        const auto t0 = Clock::now();
        const Bytes stream = line.read(250 * 6, milliseconds(4000));
        const double elapsed = std::chrono::duration<double>(Clock::now() - t0).count();
        ASSERT_EQ(stream.size(), 250u * 6);
        EXPECT_GT(elapsed, 0.9);  // 4 ms per sample
        EXPECT_TRUE(line.readFor(milliseconds(200)).empty()) << "a one-second record has 250 samples";

        const std::vector<Sample> s = samplesOf(stream);
        // Channel 1 is the setpoint, channel 2 the pressure following it with a lag.
        EXPECT_NEAR(percent(s.front().b[1]), 10.0, 0.5);
        EXPECT_NEAR(percent(s.front().b[2]), 10.0, 1.0);
        EXPECT_NEAR(percent(s.back().b[1]), 90.0, 0.5);
        EXPECT_NEAR(percent(s.back().b[2]), 90.0, 2.0);
        // Finds the first sample in which the setpoint has moved; the bound ends the search if it
        // never does, and the assertion below then fails.
        std::size_t change = 0;
        while (change < s.size() && s[change].b[1] == s.front().b[1]) ++change;
        ASSERT_LT(change + 60, s.size());
        EXPECT_LT(percent(s[change].b[2]), 50.0) << "the pressure jumped with the setpoint";
        EXPECT_GT(percent(s[change + 50].b[2]), percent(s[change + 5].b[2]));
        if (c.mode == 0) {
            EXPECT_NEAR(percent(s[change].b[1]), 90.0, 0.5);
        } else {
            // 125 samples of ramp: half way it stands near the middle.
            EXPECT_NEAR(percent(s[change + 62].b[1]), 50.0, 2.0);
            // Equal neighbours are allowed, because the setpoint is flat before and after the
            // ramp. In between it gains 80 % over 125 samples, 0.64 % each.
            for (std::size_t i = 1; i < s.size(); ++i) EXPECT_GE(s[i].b[1], s[i - 1].b[1]) << i;
        }
    }
}

TEST_F(EmulatorTest, RollSignalCrossesTriggerLevels)
{
    ValveEmulatorProcess emulator({});
    Line line(emulator.path(), B19200);
    ASSERT_EQ(line.ask(telegram(39, 10), 1), kAck);
    ASSERT_EQ(line.ask(telegram(40, 0), 1), kAck);
    // 2600 ms at 10 ms a sample is about 260 samples. More than 200 are required, so that a
    // missing edge is not merely a stream cut short.
    const std::vector<Sample> s = samplesOf(line.readFor(milliseconds(2600)));
    ASSERT_GT(s.size(), 200u);
    bool analogRise = false, binaryRise = false;
    for (std::size_t i = 1; i < s.size(); ++i) {
        const double prev = percent(s[i - 1].b[2]), cur = percent(s[i].b[2]);
        analogRise |= prev < 50.0 && cur >= 50.0;
        binaryRise |= !(s[i - 1].b[5] & 0x10) && (s[i].b[5] & 0x10);
    }
    EXPECT_TRUE(analogRise) << "pressure never rose through 50 %";
    EXPECT_TRUE(binaryRise) << "digital input never switched on";
}

TEST_F(EmulatorTest, PacingTakesTheWireTime)
{
    constexpr int kTelegrams = 200;
    Bytes burst;
    // All requests are joined into one burst, so no round trip between them adds to the time
    // measured.
    for (int i = 0; i < kTelegrams; ++i) {
        const Bytes t = telegram(35);
        burst.insert(burst.end(), t.begin(), t.end());
    }
    struct Case {
        const char* rate;
        speed_t speed;
        bool pace;
    };
    // Upper bounds are relative (the same burst, the same load): wall time on a busy machine
    // says nothing on its own.
    std::vector<double> took;
    for (const Case c :
         {Case{"19200", B19200, true}, Case{"57600", B57600, true}, Case{"19200", B19200, false}}) {
        SCOPED_TRACE(std::string(c.rate) + (c.pace ? " paced" : " unpaced"));
        std::vector<std::string> args{"--baud", c.rate};
        if (c.pace) args.push_back("--pace");
        ValveEmulatorProcess emulator(args);
        Line line(emulator.path(), c.speed);
        const auto t0 = Clock::now();
        line.send(burst);
        const Bytes answers = line.read(3 * kTelegrams, milliseconds(5000));
        const double elapsed = std::chrono::duration<double>(Clock::now() - t0).count();
        ASSERT_EQ(answers.size(), 3u * kTelegrams);
        // Three-byte answers at ten bits a byte (start, eight data, stop): 6,000 bits take 0.3125
        // s at 19200 baud and 0.104 s at 57600. This lower bound can be absolute, since a busy
        // machine only adds time.
        const double wire = 3.0 * kTelegrams * 10 / std::stoi(c.rate);
        if (c.pace) {
            EXPECT_GT(elapsed, wire * 0.95);
        }
        took.push_back(elapsed);
    }
    ASSERT_EQ(took.size(), 3u);
    EXPECT_LT(took[1], took[0]) << "57,600 baud paced no faster than 19,200";
    EXPECT_LT(took[2], took[0] / 2) << "unpaced answers took the wire time";
}

TEST_F(EmulatorTest, FaultOptionsSpoilTheAnswers)
{
    {
        SCOPED_TRACE("every byte dropped");
        ValveEmulatorProcess emulator({"--drop", "1"});
        Line line(emulator.path(), B19200);
        line.send(telegram(35));
        EXPECT_TRUE(line.read(1, kSilence).empty());
    }
    {
        SCOPED_TRACE("every byte corrupted");
        ValveEmulatorProcess emulator({"--noise", "1"});
        Line line(emulator.path(), B19200);
        const Bytes answer = line.ask(telegram(35), 3);
        const Bytes clean = oneByteAnswer(23);
        ASSERT_EQ(answer.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) EXPECT_NE(answer[i], clean[i]) << i;
    }
    {
        SCOPED_TRACE("mute after two telegrams");
        ValveEmulatorProcess emulator({"--silent-after", "2"});
        Line line(emulator.path(), B19200);
        EXPECT_EQ(line.ask(telegram(35), 3), oneByteAnswer(23));
        // Writes count as well as reads, so this is the second telegram and the next one goes
        // unanswered.
        EXPECT_EQ(line.ask(telegram(1, 5), 1), kAck);
        line.send(telegram(35));
        EXPECT_TRUE(line.read(1, kSilence).empty());
    }
}

TEST_F(EmulatorTest, SameSeedGivesTheSameFaults)
{
    auto run = [](const std::string& seed) {
        ValveEmulatorProcess emulator({"--noise", "0.2", "--drop", "0.1", "--seed", seed});
        Line line(emulator.path(), B19200);
        // Fifty answers of three bytes make 150 when nothing is lost. Each run sends the same
        // requests in the same order, so the seed is the only setting that differs between them.
        for (int i = 0; i < 50; ++i) line.send(telegram(35));
        return line.readFor(milliseconds(300));
    };
    const Bytes first = run("5");
    EXPECT_LT(first.size(), 150u) << "nothing was dropped";
    EXPECT_EQ(run("5"), first);
    EXPECT_NE(run("6"), first);
}

TEST_F(EmulatorTest, SlavePathCanBeOpenedAgainAndAgain)
{
    ValveEmulatorProcess emulator({});
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // When the last slave descriptor of a pseudo-terminal closes, the master side sees a
        // hang-up; the emulator has to outlive that between rounds and keep answering on the same
        // path.
        Line line(emulator.path(), B19200);
        ASSERT_TRUE(line.isOpen());
        EXPECT_EQ(line.ask(telegram(35), 3), oneByteAnswer(23));
    }
}

TEST_F(EmulatorTest, EndsCleanlyOnTerminationSignals)
{
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        ValveEmulatorProcess emulator({});
        Line line(emulator.path(), B19200);
        ASSERT_EQ(line.ask(telegram(40), 1), kAck);  // even while streaming
        EXPECT_EQ(emulator.stop(signal, milliseconds(1000)), 0);
    }
}

TEST_F(EmulatorTest, StreamAtItsRateIsNoiseAtAnotherAndStopsOnlyAtItsOwn)
{
    ValveEmulatorProcess emulator({"--baud", "57600"});
    Line line(emulator.path(), B57600);
    ASSERT_EQ(line.ask(telegram(39, 10), 1), kAck);
    ASSERT_EQ(line.ask(telegram(40, 0), 1), kAck);
    line.setSpeed(B19200);
    line.readFor(milliseconds(50));
    // Samples every 10 ms keep coming, but not as samples, and a stop sent at the
    // wrong rate does not reach the valve.
    line.send(telegram(41));
    const Bytes garbage = line.readFor(milliseconds(500));
    // At 10 ms a sample, 500 ms carry about 50 samples or 300 bytes; 30 samples' worth is enough
    // to show that the stream did not stop.
    EXPECT_GT(garbage.size(), 6u * 30);
    std::size_t aligned = 0;
    for (std::size_t i = 0; i < garbage.size(); i += 6) aligned += garbage[i] == 2;
    // Judges each sixth byte, where a true sample would start: of about 50 such positions fewer
    // than half may hold a 2, which leaves room for chance hits.
    EXPECT_LT(aligned, garbage.size() / 6 / 2);

    line.setSpeed(B57600);
    line.send(telegram(41));
    const Bytes tail = line.readFor(milliseconds(300));
    ASSERT_FALSE(tail.empty());
    EXPECT_EQ(tail.back(), 6);
    EXPECT_TRUE(line.readFor(milliseconds(200)).empty());
}

TEST_F(EmulatorTest, LogRecordsTelegramsAndAnswers)
{
    char name[] = "/tmp/emulator-log-XXXXXX";
    // mkstemp fills in the X's, hence the writable array. Only the name is needed: the descriptor
    // is closed and the emulator gets the file by its path.
    const int fd = ::mkstemp(name);
    ASSERT_GE(fd, 0);
    ::close(fd);
    {
        ValveEmulatorProcess emulator({"--log", name});
        Line line(emulator.path(), B19200);
        ASSERT_EQ(line.ask(telegram(35), 3), oneByteAnswer(23));
        line.setSpeed(B57600);
        line.send(telegram(2));
        // No answer is due at this rate; the wait gives the emulator time to receive the telegram
        // and log it before it is stopped.
        line.read(1, milliseconds(200));
        EXPECT_EQ(emulator.stop(SIGTERM), 0);
    }
    std::string text;
    if (std::FILE* f = std::fopen(name, "r")) {
        char buf[4096];
        std::size_t n = 0;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
        std::fclose(f);
    }
    ::unlink(name);
    // The log prints bytes in hexadecimal: code 35 is 23, and firmware number 23 is 17, sent once
    // as data and once as its check byte.
    EXPECT_NE(text.find("RX 02 23 00 23  VER"), std::string::npos) << text;
    EXPECT_NE(text.find("TX 02 17 17"), std::string::npos) << text;
    EXPECT_NE(text.find("KPR value 0, ignored: line at 57600 baud"), std::string::npos) << text;
}

}  // namespace
