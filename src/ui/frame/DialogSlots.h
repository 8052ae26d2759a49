#pragma once

namespace pl::ui {

// The modal dialogs that engine notifications are routed to, in the order the router visits
// them for communication errors.
enum class DialogSlotId : int {
    ValveInfo,
    Parameters,
    Calibration,
    Calibration2,
    CalibrationMatrix,
    SerialSetpoint,
    StatusInfo,
    TestFunction,
    Count,  // not a slot: the number of slots
};
inline constexpr int kDialogSlotCount = static_cast<int>(DialogSlotId::Count);

}  // namespace pl::ui
