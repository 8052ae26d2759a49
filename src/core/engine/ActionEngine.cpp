#include "engine/ActionEngine.h"

#include <array>
#include <cstdio>
#include <string>

namespace pl::engine {
namespace {

struct DispatchEntry {
    std::uint32_t bit;
    int firstStep;
};

// The dispatcher tests the bits in this order; the first one set wins.
constexpr std::array kDispatchOrder = {
    DispatchEntry{ReqBaudRateTest, BaudRateTestAction::kFirstStep},
    DispatchEntry{ReqCustomSend, CustomFactorySendAction::kFirstStep},
    DispatchEntry{ReqFactorySend, CustomFactorySendAction::kFirstStep},
    DispatchEntry{ReqWriteParameters, ParameterWriteAction::kFirstStep},
    DispatchEntry{ReqReadParameters, ParameterReadAction::kFirstStep},
    DispatchEntry{ReqWriteMatrix, 336},
    DispatchEntry{ReqReadMatrix, 848},
    DispatchEntry{ReqReadDeviceInfo, DeviceInfoAction::kFirstStep},
    DispatchEntry{ReqReadStatus, StatusAction::kFirstStep},
    DispatchEntry{ReqStopAcquisition, 576},
    DispatchEntry{ReqHardStop, 688},
    DispatchEntry{ReqRollTrigger, 432},
    DispatchEntry{ReqRamp, 480},
    DispatchEntry{ReqStep, 528},
    DispatchEntry{ReqSerialSetpoint, 592},
    DispatchEntry{ReqWriteTestFunction, 656},
    DispatchEntry{ReqReadTestFunction, 672},
};

// The text handed with notifications 3, 4 and 6; immutable, so a posted notification may
// read it whenever it is handled.
constexpr char kStoppedText[] = "stopped ";

std::string hexText(const char* format, unsigned value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

}  // namespace

ActionEngine::ActionEngine(Workspace& ws, EngineListener& listener, EngineLink& link)
    : ws_(ws), ctx_(ws, listener, link)
{
    addAction(baudRateTest_, BaudRateTestAction::kFirstStep, BaudRateTestAction::kLastStep);
    addAction(customFactorySend_, CustomFactorySendAction::kFirstStep, CustomFactorySendAction::kLastStep);
    addAction(parameterWrite_, ParameterWriteAction::kFirstStep, ParameterWriteAction::kLastStep);
    addAction(parameterRead_, ParameterReadAction::kFirstStep, ParameterReadAction::kLastStep);
    addAction(deviceInfo_, DeviceInfoAction::kFirstStep, DeviceInfoAction::kLastStep);
    addAction(status_, StatusAction::kFirstStep, StatusAction::kLastStep);
}

void ActionEngine::addAction(Action& action, int firstStep, int lastStep)
{
    actions_.insert(actions_.begin(), Registration{firstStep, lastStep, &action});
}

int ActionEngine::firstStepOf(std::uint32_t bit)
{
    for (const DispatchEntry& e : kDispatchOrder) {
        if (e.bit == bit) return e.firstStep;
    }
    return 0;
}

bool ActionEngine::busy() const
{
    return ws_.engine.ActionRequest.load() != 0 || ws_.engine.ActionStep.load() != 0;
}

const ActionEngine::Registration* ActionEngine::find(int step) const
{
    for (const Registration& r : actions_) {
        if (step >= r.first && step <= r.last) return &r;
    }
    return nullptr;
}

void ActionEngine::pass()
{
    EngineState& e = ws_.engine;
    if (e.ActionRequest.load() == 0) {
        // Cancelled (or finished): leave no exchange pending in the link loop.
        if (e.ActionStep.load() != 0) {
            ws_.link.SendState.store(0);
            ws_.link.ReceiveState.store(0);
        }
        ws_.link.StreamingMode.store(0);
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
    } else if (const Registration* r = find(step)) {
        ctx_.setActionFirstStep(r->first);
        r->action->run(ctx_);
    } else {
        wrongStep(step);
    }
}

int ActionEngine::passWhileMoving(int maxPasses)
{
    int passes = 0;
    while (passes < maxPasses) {
        const int before = ws_.engine.ActionStep.load();
        pass();
        ++passes;
        if (ws_.engine.ActionStep.load() == before) break;
    }
    return passes;
}

void ActionEngine::dispatch()
{
    EngineState& e = ws_.engine;
    e.AnswerErrorCount.store(0);
    ctx_.resetSendFailures();
    std::uint32_t request = e.ActionRequest.load();
    if (request == 0) return;

    const DispatchEntry* found = nullptr;
    for (const DispatchEntry& d : kDispatchOrder) {
        if ((request & d.bit) != 0) {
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
        if (ws_.link.BaudRateIndex.load() == 0) {
            request = e.ActionRequest.fetch_or(ReqBaudRateTest) | ReqBaudRateTest;
            found = &kDispatchOrder[0];
        } else {
            ctx_.port().clearComPortInputBuffer();
            ctx_.port().clearRcvQueue();
        }
    }
    ctx_.info(hexText("THREAD_CMD: 0x%x ", request));
    e.ActionStep.store(found->firstStep);
}

void ActionEngine::retryStep(int step)
{
    EngineState& e = ws_.engine;
    switch (step - kRetryStep) {
        case 0:
            ws_.link.SendState.store(0);
            ws_.link.ReceiveState.store(0);
            ctx_.startTimer(link::RetryTimer, kRetryPauseMs);
            e.ActionStep.store(kRetryStep + 1);
            break;
        case 1:
            if (ctx_.timerRunning(link::RetryTimer)) return;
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
    EngineState& e = ws_.engine;
    ctx_.info(kStoppedText);
    e.ActionRequest.store(0);
    e.ActionStep.store(0);
    const int code = e.EngineErrorCode.load();
    if (code != 0) ctx_.notify(code, reinterpret_cast<std::intptr_t>(kStoppedText), Delivery::Posted);
}

void ActionEngine::wrongStep(int step)
{
    const std::string text = hexText("Wrong Action-Step: x%x", static_cast<unsigned>(step));
    ctx_.info(text);
    // Cleared as well, or the same request would lead straight back here.
    ws_.engine.ActionRequest.store(0);
    ws_.engine.ActionStep.store(0);
    ctx_.message(EngineMessage::WrongStep, text);
}

}  // namespace pl::engine
