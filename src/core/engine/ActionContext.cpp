/*
 * Carries an action's dialogue with the valve: build a telegram, hand it to the link, wait for the
 * send, then wait for the answer and judge it. Waiting is done by returning, so an action repeats
 * the call on its next pass until the result is no longer Waiting. exchange() spreads these phases
 * over three steps, and exchangeRow() replaces only the first. Failures end in sendFailed() or
 * answerFailed(), which trace the telegram and then choose between the retry step and the failure
 * step.
 */
#include "engine/ActionContext.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "engine/CommandTable.h"

namespace pl::engine {
namespace {

// Error texts are cut before they reach this size.
constexpr std::size_t kErrorTextLimit = 140000;

// Drops a piece whole rather than cutting it. With 139,990 characters stored, a piece of 9 still
// fits, while one of 10 would reach the limit and is left out.
void appendLimited(std::string& out, const char* piece)
{
    const std::size_t n = std::char_traits<char>::length(piece);
    if (out.size() + n < kErrorTextLimit) out.append(piece, n);
}

}  // namespace

ActionContext::ActionContext(Device& device, EngineListener& listener, EngineLink& link)
    : device_(device), listener_(listener), link_(link)
{
}

bool ActionContext::linkBusy() const
{
    return device_.link.exchange.busy();
}

// Returns false with the current command untouched while an exchange is open, so the caller can
// stay on its step and try again. The code is stored before the request because error texts take
// their command and default name from it.
bool ActionContext::startSend(std::uint8_t code, std::uint8_t value)
{
    if (linkBusy()) return false;
    std::array<std::uint8_t, kRequestLength> telegram{};
    telegram::build(telegram, code, value);
    device_.engine.CurrentCommand.store(code);
    return device_.link.exchange.request(telegram);
}

bool ActionContext::startSendRow(std::uint8_t code, std::span<const std::uint8_t, kMatrixRowBytes> data)
{
    if (linkBusy()) return false;
    std::array<std::uint8_t, kMatrixRowRequestLength> telegram{};
    telegram::buildRow(telegram, code, data);
    device_.engine.CurrentCommand.store(code);
    return device_.link.exchange.request(telegram);
}

// Moved means the step has already been advanced here, so the caller must not call next() as well.
// After Failed the step points to the retry or failure step and must be left alone.
ExchangeResult ActionContext::awaitSent(int replyLength, std::string_view errorName)
{
    const link::SendPhase state = device_.link.exchange.sendPhase();
    if (state == link::SendRequested) return ExchangeResult::Waiting;
    if (state != link::SendDone) {
        sendFailed(errorName);
        return ExchangeResult::Failed;
    }
    // The answer is armed only after the send is done. A length of 0 arms nothing, for telegrams
    // whose answer is not awaited.
    if (replyLength > 0) device_.link.exchange.await(replyLength);
    next();
    return ExchangeResult::Moved;
}

void ActionContext::awaitBlock(std::uint8_t stream, int replyLength)
{
    // The stream's code stands as the current command while no telegram goes with a block.
    device_.engine.CurrentCommand.store(stream);
    device_.link.exchange.awaitStream(replyLength);
}

AnswerState ActionContext::awaitAnswer() const
{
    switch (device_.link.exchange.receivePhase()) {
        case link::ReceiveAwaited:
            return AnswerState::Waiting;
        case link::ReceiveDone:
            return AnswerState::Received;
        default:
            return AnswerState::Timeout;  // 3, or an exchange cancelled under us
    }
}

bool ActionContext::replyValid() const
{
    return telegram::isValid(device_.link.ReplyBuffer, device_.link.ExpectedReplyLength.load());
}

// Covers the length expected, not the number of bytes that arrived; the clamp keeps the span
// inside the buffer.
std::span<const std::uint8_t> ActionContext::reply() const
{
    const int n = std::clamp(device_.link.ExpectedReplyLength.load(), 0, link::kBufferSize);
    return std::span<const std::uint8_t>(device_.link.ReplyBuffer.data(), static_cast<std::size_t>(n));
}

// Works on steps n to n + 2. With n = 577, step 577 starts the telegram, 578 waits for the send
// and arms the answer, and 579 judges it. Answered leaves the step at n + 2: the caller must move
// on, or the next pass would judge the same reply again and count its acknowledge twice. On a step
// outside this range the call does nothing and returns Waiting.
ExchangeResult ActionContext::exchange(int n, std::uint8_t code, std::uint8_t value,
                                       std::string_view errorName)
{
    switch (step() - n) {
        case 0:
            if (!startSend(code, value)) return ExchangeResult::Waiting;
            next();
            return ExchangeResult::Moved;
        case 1:
            return awaitSent(command_table::replyLength(code), errorName);
        case 2: {
            const AnswerState state = awaitAnswer();
            if (state == AnswerState::Waiting) return ExchangeResult::Waiting;
            if (state == AnswerState::Received && replyValid()) {
                if (device_.link.ExpectedReplyLength.load() == kAcknowledgeLength) ++acknowledged_;
                return ExchangeResult::Answered;
            }
            answerFailed(state, errorName);
            return ExchangeResult::Failed;
        }
        default:
            return ExchangeResult::Waiting;
    }
}

// The 0 passed on as value is never sent, because step n, the only one that would use it, is
// handled here with the row telegram.
ExchangeResult ActionContext::exchangeRow(int n, std::uint8_t code,
                                          std::span<const std::uint8_t, kMatrixRowBytes> data,
                                          std::string_view errorName)
{
    if (step() == n) {
        if (!startSendRow(code, data)) return ExchangeResult::Waiting;
        next();
        return ExchangeResult::Moved;
    }
    // Sent and answered like any other telegram of this code.
    return exchange(n, code, 0, errorName);
}

std::string_view ActionContext::nameFor(std::string_view errorName) const
{
    if (!errorName.empty()) return errorName;
    return command_table::mnemonic(static_cast<std::uint8_t>(device_.engine.CurrentCommand.load()));
}

// The restart point is the first step of the action, not the step that failed, so actions must be
// able to run again from their start.
void ActionContext::enterRetry()
{
    device_.engine.RestartStep.store(actionFirstStep_);
    addRequest(RetryPending);
    goTo(kRetryStep);
}

void ActionContext::answerFailed(AnswerState state, std::string_view errorName)
{
    const int expected = device_.link.ExpectedReplyLength.load();
    const bool timeout = state != AnswerState::Received;
    // A refused acknowledge is reported like a timeout; a bad data answer is a framing error.
    const int kind =
        (!timeout && expected != kAcknowledgeLength) ? link::TraceFrameError : link::TraceReceiveText;
    // Traced before the step changes, because the text quotes the step and command that failed.
    trace(kind, errorText(nameFor(errorName), device_.link.exchange.receivePhase(), reply()));

    // The failure that brings the count up to kMaxAnswerFailures is the first one not retried;
    // only then is an error code stored.
    const int count = device_.engine.AnswerErrorCount.fetch_add(1) + 1;
    if (count < kMaxAnswerFailures) {
        enterRetry();
    } else {
        fail(timeout ? ErrorTimeout : ErrorAnswer);
    }
}

void ActionContext::sendFailed(std::string_view errorName)
{
    const int length = std::clamp(device_.link.TransmitLength.load(), 0, link::kBufferSize);
    trace(link::TraceSendText, errorText(nameFor(errorName), device_.link.exchange.sendPhase(),
                                         std::span<const std::uint8_t>(device_.link.TransmitBuffer.data(),
                                                                       static_cast<std::size_t>(length))));
    // Unlike a bad answer, a failed send sets the error code at once, even when a retry follows.
    device_.engine.EngineErrorCode.store(ErrorSend);
    // A send that keeps failing (port gone) must not be retried for ever.
    if (++sendFailures_ >= kMaxSendFailures) {
        goTo(kFailureStep);
        return;
    }
    enterRetry();
}

void ActionContext::fail(int code)
{
    device_.engine.EngineErrorCode.store(code);
    goTo(kFailureStep);
}

// The bits are cleared before the notification, so a request that a listener sets in response is
// not wiped by this call.
void ActionContext::finish(std::uint32_t bitsToClear, int code, Delivery delivery)
{
    clearRequest(bitsToClear);
    notify({code}, delivery);
    goTo(0);
}

void ActionContext::trace(int kind, std::string_view text, std::source_location where)
{
    link_.trace(kind, text, where);
}

// The name goes through a string because its length is open; the fixed buffer only takes the short
// formatted numbers.
std::string ActionContext::errorText(std::string_view name, int stateWord,
                                     std::span<const std::uint8_t> telegram) const
{
    std::string out;
    char piece[64];
    const std::string head = "Action " + std::string(name);
    appendLimited(out, head.c_str());
    std::snprintf(piece, sizeof piece, " '0x%x' Step x%x, Error:%d ", device_.engine.CurrentCommand.load(),
                  device_.engine.ActionStep.load(), stateWord);
    appendLimited(out, piece);
    for (std::size_t i = 0; i < telegram.size(); ++i) {
        std::snprintf(piece, sizeof piece, "%zu:0x%x ", i, static_cast<unsigned>(telegram[i]));
        appendLimited(out, piece);
    }
    // Byte sum from the second byte on. The buffers are cleared before every telegram, so the
    // byte behind the telegram that a sum "over as many bytes as its length" takes in is 0.
    unsigned sum = 0;
    // The first byte is left out and the sum is cut to 8 bits: for 0x05 0xF0 0x20 it is 0x110,
    // shown as bcc:16. An empty telegram gives 0.
    for (std::size_t i = 1; i < telegram.size(); ++i) sum += telegram[i];
    std::snprintf(piece, sizeof piece, "bcc:%u", sum & 0xFFu);
    appendLimited(out, piece);
    return out;
}

}  // namespace pl::engine
