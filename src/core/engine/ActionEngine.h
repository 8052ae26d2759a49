#pragma once
#include <cstdint>

#include "blocks/ProjectRecords.h"
#include "engine/AcquisitionAction.h"
#include "engine/AcquisitionHardStopAction.h"
#include "engine/AcquisitionStopAction.h"
#include "engine/Action.h"
#include "engine/ActionContext.h"
#include "engine/ActionTable.h"
#include "engine/BaudRateTestAction.h"
#include "engine/CalibrationAction.h"
#include "engine/CustomFactorySendAction.h"
#include "engine/DeviceInfoAction.h"
#include "engine/EngineLink.h"
#include "engine/EngineListener.h"
#include "engine/ParameterReadAction.h"
#include "engine/ParameterWriteAction.h"
#include "engine/SetpointAction.h"
#include "engine/StatusAction.h"
#include "engine/TestFunctionAction.h"

namespace pl::engine {

// The action engine: turns request bits into numbered steps. pass() runs one step; the
// action thread calls it about every millisecond, tests call it directly. Step 0 dispatches
// the first requested row of kActionTable, 784..786 pause before a retry, 800 ends a failed
// action; every other step belongs to the action whose block holds it.
class ActionEngine {
public:
    // Each action is given the record blocks it sends or fills; the context holds only the
    // exchange (the device's words, the listener, the link).
    ActionEngine(blocks::ProjectRecords& records, Device& device, EngineListener& listener, EngineLink& link);
    ActionEngine(const ActionEngine&) = delete;
    ActionEngine& operator=(const ActionEngine&) = delete;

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
    Action& actionOf(ActionId id);
    void dispatch();
    void cancelled(int step);
    void retryStep(int step);
    void failureEnd();
    void wrongStep(int step);

    Device& device_;
    ActionContext ctx_;

    BaudRateTestAction baudRateTest_;
    CustomFactorySendAction customFactorySend_;
    ParameterWriteAction parameterWrite_;
    ParameterReadAction parameterRead_;
    CalibrationAction writeMatrix_;
    CalibrationAction readMatrix_;
    DeviceInfoAction deviceInfo_;
    StatusAction status_;
    AcquisitionStopAction stop_;
    AcquisitionHardStopAction hardStop_;
    AcquisitionAction rollTrigger_;
    AcquisitionAction ramp_;
    AcquisitionAction step_;
    SetpointAction setpoint_;
    TestFunctionAction writeTestFunction_;
    TestFunctionAction readTestFunction_;
};

}  // namespace pl::engine
