#pragma once
#include <cstdint>
#include <source_location>
#include <span>
#include <string>
#include <string_view>

#include "engine/ActionTable.h"
#include "engine/Device.h"
#include "engine/EngineLink.h"
#include "engine/EngineListener.h"
#include "engine/Telegram.h"

namespace pl::engine {

inline constexpr int kMaxAnswerFailures = 4;
inline constexpr int kMaxSendFailures = 4;
inline constexpr int kRetryPauseMs = 1000;

// Outcome of one pass of an exchange step.
enum class ExchangeResult {
    Waiting,   // nothing changed; call again next pass
    Moved,     // went on to the next step of the exchange
    Answered,  // a valid answer stands in reply(); store it and move on yourself
    Failed,    // the failure is handled (retry pause or failure end); just return
};

// What an awaited answer looks like, without any failure handling.
enum class AnswerState { Waiting, Received, Timeout };

// Everything an action may use. Rules an action follows:
//  - One exchange = three consecutive steps n, n+1, n+2; call exchange(n, ...) from all
//    three with the same arguments. On Answered read reply(), store, and goTo the next step
//    (usually n + 3). On Failed the engine has already chosen the next step (the retry pause
//    restarting at the first step of the action's block in kActionTable, or the failure end):
//    do only local bookkeeping and return.
//  - Finish with finish(bits, code, delivery): clears the bits, notifies, back to step 0.
//  - Time only through the SoftTimer slots (startTimer / timerRunning); never sleep.
//  - The records an action sends or fills are its own references, given by the engine when
//    it is made; the context is the exchange only. Request bits change only through the helpers.
// For a different failure policy (the baud-rate test) use the pieces: startSend,
// awaitSent, awaitAnswer, replyValid, answerFailed, sendFailed.
class ActionContext {
public:
    ActionContext(Device& device, EngineListener& listener, EngineLink& link);

    EngineState& engine() { return device_.engine; }
    link::LinkState& link() { return device_.link; }
    EngineLink& port() { return link_; }
    bool testMode() const { return device_.simulated(); }

    int step() const { return device_.engine.ActionStep.load(); }
    void goTo(int step) { device_.engine.ActionStep.store(step); }
    void next() { goTo(step() + 1); }

    std::uint32_t request() const { return device_.engine.ActionRequest.load(); }
    bool requested(std::uint32_t bits) const { return (request() & bits) != 0; }
    void addRequest(std::uint32_t bits) { device_.engine.ActionRequest.fetch_or(bits); }
    void clearRequest(std::uint32_t bits) { device_.engine.ActionRequest.fetch_and(~bits); }

    // The whole exchange pattern with the standard failure handling. The answer length
    // comes from the command table (1 acknowledge, 3 one-byte read, 10 or 12). errorName
    // replaces the mnemonic in error texts when given.
    ExchangeResult exchange(int n, std::uint8_t code, std::uint8_t value, std::string_view errorName = {});
    // The same for the 13-byte request carrying ten data bytes (matrix row).
    ExchangeResult exchangeRow(int n, std::uint8_t code, std::span<const std::uint8_t, kMatrixRowBytes> data,
                               std::string_view errorName = {});

    // Pieces of the pattern. startSend builds the request once the link is idle (false while
    // busy; CurrentCommand is set). awaitSent, on a good send, starts the wait for an answer
    // of replyLength bytes (none when 0) and moves to the next step; a failed send is handled
    // by sendFailed. awaitBlock waits for replyLength bytes of the sample stream `stream`
    // (254, 255) without sending.
    bool linkBusy() const;
    bool startSend(std::uint8_t code, std::uint8_t value);
    bool startSendRow(std::uint8_t code, std::span<const std::uint8_t, kMatrixRowBytes> data);
    ExchangeResult awaitSent(int replyLength, std::string_view errorName = {});
    void awaitBlock(std::uint8_t stream, int replyLength);
    AnswerState awaitAnswer() const;
    bool replyValid() const;  // judged by the expected length (acknowledge or data answer)
    std::span<const std::uint8_t> reply() const;

    // Standard failure handling. answerFailed records kind 4 (timeout, refusal) or 7 (framing),
    // counts the failure and goes to the retry pause or, at the fourth, to the failure end.
    void answerFailed(AnswerState state, std::string_view errorName = {});
    void sendFailed(std::string_view errorName = {});
    // Ends the action at once with EngineErrorCode = code (posted to the UI by step 800).
    void fail(int code);

    // Successful end: clear bits, notify, step 0.
    void finish(std::uint32_t bitsToClear, int code, Delivery delivery = Delivery::Sent);
    void notify(const EngineEvent& event, Delivery delivery) { listener_.notify(event, delivery); }
    void message(EngineMessage kind, std::string_view text = {}) { listener_.message(kind, text); }

    void trace(int kind, std::string_view text, std::source_location where = std::source_location::current());
    void info(std::string_view text, std::source_location where = std::source_location::current())
    {
        trace(link::TraceInfo, text, where);
    }

    void startTimer(int slot, int ms) { device_.link.SoftTimer[static_cast<std::size_t>(slot)].store(ms); }
    bool timerRunning(int slot) const
    {
        return device_.link.SoftTimer[static_cast<std::size_t>(slot)].load() != 0;
    }

    // "Action %s '0x%x' Step x%x, Error:%d " followed by the telegram's bytes and byte sum.
    std::string errorText(std::string_view name, int stateWord, std::span<const std::uint8_t> telegram) const;

    // Set by the engine: the first step of the running action, where a retry resumes.
    void setActionFirstStep(int step) { actionFirstStep_ = step; }
    int actionFirstStep() const { return actionFirstStep_; }
    // Send failures and acknowledged telegrams of the current request; reset by the dispatcher.
    void resetActionCounts()
    {
        sendFailures_ = 0;
        acknowledged_ = 0;
    }
    int acknowledgedTelegrams() const { return acknowledged_; }

private:
    std::string_view nameFor(std::string_view errorName) const;
    void enterRetry();

    Device& device_;
    EngineListener& listener_;
    EngineLink& link_;
    int actionFirstStep_ = 0;
    int sendFailures_ = 0;
    int acknowledged_ = 0;
};

}  // namespace pl::engine
