#pragma once
#include <cstdint>
#include <vector>

#include "Workspace.h"
#include "engine/Action.h"
#include "engine/ActionContext.h"
#include "engine/BaudRateTestAction.h"
#include "engine/CustomFactorySendAction.h"
#include "engine/DeviceInfoAction.h"
#include "engine/EngineLink.h"
#include "engine/EngineListener.h"
#include "engine/ParameterReadAction.h"
#include "engine/ParameterWriteAction.h"
#include "engine/StatusAction.h"

namespace pl::engine {

// The action engine: turns request bits into numbered steps. pass() runs one step; the
// action thread calls it about every millisecond, tests call it directly. Step 0 dispatches
// the highest-priority request, 784..786 pause before a retry, 800 ends a failed action.
// The baud-rate test, parameter read/write, custom/factory send, device info and status
// actions are built in; further actions are plugged in with addAction().
class ActionEngine {
public:
    ActionEngine(Workspace& ws, EngineListener& listener, EngineLink& link);
    ActionEngine(const ActionEngine&) = delete;
    ActionEngine& operator=(const ActionEngine&) = delete;

    // Registers an action for the steps firstStep..lastStep (the engine does not own it).
    // A retry restarts the action at firstStep. A later registration of the same range wins.
    void addAction(Action& action, int firstStep, int lastStep);

    void pass();

    // Runs passes back to back while each one moves to another step (at most maxPasses):
    // a step that only moves on needs no pause before the next. Returns the passes run.
    int passWhileMoving(int maxPasses);

    // True while a request is pending or a step runs; the action thread polls faster then.
    bool busy() const;

    ActionContext& context() { return ctx_; }

    // The first step the dispatcher enters for a request bit (0 when the bit starts nothing).
    static int firstStepOf(std::uint32_t bit);

private:
    struct Registration {
        int first;
        int last;
        Action* action;
    };

    void dispatch();
    void retryStep(int step);
    void failureEnd();
    void wrongStep(int step);
    const Registration* find(int step) const;

    Workspace& ws_;
    ActionContext ctx_;
    std::vector<Registration> actions_;

    BaudRateTestAction baudRateTest_;
    CustomFactorySendAction customFactorySend_;
    ParameterWriteAction parameterWrite_;
    ParameterReadAction parameterRead_;
    DeviceInfoAction deviceInfo_;
    StatusAction status_;
};

}  // namespace pl::engine
