/*
 * Drives ComPort one pass at a time on the test's own thread, with a fake line in place of the
 * device. Tests set up the shared LinkState, open the port, then either hand over a telegram for
 * writeComPass or await a reply for readComPass, which moves bytes from the line into the ring
 * that takeReply reads. Results are judged by the state fields, by the bytes left in or written to
 * the line, and by the trace records.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "LinkFakes.h"
#include "TraceFixture.h"
#include "link/ComPort.h"

namespace pl::link {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::FakeFactory;
using testing::FakeLine;

// The port works on the state, trace and testMode passed to it, and sees changes made after
// construction. It is declared last so that it is destroyed before them.
class ComPortTest : public ::testing::Test {
protected:
    testing::TempDir dir;
    std::unique_ptr<LinkState> state = std::make_unique<LinkState>();
    TraceLog trace;
    std::atomic<int> testMode{0};
    std::shared_ptr<FakeLine> line = std::make_shared<FakeLine>();
    // Borrowed pointer: the port receives ownership of the factory, so this is usable only while
    // the port lives.
    FakeFactory* factory = nullptr;
    std::unique_ptr<ComPort> port;

    void SetUp() override
    {
        ASSERT_TRUE(trace.open(dir.path(), "T", 0));
        auto f = std::make_unique<FakeFactory>(line);
        factory = f.get();
        port = std::make_unique<ComPort>(*state, trace, testMode, std::move(f));
    }
    // Returns the records written since the previous call. The trace is closed before its files
    // are read and then reopened, so tests also call this just to discard records they don't want
    // to count.
    std::vector<std::string> records()
    {
        trace.close();
        auto out = testing::tracePayloads(dir.path());
        trace.open(dir.path(), "T", 0);  // starts a fresh file
        return out;
    }
    // The assertion inside ends only this helper; after a failed open the calling test still runs
    // on.
    void openAt(int rateIndex)
    {
        state->BaudRateIndex = rateIndex;
        ASSERT_TRUE(port->initComPort());
    }
    // Cancelling first clears an exchange left over from an earlier case, such as one whose
    // telegram was never sent, so that the new request is accepted. The pending flag is what a
    // handled write pass resets to 0.
    void handOver(const Bytes& telegram)
    {
        state->exchange.cancel();
        ASSERT_TRUE(state->exchange.request(telegram));
        state->TransmitPending = 1;
    }
};

TEST_F(ComPortTest, InitComPortRecordsEveryStep)
{
    // Stale input from before the open: it must be discarded and counted, hence the
    // "ClearComPortInputBuffer: 3" record and the empty line afterwards.
    line->feed({1, 2, 3});
    state->ComPortIndex = 2;
    port->setDevicePath(2, "/dev/ttyUSB0");
    openAt(3);
    EXPECT_EQ(line->lastDevice, "/dev/ttyUSB0");
    EXPECT_EQ(line->lastRate, 57600);
    EXPECT_EQ(state->PortOpen.load(), 1);
    EXPECT_EQ(line->pending(), 0u);
    EXPECT_EQ(records(), (std::vector<std::string>{" Init Com Port, Baudrate 57600", " RxQueue: 65536 bytes",
                                                   "ClearComPortInputBuffer: 3", "ClearRcvQueue",
                                                   " Init Com Port, ok with Baudrate: 57600"}));
    port->closeComPort();
    EXPECT_EQ(state->PortOpen.load(), 0);
    EXPECT_EQ(records(), std::vector<std::string>{" Close Com Port"});
    port->closeComPort();  // no device: no record
    EXPECT_TRUE(records().empty());
}

TEST_F(ComPortTest, InitComPortFailures)
{
    struct Case {
        const char* name;
        int comIndex, rateIndex;
        OpenStage stage;
        std::vector<std::string> expected;
    };
    // The expected records show the order of the checks. Rate index 4 is refused before the baud
    // rate is recorded, port slot 8 after it. A refused open has nothing to close, while failures
    // at the settings or timeouts stage also record a close. Index 0 is recorded as unknown yet
    // still gets as far as the timeouts.
    const std::vector<Case> cases = {
        {"port slot 8",
         8,
         2,
         OpenStage::None,
         {" Init Com Port, Baudrate 19200", " Init Com Port, not supported Com: 8"}},
        {"rate index 4", 0, 4, OpenStage::None, {" Init Com Port, not supported Baudrate: 4"}},
        {"open refused",
         0,
         2,
         OpenStage::Open,
         {" Init Com Port, Baudrate 19200", " Init Com Port, Handle error: 2 (No such file or directory)"}},
        {"settings refused",
         0,
         1,
         OpenStage::Settings,
         {" Init Com Port, Baudrate 9600", " Init Com Port, CommState error: 22 (Invalid argument)",
          " Close Com Port"}},
        {"timeouts refused",
         0,
         0,
         OpenStage::Timeouts,
         {" Init Com Port, unknown Baudrate", " Init Com Port, CommTimeout error: 5 (Input/output error)",
          " Close Com Port"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // These are errno values, so strerror yields the texts in the table; the 5 is also set for
        // the cases without a failing stage, where no record shows it.
        const int code = c.stage == OpenStage::Open ? 2 : c.stage == OpenStage::Settings ? 22 : 5;
        factory->failWith = {c.stage, code, std::strerror(code), {}};
        state->ComPortIndex = c.comIndex;
        state->BaudRateIndex = c.rateIndex;
        EXPECT_FALSE(port->initComPort());
        EXPECT_EQ(state->PortOpen.load(), 0);
        EXPECT_EQ(records(), c.expected);
    }
}

TEST_F(ComPortTest, SmallDriverQueueIsEnlargedOrTheRefusalRecorded)
{
    line->queueSize = 4096;
    openAt(2);
    auto r = records();
    ASSERT_GE(r.size(), 4u);
    EXPECT_EQ(r[1], " RxQueue: 4096 bytes");
    // The fake refuses the larger queue here, yet the open succeeds and the size is reported
    // again, unchanged at 4096.
    EXPECT_EQ(r[2], " SetupComm Error: 87 ");
    EXPECT_EQ(r[3], " New RxQueue: 4096 bytes");

    line->queueRequestWorks = true;
    openAt(2);  // closes the open port first
    r = records();
    ASSERT_GE(r.size(), 4u);
    EXPECT_EQ(r[0], " Init Com Port, Baudrate 19200");
    // On a reopen the close is recorded after the new baud rate line, which moves the queue
    // records back by one compared with the first open.
    EXPECT_EQ(r[1], " Close Com Port");
    EXPECT_EQ(r[3], " New RxQueue: 16384 bytes");

    line->queueSize = 16384;  // large enough: no request, no "New RxQueue"
    openAt(2);
    for (const auto& rec : records()) EXPECT_EQ(rec.find("New RxQueue"), std::string::npos);
}

TEST_F(ComPortTest, TestModeOpensNoDeviceButHandsTelegramsOver)
{
    testMode = 1;
    openAt(2);
    EXPECT_EQ(line->opens, 0);
    handOver({2, 2, 0, 2});
    line->feed({9});
    EXPECT_TRUE(port->writeComPass());
    EXPECT_EQ(state->TransmitPending.load(), 0);
    EXPECT_EQ(state->exchange.sendPhase(), SendRequested);  // the loop reports it sent
    EXPECT_TRUE(line->written.empty());
    // With a reply awaited an open port would take the byte, so the 0 below is due to test mode
    // and not to an idle exchange.
    state->exchange.await(3);
    EXPECT_EQ(port->readComPass().appended, 0);
    EXPECT_EQ(line->pending(), 1u);
}

TEST_F(ComPortTest, WriterResults)
{
    struct Case {
        const char* name;
        bool open;
        bool fails;
        long limit;
        bool handled;
        int sendState;
        int pendingAfter;
    };
    // A limit of -1 lets the whole telegram through; 2 accepts half of the four bytes. A failed or
    // short write still counts as handled and clears the pending flag, whereas a closed port
    // leaves both the flag and the send phase as they were.
    const std::vector<Case> cases = {
        {"written", true, false, -1, true, SendRequested, 0},
        {"write fails", true, true, -1, true, SendWriteFailed, 0},
        {"short write", true, false, 2, true, SendShortWrite, 0},
        {"port closed: left for the send deadline", false, false, -1, false, SendRequested, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        line->writeFails = c.fails;
        line->writeLimit = c.limit;
        line->written.clear();
        if (c.open)
            openAt(2);
        else
            port->closeComPort();
        // Drops the records of opening or closing, so that the count below covers the write pass
        // alone.
        records();
        handOver({2, 1, 20, 21});
        EXPECT_EQ(port->writeComPass(), c.handled);
        EXPECT_EQ(state->exchange.sendPhase(), c.sendState);
        EXPECT_EQ(state->TransmitPending.load(), c.pendingAfter);
        if (c.handled) {
            // The comma expression closes the trace before the directory is read.
            const auto r = testing::traceRecords((trace.close(), dir.path()));
            trace.open(dir.path(), "T", 0);
            ASSERT_EQ(r.size(), 1u);
            EXPECT_EQ(r[0].prefix, "Snd  ");
            // The full telegram is traced in hex (20 is 14, 21 is 15) even when the write fails or
            // stops after two bytes.
            EXPECT_EQ(r[0].payload, "02011415");
        }
    }
    // A cancelled exchange keeps SendState 0 even when its write fails.
    openAt(2);
    line->writeFails = true;
    handOver({2, 1, 20, 21});
    state->exchange.cancel();
    port->writeComPass();
    EXPECT_EQ(state->exchange.sendPhase(), SendIdle);
}

TEST_F(ComPortTest, OverlongTransmitLengthIsCut)
{
    openAt(2);
    ASSERT_TRUE(state->exchange.request(Bytes(4, 0)));
    // Overrides the length set up by the four-byte request, so the write pass itself has to limit
    // it: of 25000 bytes, 19997 reach the line.
    state->TransmitLength = 25000;
    state->TransmitPending = 1;
    port->writeComPass();
    EXPECT_EQ(line->written.size(), 19997u);
}

TEST_F(ComPortTest, ReaderTakesBytesOnlyWhileAReplyIsAwaited)
{
    openAt(2);
    line->feed({2, 7, 7});
    auto r = port->readComPass();
    EXPECT_EQ(r.appended, 0);
    EXPECT_EQ(r.wait, ComPort::ReadWait::Idle);
    EXPECT_EQ(line->pending(), 3u);

    state->exchange.await(3);
    r = port->readComPass();
    EXPECT_EQ(r.appended, 3);
    EXPECT_EQ(r.wait, ComPort::ReadWait::Line);
    r = port->readComPass();
    EXPECT_EQ(r.wait, ComPort::ReadWait::Line);  // nothing waiting: wait for the line
}

TEST_F(ComPortTest, StreamingReaderMovesWholeSamplesOnly)
{
    openAt(3);
    state->StreamingMode = 1;
    state->exchange.await(3);
    // Samples are 6 bytes long, so 17 waiting bytes hold two whole ones: 12 are moved and 5 stay
    // in the line.
    line->feed(Bytes(17, 2));
    auto r = port->readComPass();
    EXPECT_EQ(r.appended, 12);
    EXPECT_EQ(line->pending(), 5u);
    r = port->readComPass();
    EXPECT_EQ(r.appended, 0);
    EXPECT_EQ(r.wait, ComPort::ReadWait::Short);
}

TEST_F(ComPortTest, StreamingReaderCompletesASampleBegunBeforeStreaming)
{
    // The start acknowledge came with the head of the first sample: the ring holds 4 of its
    // bytes. The tail and one more sample follow; the reader must take all 8, or the last two
    // bytes of the stream would stay in the driver for good.
    openAt(3);
    const Bytes head{2, 10, 11, 12};
    port->ring().append(head.data(), static_cast<int>(head.size()));
    state->StreamingMode = 1;
    state->exchange.await(6);
    line->feed({13, 14, 2, 20, 21, 22, 23, 24});
    auto r = port->readComPass();
    // Whole samples are counted over ring and line together: 4 + 8 = 12 bytes make two samples, of
    // which 8 are still to be fetched. Rounding the 8 alone would give 6.
    EXPECT_EQ(r.appended, 8);
    EXPECT_EQ(line->pending(), 0u);
    EXPECT_EQ(port->ring().waiting(), 12);

    // A lone tail byte short of a whole sample still waits for the rest.
    line->feed({2, 30, 31});
    r = port->readComPass();
    EXPECT_EQ(r.appended, 0);
    EXPECT_EQ(r.wait, ComPort::ReadWait::Short);
    EXPECT_EQ(line->pending(), 3u);
}

TEST_F(ComPortTest, StreamingReaderDropsOneSampleWhenTheRingIsNearlyFull)
{
    openAt(3);
    // Leaves room for 17 bytes, one short of three samples, which puts the reader on its
    // nearly-full path.
    Bytes fill(19999 - 17, 0);  // room 17
    port->ring().append(fill.data(), static_cast<int>(fill.size()));
    state->StreamingMode = 1;
    state->exchange.await(3);

    // Fewer than 18 bytes waiting: back off, take nothing.
    line->feed(Bytes(10, 2));
    EXPECT_EQ(port->readComPass().wait, ComPort::ReadWait::Backoff);
    EXPECT_EQ(line->pending(), 10u);
    // Removes the ten bytes left by the back-off, so that the next input begins with the tail of a
    // sample.
    line->incoming.clear();

    // Tail of a sample (4, 5), then samples: the tail goes to the ring, the next sample is lost.
    line->feed({4, 5, 2, 10, 11, 12, 13, 14, 2, 20, 21, 22, 23, 24, 2, 30, 31, 32, 33, 34});
    const auto r = port->readComPass();
    EXPECT_EQ(r.wait, ComPort::ReadWait::Again);
    // Of the 20 bytes, 2 go to the ring and the 6 of the sample starting 2, 10 are dropped,
    // leaving 12 in the line.
    EXPECT_EQ(r.appended, 2);
    EXPECT_EQ(port->ring().waiting(), 19999 - 17 + 2);
    std::lock_guard lock(line->mutex);
    ASSERT_EQ(line->incoming.size(), 12u);
    EXPECT_EQ(line->incoming.front(), 2);
    EXPECT_EQ(line->incoming[1], 20);  // still aligned on a start byte
}

TEST_F(ComPortTest, TakeReplyTracesAndTerminatesTheReply)
{
    openAt(2);
    records();
    const Bytes reply = {2, 35, 35};
    port->ring().append(reply.data(), 3);
    // One byte more than the ring holds: takeReply returns null, leaves the three bytes for the
    // next call and writes no record.
    state->ExpectedReplyLength = 4;
    EXPECT_EQ(port->takeReply(), nullptr);
    state->ExpectedReplyLength = 3;
    const std::uint8_t* got = port->takeReply();
    ASSERT_NE(got, nullptr);
    // The fourth byte lies past the reply's length and must be the terminating zero.
    EXPECT_EQ(Bytes(got, got + 4), (Bytes{2, 35, 35, 0}));
    const auto r = testing::traceRecords((trace.close(), dir.path()));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].prefix, "Rcv  ");
    EXPECT_EQ(r[0].payload, "022323");
    EXPECT_EQ(r[0].file, "ComPort");
}

TEST_F(ComPortTest, VanishedDeviceGivesOrdinaryFailuresNotASpin)
{
    openAt(2);
    // The device disappears after a successful open, so the passes below run on a port that still
    // counts as open.
    line->gone = true;
    handOver({2, 1, 0, 1});
    EXPECT_TRUE(port->writeComPass());
    EXPECT_EQ(state->exchange.sendPhase(), SendWriteFailed);
    state->exchange.await(3);
    EXPECT_EQ(port->readComPass().appended, 0);
    // Has no expectation of its own; it only has to return with the device gone.
    port->clearComPortInputBuffer();
    const auto start = std::chrono::steady_clock::now();
    port->waitForInput(20);  // a dead device is waited out, not polled in a loop
    // The bound is 5 ms below the requested wait, to tolerate a slightly early wake-up while still
    // catching an immediate return.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(15));
}

}  // namespace
}  // namespace pl::link
