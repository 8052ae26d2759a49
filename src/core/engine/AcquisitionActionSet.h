#pragma once
#include "engine/AcquisitionAction.h"
#include "engine/AcquisitionHardStopAction.h"
#include "engine/AcquisitionStopAction.h"
#include "engine/CalibrationAction.h"
#include "engine/SetpointAction.h"
#include "engine/TestFunctionAction.h"

namespace pl::engine {

class ActionEngine;

// The scope, calibration, serial setpoint and test function actions, registered with an
// engine at their step blocks. Must outlive the engine's use of them.
class AcquisitionActionSet {
public:
    explicit AcquisitionActionSet(ActionEngine& engine);
    AcquisitionActionSet(const AcquisitionActionSet&) = delete;
    AcquisitionActionSet& operator=(const AcquisitionActionSet&) = delete;

private:
    AcquisitionAction step_{AcquisitionAction::Mode::Step};
    AcquisitionAction ramp_{AcquisitionAction::Mode::Ramp};
    AcquisitionAction rollTrigger_{AcquisitionAction::Mode::RollTrigger};
    AcquisitionStopAction stop_;
    AcquisitionHardStopAction hardStop_;
    CalibrationAction writeMatrix_{CalibrationAction::Direction::Write};
    CalibrationAction readMatrix_{CalibrationAction::Direction::Read};
    SetpointAction setpoint_;
    TestFunctionAction writeTestFunction_{TestFunctionAction::Direction::Write};
    TestFunctionAction readTestFunction_{TestFunctionAction::Direction::Read};
};

}  // namespace pl::engine
