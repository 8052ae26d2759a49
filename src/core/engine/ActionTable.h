#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "engine/AcquisitionAction.h"
#include "engine/AcquisitionHardStopAction.h"
#include "engine/AcquisitionStopAction.h"
#include "engine/BaudRateTestAction.h"
#include "engine/CalibrationAction.h"
#include "engine/CustomFactorySendAction.h"
#include "engine/DeviceInfoAction.h"
#include "engine/EngineState.h"
#include "engine/ParameterReadAction.h"
#include "engine/ParameterWriteAction.h"
#include "engine/SetpointAction.h"
#include "engine/StatusAction.h"
#include "engine/TestFunctionAction.h"

namespace pl::engine {

// Steps every action shares.
inline constexpr int kRetryStep = 784;    // 784..786: pause 1 s, drain, resume at RestartStep
inline constexpr int kFailureStep = 800;  // "stopped ", request word cleared, error posted

enum class ActionId : int {
    BaudRateTest,
    CustomFactorySend,
    WriteParameters,
    ReadParameters,
    WriteMatrix,
    ReadMatrix,
    DeviceInfo,
    Status,
    StopAcquisition,
    HardStop,
    RollTrigger,
    Ramp,
    Step,
    SerialSetpoint,
    WriteTestFunction,
    ReadTestFunction,
};
inline constexpr int kActionCount = 16;

// One action: the request bits that start it and the block of steps it runs in (a retry
// resumes at its first step).
struct ActionEntry {
    std::uint32_t bits;
    ActionId action;
    int firstStep;
    int lastStep;
};

// Every action in the order the dispatcher tests the request bits: the first row with a bit
// set wins.
inline constexpr std::array<ActionEntry, kActionCount> kActionTable{{
    {ReqBaudRateTest, ActionId::BaudRateTest, BaudRateTestAction::kFirstStep, BaudRateTestAction::kLastStep},
    {ReqCustomSend | ReqFactorySend, ActionId::CustomFactorySend, CustomFactorySendAction::kFirstStep,
     CustomFactorySendAction::kLastStep},
    {ReqWriteParameters, ActionId::WriteParameters, ParameterWriteAction::kFirstStep,
     ParameterWriteAction::kLastStep},
    {ReqReadParameters, ActionId::ReadParameters, ParameterReadAction::kFirstStep,
     ParameterReadAction::kLastStep},
    {ReqWriteMatrix, ActionId::WriteMatrix, CalibrationAction::kWriteFirstStep,
     CalibrationAction::kWriteLastStep},
    {ReqReadMatrix, ActionId::ReadMatrix, CalibrationAction::kReadFirstStep,
     CalibrationAction::kReadLastStep},
    {ReqReadDeviceInfo, ActionId::DeviceInfo, DeviceInfoAction::kFirstStep, DeviceInfoAction::kLastStep},
    {ReqReadStatus, ActionId::Status, StatusAction::kFirstStep, StatusAction::kLastStep},
    {ReqStopAcquisition, ActionId::StopAcquisition, AcquisitionStopAction::kFirstStep,
     AcquisitionStopAction::kLastStep},
    {ReqHardStop, ActionId::HardStop, AcquisitionHardStopAction::kFirstStep,
     AcquisitionHardStopAction::kLastStep},
    {ReqRollTrigger, ActionId::RollTrigger,
     AcquisitionAction::firstStepOf(AcquisitionAction::Mode::RollTrigger),
     AcquisitionAction::lastStepOf(AcquisitionAction::Mode::RollTrigger)},
    {ReqRamp, ActionId::Ramp, AcquisitionAction::firstStepOf(AcquisitionAction::Mode::Ramp),
     AcquisitionAction::lastStepOf(AcquisitionAction::Mode::Ramp)},
    {ReqStep, ActionId::Step, AcquisitionAction::firstStepOf(AcquisitionAction::Mode::Step),
     AcquisitionAction::lastStepOf(AcquisitionAction::Mode::Step)},
    {ReqSerialSetpoint, ActionId::SerialSetpoint, SetpointAction::kFirstStep, SetpointAction::kLastStep},
    {ReqWriteTestFunction, ActionId::WriteTestFunction, TestFunctionAction::kWriteFirstStep,
     TestFunctionAction::kWriteLastStep},
    {ReqReadTestFunction, ActionId::ReadTestFunction, TestFunctionAction::kReadFirstStep,
     TestFunctionAction::kReadLastStep},
}};

// Why a table cannot drive the engine, or empty when it can. A sound table has one row per
// action; every request bit starts exactly one row and no row starts on another bit; each
// step block begins at a multiple of 16, and no two blocks share a step, nor a block the
// retry or failure steps.
constexpr std::string_view actionTableProblem(std::span<const ActionEntry> table)
{
    std::uint32_t covered = 0;
    std::array<int, kActionCount> rows{};
    for (std::size_t i = 0; i < table.size(); ++i) {
        const ActionEntry& e = table[i];
        if (e.bits == 0) return "a row starts on no request bit";
        if ((e.bits & ~kRequestBits) != 0) return "a row starts on a bit that requests no action";
        if ((e.bits & covered) != 0) return "two rows start on the same request bit";
        covered |= e.bits;
        const int id = static_cast<int>(e.action);
        if (id < 0 || id >= kActionCount) return "a row names no action";
        if (++rows[static_cast<std::size_t>(id)] > 1) return "an action has two rows";
        if (e.firstStep <= 0 || e.lastStep < e.firstStep) return "a row has no steps";
        if (e.firstStep % 16 != 0) return "a step block does not start at a multiple of 16";
        if (e.firstStep <= kRetryStep + 2 && kRetryStep <= e.lastStep)
            return "a step block takes the retry steps";
        if (e.firstStep <= kFailureStep && kFailureStep <= e.lastStep)
            return "a step block takes the failure step";
        for (std::size_t j = 0; j < i; ++j) {
            if (e.firstStep <= table[j].lastStep && table[j].firstStep <= e.lastStep)
                return "two step blocks overlap";
        }
    }
    if (covered != kRequestBits) return "a request bit starts no action";
    for (int n : rows) {
        if (n == 0) return "an action has no row";
    }
    return {};
}

static_assert(actionTableProblem(kActionTable).empty(), "the action table is unsound");

// The row of the action whose block holds `step`, or nullptr.
constexpr const ActionEntry* actionAtStep(int step)
{
    for (const ActionEntry& e : kActionTable) {
        if (step >= e.firstStep && step <= e.lastStep) return &e;
    }
    return nullptr;
}

}  // namespace pl::engine
