// The engine frame: dispatch order, baud-rate test insertion, retries, failure end, cancel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <span>

#include "EngineFixture.h"

namespace pl::engine::testing {
namespace {

// std::count returns a signed difference type; the cast gives callers a plain int to compare with
// literals.
int countCode(const std::vector<std::uint8_t>& codes, std::uint8_t code)
{
    return static_cast<int>(std::count(codes.begin(), codes.end(), code));
}

TEST_F(EngineTest, WriteRunsBeforeReadWhenBothAreRequested)
{
    // Both bits arrive in one store, so the order seen on the wire comes from the engine's
    // dispatch and not from the order of requests.
    request(ReqReadParameters | ReqWriteParameters);
    ASSERT_TRUE(runUntilIdle());
    const auto codes = peer.codes();
    // 32 write exchanges come first and 33 read exchanges follow, so index 31 is the last write
    // and index 32 the first read.
    ASSERT_EQ(codes.size(), 32u + 33u);
    EXPECT_EQ(codes.front(), 1);  // KPS
    EXPECT_EQ(codes[31], 62);     // SHS, last of the write
    EXPECT_EQ(codes[32], 2);      // KPR, first of the read
    EXPECT_EQ(codes.back(), 63);  // SHR
    EXPECT_EQ(listener.codes(), (std::vector<int>{NotifyParametersWritten, NotifyParametersRead}));
    for (const Notice& n : listener.notices) EXPECT_EQ(n.delivery, Delivery::Sent);
    // Both actions drained the port first.
    EXPECT_EQ(std::count(link.calls.begin(), link.calls.end(), "drain"), 2);
}

TEST_F(EngineTest, BaudRateTestRunsFirstWhileTheRateIsUnknown)
{
    // Index 0 means that no rate is known. A dispatched action is then preceded by the rate test,
    // which tries index 2 and, if that fails, index 3.
    dev.link.BaudRateIndex.store(0);
    peer.setRead(CmdVER, 23);
    request(ReqReadParameters);
    ASSERT_TRUE(runUntilIdle());
    const auto codes = peer.codes();
    // One VER exchange for the test, then the 33 exchanges of a complete parameter read.
    ASSERT_EQ(codes.size(), 1u + 33u);
    EXPECT_EQ(codes.front(), CmdVER);
    EXPECT_EQ(codes[1], 2);
    EXPECT_EQ(dev.link.BaudRateIndex.load(), 2);
    EXPECT_EQ(ws.deviceInfo.FirmwareVersion, 23);
    EXPECT_EQ(link.calls.front(), "close");
    EXPECT_EQ(link.calls[1], "init2");
    // A successful rate test sends no notice of its own; the listener hears only about the action
    // it was run for.
    EXPECT_EQ(listener.codes(), std::vector<int>{NotifyParametersRead});
    EXPECT_TRUE(link.recorded(link::TraceInfo, " Baudrate Test successfull "));
}

// The responder silences VER until the index reaches 3 and returns nullopt otherwise, which leaves
// the answer to the values set with setRead. The first trial therefore times out at index 2 and
// the second succeeds at index 3.
TEST_F(EngineTest, ValveAnsweringOnlyAt57600IsFoundAfterOneTimeout)
{
    dev.link.BaudRateIndex.store(0);
    peer.responder = [this](const SentTelegram& t) -> std::optional<Answer> {
        if (t.code() == CmdVER && dev.link.BaudRateIndex.load() != 3) return Answer::timeout();
        return std::nullopt;
    };
    // Version 4 is accepted here while version 3 is refused in the old-firmware test, so the two
    // tests pin both sides of the limit.
    peer.setRead(CmdVER, 4);
    request(ReqReadDeviceInfo);
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(peer.timeouts, 1);
    EXPECT_EQ(dev.link.BaudRateIndex.load(), 3);
    EXPECT_GE(elapsedMs, 10000);
    // One answer timeout takes about 10,000 ms. The narrow upper bound shows that the second rate
    // is tried at once, without the one-second pause that precedes a retry of a failed action.
    EXPECT_LT(elapsedMs, 10100);
    EXPECT_EQ(listener.codes(), std::vector<int>{NotifyDeviceInfoRead});
    EXPECT_EQ(dev.engine.AnswerErrorCount.load(), 0);  // rate trials are not failed answers
    EXPECT_TRUE(link.recorded(link::TraceReceiveText, "Action Baudrate Test '0x23' Step x334, Error:3 "));
}

TEST_F(EngineTest, BaudRateTestFailures)
{
    // Each row gives the port's behaviour, the answer to every telegram and the exact sequence of
    // link calls. An open port is drained and cleared before each trial and closed after it. A
    // port that fails to open ends the test at once, so index 3 is not tried.
    struct Case {
        const char* name;
        std::function<bool(int)> portOpens;
        Answer verAnswer;
        std::vector<std::string> calls;
    } cases[] = {
        {"silent valve",
         [](int) { return true; },
         Answer::timeout(),
         {"close", "init2", "drain", "clearRing", "close", "init3", "drain", "clearRing", "close"}},
        {"garbage at both rates",
         [](int) { return true; },
         Answer::of({2, 9, 8}),
         {"close", "init2", "drain", "clearRing", "close", "init3", "drain", "clearRing", "close"}},
        {"no port", [](int) { return false; }, Answer::read(5), {"close", "init2", "close"}},
    };
    // Each case builds its own workspace, device and engine, so requests, notices and recorded
    // calls start fresh and can be compared whole.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Workspace w;
        Device wd{w.flags.testMode};
        RecordingListener l;
        FakeEngineLink fl(wd);
        FakePeer p(wd);
        ActionEngine e(w.records(), wd, l, fl);
        fl.portOpens = c.portOpens;
        p.responder = [&](const SentTelegram&) { return std::optional<Answer>(c.verAnswer); };
        wd.engine.ActionRequest.store(ReqReadParameters | ReqReadStatus);
        // Idle needs both words at zero: the request alone may be cleared while a step is still
        // active. The bound leaves room for two timeouts of about 10,000 passes and stops a stuck
        // engine from hanging the test.
        for (int i = 0;
             i < 30000 && (wd.engine.ActionRequest.load() != 0 || wd.engine.ActionStep.load() != 0); ++i) {
            e.pass();
            p.service();
        }
        // Two actions were requested and neither may survive: a failed rate test drops the whole
        // request word and gives a single notice.
        EXPECT_EQ(wd.engine.ActionRequest.load(), 0u);
        EXPECT_EQ(wd.link.BaudRateIndex.load(), 0);
        ASSERT_EQ(l.notices.size(), 1u);
        EXPECT_EQ(l.notices[0].code, NotifyBaudRateError);
        EXPECT_EQ(l.notices[0].delivery, Delivery::Sent);
        EXPECT_EQ(fl.calls, c.calls);
        EXPECT_TRUE(l.messages.empty());
    }
}

// The valve answers VER correctly, but its version is too low. The user message is extra; the
// notice, the reset rate and the closed port match a test that got no usable answer.
TEST_F(EngineTest, OldFirmwareIsReportedOnceAndEndsLikeAFailedTest)
{
    dev.link.BaudRateIndex.store(0);
    peer.setRead(CmdVER, 3);
    request(ReqReadParameters);
    ASSERT_TRUE(runUntilIdle());
    ASSERT_EQ(listener.messages.size(), 1u);
    EXPECT_EQ(listener.messages[0].first, EngineMessage::FirmwareTooOld);
    EXPECT_EQ(listener.codes(), std::vector<int>{NotifyBaudRateError});
    EXPECT_EQ(peer.codes(), std::vector<std::uint8_t>{CmdVER});  // no parameter read followed
    EXPECT_EQ(dev.link.BaudRateIndex.load(), 0);
    // The version is stored even though it is refused, so it can still be displayed.
    EXPECT_EQ(ws.deviceInfo.FirmwareVersion, 3);
    EXPECT_EQ(link.calls.back(), "close");
}

// The counter n lives in the mutable lambda and picks the failures: the first LER gets bad bytes
// (n becomes 1), the second LER times out (n becomes 2), and the next STR gets bad bytes (n
// becomes 3). After that nothing matches and the run completes on its fourth attempt.
TEST_F(EngineTest, ThreeFailedAnswersThenSuccessCompletes)
{
    // One failure of each kind, spread over two different exchanges.
    peer.responder = [n = 0](const SentTelegram& t) mutable -> std::optional<Answer> {
        if (t.code() == CmdLER && n < 2) return ++n == 1 ? Answer::of({2, 1, 2}) : Answer::timeout();
        // The comma expression raises n to 3 before returning, so this branch fires once and the
        // following STR is answered normally.
        if (t.code() == CmdSTR && n == 2) return ++n, Answer::of({3, 0, 0});
        return std::nullopt;
    };
    peer.setRead(CmdSTR, 0xA5);
    peer.setRead(CmdLER, 0x3C);
    request(ReqReadStatus);
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(listener.codes(), std::vector<int>{NotifyStatusRead});
    EXPECT_EQ(ws.statusInfo.StatusValid.load(), 1);
    // 400 is the first step of the status action, the point to which every retry returns.
    EXPECT_EQ(dev.engine.RestartStep.load(), 400);
    // Each retry restarts at the first step: STR again after every failure.
    EXPECT_EQ(peer.codes(),
              (std::vector<std::uint8_t>{CmdSTR, CmdLER, CmdSTR, CmdLER, CmdSTR, CmdSTR, CmdLER}));
    // Three pauses of a second each.
    EXPECT_GE(elapsedMs, 3 * 1000 + 10000);
    EXPECT_TRUE(link.recorded(link::TraceInfo, "Retry 3 "));
    // Steps are traced in hex: x192 is 402, two steps into the block that starts at 400.
    EXPECT_TRUE(
        link.recorded(link::TraceFrameError, "Action STR '0x6c' Step x192, Error:2 0:0x3 1:0x0 2:0x0 bcc:0"));
}

// Three retries are allowed, so the fourth failure is final. The cases differ in the notice code
// and in the trace kind, while the count, the cleared requests and the single posted notice are
// the same for all.
TEST_F(EngineTest, FourthFailedAnswerEndsTheActionAndClearsEveryRequest)
{
    struct Case {
        const char* name;
        Answer answer;
        int code;
        int traceKind;
    } cases[] = {
        {"timeouts", Answer::timeout(), NotifyNoAnswer, link::TraceReceiveText},
        {"refusals", Answer::of({kNak}), NotifyBadAnswer, link::TraceReceiveText},
        {"framing errors", Answer::of({2, 200, 201}), NotifyBadAnswer, link::TraceFrameError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Workspace w;
        Device wd{w.flags.testMode};
        // A known rate keeps the baud-rate test out of the way, so the failing exchange belongs to
        // the parameter action itself.
        wd.link.BaudRateIndex.store(3);
        RecordingListener l;
        FakeEngineLink fl(wd);
        FakePeer p(wd);
        ActionEngine e(w.records(), wd, l, fl);
        // Selects the direction to test from the answer. A timeout or a three-byte answer goes
        // with a read; the one-byte refusal goes with a write. The refusal case thus fails on CAS
        // (96) and the other two on CAR (97).
        const bool isRead = c.answer.kind != Answer::Bytes || c.answer.bytes.size() == 3;
        p.responder = [&](const SentTelegram& t) -> std::optional<Answer> {
            if (t.code() == (isRead ? 97 : 96)) return c.answer;  // CAR / CAS
            return std::nullopt;
        };
        wd.engine.ActionRequest.store((isRead ? ReqReadParameters : ReqWriteParameters) | ReqReadDeviceInfo);
        // Four timeouts of about 10,000 passes and three pauses of 1,000 come to roughly 43,000
        // passes, well inside the bound.
        for (int i = 0;
             i < 100000 && (wd.engine.ActionRequest.load() != 0 || wd.engine.ActionStep.load() != 0); ++i) {
            e.pass();
            p.service();
            // This loop replaces the fixture's, so it must count the soft timers down itself;
            // otherwise the pause before a retry would not end. The floor at 0 keeps an expired
            // timer from going negative.
            for (auto& t : wd.link.SoftTimer) t.store(std::max(0, t.load() - 1));
        }
        EXPECT_EQ(wd.engine.ActionRequest.load(), 0u);
        EXPECT_EQ(wd.engine.ActionStep.load(), 0);
        EXPECT_EQ(wd.engine.AnswerErrorCount.load(), 4);
        EXPECT_EQ(wd.engine.EngineErrorCode.load(), c.code);
        ASSERT_EQ(l.notices.size(), 1u);
        EXPECT_EQ(l.notices[0].code, c.code);
        // A failed action posts its notice, whereas completed actions and a failed rate test send
        // theirs.
        EXPECT_EQ(l.notices[0].delivery, Delivery::Posted);
        EXPECT_EQ(l.notices[0].samples, 0u);
        EXPECT_EQ(std::count(fl.records.begin(), fl.records.end(),
                             std::pair<int, std::string>(link::TraceInfo, "stopped ")),
                  1);
        EXPECT_EQ(countCode(p.codes(), isRead ? 97 : 96), 4);
        EXPECT_EQ(countCode(p.codes(), CmdDIR), 0);  // the other request was dropped
        int kindCount = 0;
        for (const auto& r : fl.records)
            kindCount += r.first == c.traceKind && r.second.rfind("Action CA", 0) == 0;
        EXPECT_EQ(kindCount, 4);
        if (isRead) {
            // The set must not count as read when the action broke off partway, even though
            // earlier exchanges had succeeded.
            EXPECT_EQ(w.deviceParameterSet.READ_VALID, 0);
        }
    }
}

// A telegram that cannot go out is limited like a bad answer: one attempt and three retries make
// four DIR telegrams, but the end is reported with its own code.
TEST_F(EngineTest, RepeatedSendFailuresEndWithNotification3)
{
    peer.responder = [](const SentTelegram&) { return std::optional<Answer>(Answer::sendError()); };
    request(ReqReadDeviceInfo);
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(peer.codes(), std::vector<std::uint8_t>(4, CmdDIR));
    ASSERT_EQ(listener.notices.size(), 1u);
    EXPECT_EQ(listener.notices[0].code, NotifySendFailed);
    EXPECT_EQ(listener.notices[0].delivery, Delivery::Posted);
    EXPECT_TRUE(link.recorded(link::TraceSendText,
                              "Action DIR '0x70' Step x171, Error:4 0:0x2 1:0x70 2:0x0 3:0x70 bcc:224"));
}

TEST_F(EngineTest, SendFailureRetriesTheCurrentActionFromItsFirstStep)
{
    // The script is used up in order: telegrams 2 and 4 are answered and 6 fails to go out. The
    // retry begins again at 2 rather than resuming at 6, which gives 3 + 33 telegrams.
    peer.script = {Answer::read(1), Answer::read(2), Answer::sendError()};
    request(ReqReadParameters);
    ASSERT_TRUE(runUntilIdle());
    const auto codes = peer.codes();
    ASSERT_EQ(codes.size(), 3u + 33u);
    EXPECT_EQ((std::vector<std::uint8_t>(codes.begin(), codes.begin() + 4)),
              (std::vector<std::uint8_t>{2, 4, 6, 2}));
    EXPECT_EQ(listener.codes(), std::vector<int>{NotifyParametersRead});
    EXPECT_EQ(ws.deviceParameterSet.READ_VALID, 1);
}

TEST_F(EngineTest, WritingZeroCancelsAtTheNextPass)
{
    request(ReqReadParameters);
    // A parameter read is no recording, so both flags are set by hand to prove that a cancel also
    // clears the state a recording would leave.
    dev.link.StreamingMode.store(1);
    dev.engine.AcquisitionRunning.store(1);
    for (int i = 0; i < 20; ++i) passOnce();
    ASSERT_GT(dev.engine.ActionStep.load(), 16);
    const std::size_t sentBefore = peer.sent.size();
    // Leave an exchange pending on the link, then cancel.
    dev.link.exchange.await(3);
    dev.engine.ActionRequest.store(0);
    // A single pass must be enough. A zero request word with a step still active is what the
    // engine takes as a cancel.
    engine.pass();
    EXPECT_EQ(dev.engine.ActionStep.load(), 0);
    EXPECT_EQ(dev.link.StreamingMode.load(), 0);
    EXPECT_EQ(dev.engine.AcquisitionRunning.load(), 0);
    EXPECT_EQ(dev.link.exchange.receivePhase(), link::ReceiveIdle);
    // Further passes show that the cancelled action does not resume, send a late telegram or
    // report anything.
    for (int i = 0; i < 100; ++i) passOnce();
    EXPECT_EQ(peer.sent.size(), sentBefore);
    EXPECT_TRUE(listener.notices.empty());
    EXPECT_EQ(ws.deviceParameterSet.READ_VALID, 0);
}

// A valve that went away, or now answers at the other rate, is found again by the next
// request instead of failing until the link settings change.
TEST_F(EngineTest, FailedActionFindsTheRateAgainAtTheNextRequest)
{
    // before answers the first request and names how the valve is lost; failure is the notice
    // which that request must end with.
    struct Case {
        const char* name;
        int failure;
        std::function<std::optional<Answer>(const SentTelegram&)> before;  // until the failure
    } cases[] = {
        {"valve now at 57600", NotifyNoAnswer,
         [](const SentTelegram&) -> std::optional<Answer> { return Answer::timeout(); }},
        {"adapter unplugged", NotifySendFailed,
         [](const SentTelegram&) -> std::optional<Answer> { return Answer::sendError(); }},
        {"valve garbles", NotifyBadAnswer,
         [](const SentTelegram&) -> std::optional<Answer> {
             return Answer::of({3, 200, 200});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dev.link.BaudRateIndex.store(2);
        // The responder captures this flag by reference, so setting it later switches the same
        // valve from failing to answering at index 3 only.
        bool failed = false;
        peer.responder = [&](const SentTelegram& t) -> std::optional<Answer> {
            if (!failed) return c.before(t);
            // Afterwards the valve answers at 57,600 baud only.
            if (dev.link.BaudRateIndex.load() != 3) return Answer::timeout();
            return std::nullopt;
        };
        peer.setRead(CmdVER, 23);
        // The cases share the fixture, so what the previous one recorded has to be cleared before
        // the lists are compared.
        listener.notices.clear();
        request(ReqReadStatus);
        ASSERT_TRUE(runUntilIdle());
        EXPECT_EQ(listener.codes(), std::vector<int>{c.failure});
        // Forgetting the rate is what makes the next request run the test again. With index 2
        // kept, every later request would be sent at a rate the valve no longer answers.
        EXPECT_EQ(dev.link.BaudRateIndex.load(), 0);

        failed = true;
        listener.notices.clear();
        link.calls.clear();
        peer.sent.clear();
        request(ReqReadStatus);
        ASSERT_TRUE(runUntilIdle());
        // VER times out at index 2 and is answered at index 3; then the status action runs with
        // STR and LER.
        EXPECT_EQ(peer.codes(), (std::vector<std::uint8_t>{CmdVER, CmdVER, CmdSTR, CmdLER}));
        // The port is opened again, whatever state it was left in.
        ASSERT_GE(link.calls.size(), 2u);
        EXPECT_EQ(link.calls[0], "close");
        EXPECT_EQ(link.calls[1], "init2");
        EXPECT_EQ(dev.link.BaudRateIndex.load(), 3);
        EXPECT_EQ(listener.codes(), std::vector<int>{NotifyStatusRead});
    }
}

// Hard stop and the rate test both change the rate while they run. Stopped halfway, they must not
// leave the index at a rate on trial, or later actions would take it as proven.
TEST_F(EngineTest, EndsOfTheRateTrialsLeaveTheRateUnknown)
{
    struct Case {
        const char* name;
        std::uint32_t request;
        int startRate;
        std::function<std::optional<Answer>(const SentTelegram&)> valve;
        bool cancelAt57600;
    } cases[] = {
        // Every PAS fails to go out: the hard stop gives up after its send retries.
        {"hard stop ended by send failures", ReqHardStop, 2,
         [](const SentTelegram&) -> std::optional<Answer> { return Answer::sendError(); }, false},
        {"hard stop cancelled", ReqHardStop, 2, nullptr, true},
        {"baud-rate test cancelled", ReqReadStatus, 0,
         [](const SentTelegram&) -> std::optional<Answer> { return Answer::timeout(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dev.link.BaudRateIndex.store(c.startRate);
        // A null valve leaves the responder empty, so the peer's own default answers apply.
        peer.responder = c.valve;
        request(c.request);
        bool idle = false;
        // The loop is written out because the cancel has to fall in the middle of the run, right
        // after the pass that moved to index 3.
        for (int i = 0; i < 200000 && !idle; ++i) {
            passOnce();
            if (c.cancelAt57600 && dev.link.BaudRateIndex.load() == 3) dev.engine.ActionRequest.store(0);
            idle = dev.engine.ActionRequest.load() == 0 && dev.engine.ActionStep.load() == 0;
        }
        ASSERT_TRUE(idle);
        // The rate is read after one more pass with nothing requested, so it must still be unknown
        // then.
        engine.pass();
        EXPECT_EQ(dev.link.BaudRateIndex.load(), 0);
    }
}

TEST_F(EngineTest, UnknownRequestBitsAreReportedAndCleared)
{
    for (const std::uint32_t word :
         {std::uint32_t{RetryPending}, std::uint32_t{0x4}, std::uint32_t{0x80000000}}) {
        // With the rate unknown, any valid request would start the rate test, so an empty call
        // list proves that the word was rejected before that.
        dev.link.BaudRateIndex.store(0);
        link.calls.clear();
        listener.messages.clear();
        dev.engine.ActionRequest.store(word);
        engine.pass();
        EXPECT_EQ(dev.engine.ActionRequest.load(), 0u);
        ASSERT_EQ(listener.messages.size(), 1u);
        EXPECT_EQ(listener.messages[0].first, EngineMessage::UnknownRequest);
        char expected[64];
        // The text carries the whole word in hex without leading zeros, for example "0x4" or
        // "0x80000000", and ends in a space.
        std::snprintf(expected, sizeof expected, "Unknown THREAD_CMD: 0x%x ", word);
        EXPECT_EQ(listener.messages[0].second, expected);
        EXPECT_TRUE(link.calls.empty());  // no baud-rate test for a word that asks nothing
    }
}

// A valid request stays set while the step is forced, because a zero word would be taken as a
// cancel and the step would never be looked up.
TEST_F(EngineTest, StepOfNoActionIsAWrongStep)
{
    // 752 lies between the hard stop's block and the retry steps.
    request(ReqReadStatus);
    dev.engine.ActionStep.store(752);
    engine.pass();
    EXPECT_EQ(dev.engine.ActionStep.load(), 0);
    EXPECT_EQ(dev.engine.ActionRequest.load(), 0u);
    ASSERT_EQ(listener.messages.size(), 1u);
    EXPECT_EQ(listener.messages[0].first, EngineMessage::WrongStep);
    // 752 is x2f0 in the message.
    EXPECT_EQ(listener.messages[0].second, "Wrong Action-Step: x2f0");
}

// Works on a copy, so kActionTable stays intact and each case differs from the real table in one
// row only.
std::array<ActionEntry, kActionCount> withRow(ActionId id, const std::function<void(ActionEntry&)>& change)
{
    std::array<ActionEntry, kActionCount> table = kActionTable;
    for (ActionEntry& e : table) {
        if (e.action == id) change(e);
    }
    return table;
}

// The first row is the real table and must yield an empty text. Each other row breaks one rule;
// for example, a last step of 399 is below the status action's first step of 400, so that block is
// empty.
TEST(ActionTable, UnsoundTablesAreRefused)
{
    struct Case {
        const char* problem;
        std::array<ActionEntry, kActionCount> table;
    } cases[] = {
        {"", kActionTable},
        {"two step blocks overlap", withRow(ActionId::Step, [](ActionEntry& e) { e.firstStep = 512; })},
        {"a request bit starts no action",
         withRow(ActionId::CustomFactorySend, [](ActionEntry& e) { e.bits = ReqCustomSend; })},
        {"two rows start on the same request bit",
         withRow(ActionId::Status, [](ActionEntry& e) { e.bits = ReqReadDeviceInfo; })},
        {"a row starts on a bit that requests no action",
         withRow(ActionId::HardStop, [](ActionEntry& e) { e.bits |= RetryPending; })},
        {"a row starts on no request bit", withRow(ActionId::HardStop, [](ActionEntry& e) { e.bits = 0; })},
        {"a step block does not start at a multiple of 16",
         withRow(ActionId::BaudRateTest, [](ActionEntry& e) { e.firstStep = 817; })},
        {"a step block takes the retry steps",
         withRow(ActionId::ReadTestFunction, [](ActionEntry& e) { e.lastStep = 785; })},
        {"a step block takes the failure step",
         withRow(ActionId::BaudRateTest, [](ActionEntry& e) { e.firstStep = 800; })},
        {"a row has no steps", withRow(ActionId::Status, [](ActionEntry& e) { e.lastStep = 399; })},
        {"an action has two rows",
         withRow(ActionId::ReadTestFunction, [](ActionEntry& e) { e.action = ActionId::WriteTestFunction; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.problem);
        // The whole text is compared, so a change that breaks several rules must be reported under
        // the one expected here.
        EXPECT_EQ(actionTableProblem(c.table), c.problem);
    }
    // A table without some action's row.
    EXPECT_EQ(actionTableProblem(std::span(kActionTable).first(kActionCount - 1)),
              "a request bit starts no action");
}

TEST_F(EngineTest, CurrentCommandAndTraceOfTheDispatch)
{
    request(ReqReadStatus);
    ASSERT_TRUE(runUntilIdle());
    // The command word keeps the last telegram's code after the action ends; LER is the second and
    // last exchange of a status read.
    EXPECT_EQ(dev.engine.CurrentCommand.load(), CmdLER);
    // The dispatch traces the request word in hex, here the single status bit 0x100.
    EXPECT_TRUE(link.recorded(link::TraceInfo, "THREAD_CMD: 0x100 "));
    EXPECT_TRUE(link.recorded(link::TraceInfo, " Read Status Update, LED "));
}

}  // namespace
}  // namespace pl::engine::testing
