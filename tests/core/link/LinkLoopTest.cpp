/*
 * Moves the link loop pass by pass on one thread and checks its step numbers, exchange phases,
 * timers and trace records. The test body plays the engine through send() and await(), the writer
 * and reader through writeComPass() and readComPass(), and the device by feeding the fake line.
 * The loop's time comes from the fake clock, so deadlines are met to the millisecond without
 * waiting. SetUp leaves the loop at step 2, from which both a send and a wait for a reply start.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "LinkFakes.h"
#include "TraceFixture.h"
#include "link/LinkLoop.h"

namespace pl::link {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::FakeClock;
using testing::FakeFactory;
using testing::FakeLine;

// The loop driven pass by pass with a fake clock, the writer and reader passes run by hand.
class LinkLoopTest : public ::testing::Test {
protected:
    // The order of these members matters: they are destroyed in reverse, so loop goes first, then
    // sim and port, while the state, trace and clock they were built with still exist.
    testing::TempDir dir;
    std::unique_ptr<LinkState> state = std::make_unique<LinkState>();
    TraceLog trace;
    std::atomic<int> testMode{0};
    std::shared_ptr<FakeLine> line = std::make_shared<FakeLine>();
    FakeClock clock;
    std::unique_ptr<ComPort> port;
    std::unique_ptr<DeviceSimulator> sim = std::make_unique<DeviceSimulator>(*state);
    std::unique_ptr<LinkLoop> loop;

    void SetUp() override
    {
        ASSERT_TRUE(trace.open(dir.path(), "T", 0));
        port = std::make_unique<ComPort>(*state, trace, testMode, std::make_unique<FakeFactory>(line));
        state->BaudRateIndex = 2;
        ASSERT_TRUE(port->initComPort());
        loop = std::make_unique<LinkLoop>(*state, *port, *sim, testMode, clock);
        runUntilStep(2);
    }

    // Makes no pass if the loop is already at the wanted step, so a test that wants a full round
    // must first leave that step. The limit turns a stuck loop into a failure, but the ASSERT
    // leaves only this helper and the calling test goes on.
    void runUntilStep(int step, int maxPasses = 10)
    {
        for (int i = 0; i < maxPasses && loop->step() != step; ++i) loop->pass();
        ASSERT_EQ(loop->step(), step);
    }
    // What the engine does to send a telegram.
    void send(const Bytes& telegram) { ASSERT_TRUE(state->exchange.request(telegram)); }
    void await(int length) { ASSERT_TRUE(state->exchange.await(length)); }
    // Closes the trace while its records are read and opens it again so the test can go on. Info
    // records are dropped, so the expected lists hold just the telegram traffic.
    std::vector<std::string> linkRecords()
    {
        trace.close();
        std::vector<std::string> out;
        for (const auto& r : testing::traceRecords(dir.path()))
            if (r.prefix != "Info ") out.push_back(r.prefix + r.payload);
        trace.open(dir.path(), "T", 0);
        return out;
    }
};

TEST_F(LinkLoopTest, OneExchangeThroughAllSteps)
{
    send({2, 2, 0, 2});
    loop->pass();
    EXPECT_EQ(loop->step(), 3);
    loop->pass();
    EXPECT_EQ(loop->step(), 4);
    // The handover to the writer: the pending flag is up and 500 ms are loaded, and the loop stays
    // at step 4 until a writer pass has dealt with the telegram.
    EXPECT_EQ(state->TransmitPending.load(), 1);
    EXPECT_EQ(state->SoftTimer[LinkTimer].load(), 500);
    loop->pass();
    EXPECT_EQ(loop->step(), 4);  // the writer has not taken it yet
    ASSERT_TRUE(port->writeComPass());
    EXPECT_EQ(line->written, (Bytes{2, 2, 0, 2}));
    loop->pass();
    EXPECT_EQ(loop->step(), 2);
    EXPECT_EQ(state->exchange.sendPhase(), SendDone);

    await(3);
    loop->pass();
    loop->pass();
    EXPECT_EQ(loop->step(), 6);
    EXPECT_EQ(state->SoftTimer[LinkTimer].load(), 10000);
    line->feed({2, 17});
    port->readComPass();
    loop->pass();
    EXPECT_EQ(loop->step(), 6);  // incomplete
    // Makes four bytes for a reply of three: 2, 17, 17 are taken and the fourth place of
    // ReplyBuffer keeps its 0, so the copy stops at the awaited length.
    line->feed({17, 99});
    port->readComPass();
    loop->pass();
    EXPECT_EQ(loop->step(), 0);
    EXPECT_EQ(state->exchange.receivePhase(), ReceiveDone);
    EXPECT_EQ(Bytes(state->ReplyBuffer.begin(), state->ReplyBuffer.begin() + 4), (Bytes{2, 17, 17, 0}));
    EXPECT_EQ(port->ring().waiting(), 1);  // the extra byte stays for the engine to drain
    EXPECT_EQ(state->PublishedLinkStep.load(), 0);
    EXPECT_EQ(state->PublishedReceiveState.load(), ReceiveDone);
    // The payload is traced in hexadecimal, so the reply 2, 17, 17 reads 021111.
    EXPECT_EQ(linkRecords(), (std::vector<std::string>{"Snd  02020002", "Rcv  021111"}));
}

TEST_F(LinkLoopTest, SendTimeoutAfterFiveHundredMilliseconds)
{
    port->closeComPort();  // the writer leaves the telegram alone
    send({2, 1, 5, 6});
    runUntilStep(4);
    // The timer is ticked after the step, so a deadline is seen on the pass after it ran out.
    clock.advance(499);
    // The first pass takes 499 ms off the timer after its step, the second looks at the 1 ms that
    // is left and must not time out yet.
    loop->pass();
    loop->pass();
    EXPECT_EQ(loop->step(), 4);
    EXPECT_FALSE(port->writeComPass());
    clock.advance(1);
    loop->pass();
    loop->pass();
    EXPECT_EQ(state->exchange.sendPhase(), SendTimeout);
    EXPECT_EQ(loop->step(), 0);
    EXPECT_EQ(linkRecords(), std::vector<std::string>{"Snd  Send Timeout "});
    // The withdrawn telegram does not go out once the port is open again.
    ASSERT_TRUE(port->initComPort());
    EXPECT_FALSE(port->writeComPass());
    EXPECT_TRUE(line->written.empty());
}

TEST_F(LinkLoopTest, WriteErrorsStayAsTheWriterSetThem)
{
    // The port takes 1 of the 4 bytes. The loop must not overwrite the phase the writer has set,
    // and it goes on at step 2, not at 0 as after a timeout.
    line->writeLimit = 1;
    send({2, 1, 5, 6});
    runUntilStep(4);
    port->writeComPass();
    loop->pass();
    EXPECT_EQ(state->exchange.sendPhase(), SendShortWrite);
    EXPECT_EQ(loop->step(), 2);
}

TEST_F(LinkLoopTest, ReceiveTimeoutAfterTenSecondsAndALateReplyStaysInTheRing)
{
    send({2, 2, 0, 2});
    runUntilStep(4);
    port->writeComPass();
    loop->pass();
    await(3);
    runUntilStep(6);
    // Nine times 1111 ms leaves 1 ms of the 10000 ms deadline. The extra pass after the loop lets
    // step 6 see the timer as the last tick left it.
    for (int i = 0; i < 9; ++i) {
        clock.advance(1111);
        loop->pass();
    }
    loop->pass();
    EXPECT_EQ(loop->step(), 6);  // 9999 ms
    clock.advance(1);
    loop->pass();
    loop->pass();
    EXPECT_EQ(state->exchange.receivePhase(), ReceiveTimeout);
    EXPECT_EQ(loop->step(), 0);
    EXPECT_EQ(state->PublishedReceiveRetryCount.load(), 1);
    line->feed({2, 64, 64});
    state->exchange.await(3);  // as if the reader saw the bytes before the engine
    port->readComPass();
    // Ends the wait before the loop has made a pass, so nobody takes the three bytes: the loop
    // returns to step 2 and they stay in the ring until clearRcvQueue().
    state->exchange.timeOutReply();
    runUntilStep(2);
    EXPECT_EQ(port->ring().waiting(), 3);
    const auto recs = linkRecords();
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[1], "Rcv  Receive Timeout max retry");
    port->clearRcvQueue();
    EXPECT_EQ(port->ring().waiting(), 0);
}

TEST_F(LinkLoopTest, CancelReturnsToIdleWithoutRecord)
{
    // Cancel while waiting for the writer.
    port->closeComPort();
    send({2, 1, 5, 6});
    runUntilStep(4);
    state->exchange.cancel();
    loop->pass();
    EXPECT_EQ(loop->step(), 0);
    // The flag has to be down as well, or a later writer pass could still send a telegram that
    // nobody waits for.
    EXPECT_EQ(state->TransmitPending.load(), 0);
    runUntilStep(2);

    // Cancel while waiting for the reply.
    await(3);
    runUntilStep(6);
    state->exchange.cancel();
    loop->pass();
    EXPECT_EQ(loop->step(), 0);
    // Twice the reply deadline goes by. A wait that had survived the cancel would now show up as a
    // ReceiveTimeout phase and a trace record.
    clock.advance(20000);
    runUntilStep(2);
    EXPECT_EQ(state->exchange.receivePhase(), ReceiveIdle);
    EXPECT_TRUE(linkRecords().empty());
}

TEST_F(LinkLoopTest, ReplyAcrossTheRingsEnd)
{
    // Equal indices leave the ring empty, two places before its end. The three bytes land at
    // 19998, 19999 and 0, which puts the write index at 1, so both the append and the copy into
    // ReplyBuffer must wrap.
    state->RingReadIndex = 19998;
    state->RingWriteIndex = 19998;
    await(3);
    runUntilStep(6);
    line->feed({2, 200, 200});
    port->readComPass();
    EXPECT_EQ(state->RingWriteIndex.load(), 1);
    loop->pass();
    EXPECT_EQ(state->exchange.receivePhase(), ReceiveDone);
    EXPECT_EQ(Bytes(state->ReplyBuffer.begin(), state->ReplyBuffer.begin() + 3), (Bytes{2, 200, 200}));
}

TEST_F(LinkLoopTest, StreamedSampleAfterGarbage)
{
    state->StreamingMode = 1;
    await(6);
    runUntilStep(6);
    // The reader moves whole samples only; garbage of 3 bytes shifts the frame in the ring.
    port->ring().append(Bytes{9, 9, 9, 2, 1, 2, 3, 4, 5}.data(), 9);
    // Nine bytes are waiting for a reply of six. Taking the first six would give 9, 9, 9, 2, 1, 2,
    // so the loop has to pass over the garbage and start at the 2.
    loop->pass();
    EXPECT_EQ(state->exchange.receivePhase(), ReceiveDone);
    EXPECT_EQ(Bytes(state->ReplyBuffer.begin(), state->ReplyBuffer.begin() + 6), (Bytes{2, 1, 2, 3, 4, 5}));
}

TEST_F(LinkLoopTest, TestModeAnswersFromTheSimulator)
{
    // SetUp opened the port with test mode off. From here on a writer pass still reports success,
    // but the line must stay empty, as the last check of this test confirms.
    testMode = 1;
    struct Case {
        Bytes request;
        int replyLength;
        Bytes reply;
    };
    // The last byte of a request is the sum of the two before it: 2 + 0 = 2 and 1 + 17 = 18, so 99
    // is wrong, and the two write requests must get different answers.
    const std::vector<Case> cases = {
        {{2, 2, 0, 2}, 3, {2, 64, 64}},  // read request
        {{2, 1, 17, 99}, 1, {21}},       // write request with a bad check byte
        {{2, 1, 17, 18}, 1, {6}},
    };
    for (const auto& c : cases) {
        send(c.request);
        runUntilStep(4);
        EXPECT_TRUE(port->writeComPass());
        loop->pass();
        EXPECT_EQ(state->exchange.sendPhase(), SendDone);
        await(c.replyLength);
        // No reader pass is run in this test, so the reply has to come about through the loop's
        // own passes.
        runUntilStep(0);
        EXPECT_EQ(state->exchange.receivePhase(), ReceiveDone);
        EXPECT_EQ(Bytes(state->ReplyBuffer.begin(), state->ReplyBuffer.begin() + c.replyLength), c.reply);
        runUntilStep(2);
    }
    EXPECT_TRUE(line->written.empty());
}

}  // namespace
}  // namespace pl::link
