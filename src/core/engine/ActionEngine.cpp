/*
 * Runs the device's actions as a step machine: the request word says what is wanted, the step
 * number says where the work stands, and a pass executes one step. At step 0 the first table row
 * with a requested bit is entered; its action then moves itself on until it clears its bit and
 * returns to step 0, where the next waiting bit is found. While no rate is known, the baud-rate
 * test is put in front of other requests except the hard stop. Failures go through the retry steps
 * or the failure end, and zeroing the request word cancels whatever runs.
 */
#include "engine/ActionEngine.h"

#include <cstdio>
#include <string>

namespace pl::engine {
namespace {

// The text handed with notifications 3, 4 and 6; immutable, so a posted notification may
// read it whenever it is handled.
constexpr char kStoppedText[] = "stopped ";

// The format must take exactly one argument of unsigned size; snprintf cuts the text at 63
// characters.
std::string hexText(const char* format, unsigned value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// Actions that leave the port at a rate nobody has confirmed while they run.
bool probesRate(const ActionEntry* e)
{
    return e != nullptr && (e->action == ActionId::BaudRateTest || e->action == ActionId::HardStop);
}

// Writes that leave the valve half changed when they end early.
bool writesValve(const ActionEntry* e)
{
    return e != nullptr && (e->action == ActionId::WriteParameters || e->action == ActionId::WriteMatrix);
}

}  // namespace

// Device, listener and link are kept by reference and must outlive the engine. Matrix write and
// matrix read are two objects of one class, so each has its own row index.
ActionEngine::ActionEngine(blocks::ProjectRecords& records, Device& device, EngineListener& listener,
                           EngineLink& link)
    : device_(device),
      ctx_(device, listener, link),
      baudRateTest_(records.deviceInfo),
      customFactorySend_(records.parameterSet),
      parameterWrite_(records.parameterSet),
      parameterRead_(records.deviceParameterSet),
      writeMatrix_(CalibrationAction::Direction::Write, records.calibrationData),
      readMatrix_(CalibrationAction::Direction::Read, records.calibrationData),
      deviceInfo_(records.deviceInfo),
      status_(records.statusInfo),
      rollTrigger_(AcquisitionAction::Mode::RollTrigger, records.scopeSetup, records.sampleStore),
      ramp_(AcquisitionAction::Mode::Ramp, records.scopeSetup, records.sampleStore),
      step_(AcquisitionAction::Mode::Step, records.scopeSetup, records.sampleStore),
      setpoint_(records.operatingValues),
      writeTestFunction_(TestFunctionAction::Direction::Write, records.parameterSet,
                         records.deviceParameterSet),
      readTestFunction_(TestFunctionAction::Direction::Read, records.parameterSet, records.deviceParameterSet)
{
}

Action& ActionEngine::actionOf(ActionId id)
{
    // There is no default label, so a compiler can warn about an ActionId without a case; the last
    // action leaves by break to give every path a return.
    switch (id) {
        case ActionId::BaudRateTest:
            return baudRateTest_;
        case ActionId::CustomFactorySend:
            return customFactorySend_;
        case ActionId::WriteParameters:
            return parameterWrite_;
        case ActionId::ReadParameters:
            return parameterRead_;
        case ActionId::WriteMatrix:
            return writeMatrix_;
        case ActionId::ReadMatrix:
            return readMatrix_;
        case ActionId::DeviceInfo:
            return deviceInfo_;
        case ActionId::Status:
            return status_;
        case ActionId::StopAcquisition:
            return stop_;
        case ActionId::HardStop:
            return hardStop_;
        case ActionId::RollTrigger:
            return rollTrigger_;
        case ActionId::Ramp:
            return ramp_;
        case ActionId::Step:
            return step_;
        case ActionId::SerialSetpoint:
            return setpoint_;
        case ActionId::WriteTestFunction:
            return writeTestFunction_;
        case ActionId::ReadTestFunction:
            break;
    }
    return readTestFunction_;
}

// Bits that share a row give the same step, as ReqCustomSend and ReqFactorySend do. With several
// bits set the first matching row wins, as in dispatch().
int ActionEngine::firstStepOf(std::uint32_t bit)
{
    for (const ActionEntry& e : kActionTable) {
        if ((e.bits & bit) != 0) return e.firstStep;
    }
    return 0;
}

bool ActionEngine::busy() const
{
    // Both words count: after a cancel the request word is 0 while the step still stands, and the
    // next pass has to clean up.
    return device_.engine.ActionRequest.load() != 0 || device_.engine.ActionStep.load() != 0;
}

void ActionEngine::pass()
{
    EngineState& e = device_.engine;
    if (e.ActionRequest.load() == 0) {
        // The step must be read before it is zeroed below, because cancelled() needs it to tell
        // which action was interrupted.
        if (const int step = e.ActionStep.load(); step != 0) cancelled(step);
        device_.link.StreamingMode.store(0);
        e.AcquisitionRunning.store(0);
        e.ActionStep.store(0);
    }

    const int step = e.ActionStep.load();
    if (step == 0) {
        dispatch();
    } else if (step >= kRetryStep && step <= kRetryStep + 2) {
        retryStep(step);
    } else if (step == kFailureStep) {
        failureEnd();
    } else if (const ActionEntry* entry = actionAtStep(step)) {
        // Remembered before the step runs: the retry and failure steps lie outside the action's
        // block and learn from this which action they serve.
        ctx_.setActionFirstStep(entry->firstStep);
        actionOf(entry->action).run(ctx_);
    } else {
        wrongStep(step);
    }
}

// The pass that leaves the step unchanged is counted too, so with a positive limit an idle engine
// returns 1.
int ActionEngine::passWhileMoving(int maxPasses)
{
    int passes = 0;
    while (passes < maxPasses) {
        const int before = device_.engine.ActionStep.load();
        pass();
        ++passes;
        if (device_.engine.ActionStep.load() == before) break;
    }
    return passes;
}

void ActionEngine::cancelled(int step)
{
    // Leave no exchange pending in the link loop.
    device_.link.exchange.cancel();
    // Stopped while trying rates: the port may stand at one the valve does not use.
    const bool shared = (step >= kRetryStep && step <= kRetryStep + 2) || step == kFailureStep;
    // Steps 784..786 and 800 belong to no row, so actionAtStep() would return nullptr for them. A
    // hard stop cancelled at 785 is still recognised through its remembered first step.
    const int at = shared ? ctx_.actionFirstStep() : step;
    if (probesRate(actionAtStep(at))) device_.link.BaudRateIndex.store(0);
}

void ActionEngine::dispatch()
{
    EngineState& e = device_.engine;
    // Counted per request: a retry resumes at RestartStep without coming through here, so its
    // failures add up until the limit is reached.
    e.AnswerErrorCount.store(0);
    ctx_.resetActionCounts();
    std::uint32_t request = e.ActionRequest.load();
    if (request == 0) return;

    const ActionEntry* found = nullptr;
    for (const ActionEntry& d : kActionTable) {
        if ((request & d.bits) != 0) {
            found = &d;
            break;
        }
    }
    if (found == nullptr) {
        // Checked before the baud-rate test is added, so a stray bit never opens the port.
        const std::string text = hexText("Unknown THREAD_CMD: 0x%x ", request);
        ctx_.info(text);
        e.ActionRequest.store(0);
        ctx_.message(EngineMessage::UnknownRequest, text);
        return;
    }

    if ((request & (ReqBaudRateTest | ReqHardStop)) == 0) {
        if (device_.link.BaudRateIndex.load() == 0) {
            // fetch_or returns the word before the change, hence the second OR for the trace. The
            // original bits stay set and are dispatched when the test has returned to step 0 with
            // a nonzero rate index.
            request = e.ActionRequest.fetch_or(ReqBaudRateTest) | ReqBaudRateTest;
            // Relies on the baud-rate test being the first row of the table.
            found = &kActionTable[0];
        } else {
            ctx_.port().clearComPortInputBuffer();
            ctx_.port().clearRcvQueue();
        }
    }
    // Judged by the row really entered: when the rate test goes first, the mark of an earlier
    // interrupted write stays until a write itself starts.
    if (writesValve(found)) e.InterruptedWrite.store(0);
    ctx_.info(hexText("THREAD_CMD: 0x%x ", request));
    e.ActionStep.store(found->firstStep);
}

void ActionEngine::retryStep(int step)
{
    EngineState& e = device_.engine;
    switch (step - kRetryStep) {
        case 0:
            device_.link.exchange.cancel();
            ctx_.startTimer(link::RetryTimer, kRetryPauseMs);
            e.ActionStep.store(kRetryStep + 1);
            break;
        case 1:
            // Returning without changing the step repeats this test on the next pass, so the pause
            // never blocks the thread.
            if (ctx_.timerRunning(link::RetryTimer)) return;
            // Drained after the pause, so that an answer arriving late during it is not taken for
            // the answer to the repeated telegram.
            ctx_.port().clearComPortInputBuffer();
            ctx_.port().clearRcvQueue();
            e.ActionStep.store(kRetryStep + 2);
            break;
        default:
            ctx_.info(hexText("Retry %d ", static_cast<unsigned>(e.AnswerErrorCount.load())));
            ctx_.clearRequest(RetryPending);
            e.ActionStep.store(e.RestartStep.load());
            break;
    }
}

void ActionEngine::failureEnd()
{
    EngineState& e = device_.engine;
    ctx_.info(kStoppedText);
    const ActionEntry* failed = actionAtStep(ctx_.actionFirstStep());
    // A write that failed before any acknowledgement leaves the word at the 0 set by dispatch().
    // writesValve() is false for nullptr, which makes the dereference valid.
    if (writesValve(failed) && ctx_.acknowledgedTelegrams() > 0) e.InterruptedWrite.store(failed->bits);
    // The valve may have gone (unplugged adapter, another rate): the next request finds the
    // rate again and reopens the port.
    device_.link.BaudRateIndex.store(0);
    // The whole word is cleared, so requests waiting behind the failed one are dropped as well.
    e.ActionRequest.store(0);
    e.ActionStep.store(0);
    const int code = e.EngineErrorCode.load();
    if (code != 0) ctx_.notify({code}, Delivery::Posted);
}

// Reached for a nonzero step outside every block, such as 787, which lies between the retry steps
// and the failure step.
void ActionEngine::wrongStep(int step)
{
    const std::string text = hexText("Wrong Action-Step: x%x", static_cast<unsigned>(step));
    ctx_.info(text);
    // Cleared as well, or the same request would lead straight back here.
    device_.engine.ActionRequest.store(0);
    device_.engine.ActionStep.store(0);
    ctx_.message(EngineMessage::WrongStep, text);
}

}  // namespace pl::engine
