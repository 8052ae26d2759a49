/*
 * Hands the ten member actions to the engine, each with the range of steps it answers for.
 */
#include "engine/AcquisitionActionSet.h"

#include "engine/ActionEngine.h"

namespace pl::engine {

AcquisitionActionSet::AcquisitionActionSet(ActionEngine& engine)
{
    // The last step follows from the mode's set-up list. For Step, 528 + 1 + 9 x 3 + 1 = 557
    // requests a block and 558 takes it, below the stop block at 576.
    for (AcquisitionAction* a : {&step_, &ramp_, &rollTrigger_})
        engine.addAction(*a, a->firstStep(), a->lastStep());
    engine.addAction(stop_, AcquisitionStopAction::kFirstStep, AcquisitionStopAction::kLastStep);
    engine.addAction(hardStop_, AcquisitionHardStopAction::kFirstStep, AcquisitionHardStopAction::kLastStep);
    for (CalibrationAction* a : {&writeMatrix_, &readMatrix_})
        engine.addAction(*a, a->firstStep(), a->lastStep());
    engine.addAction(setpoint_, SetpointAction::kFirstStep, SetpointAction::kLastStep);
    for (TestFunctionAction* a : {&writeTestFunction_, &readTestFunction_}) {
        engine.addAction(*a, a->firstStep(), a->lastStep());
    }
}

}  // namespace pl::engine
