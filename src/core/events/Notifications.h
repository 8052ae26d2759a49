#pragma once
#include <cstddef>

namespace pl::events {

// How a notification reaches the front end: Sent waits until it has been handled,
// Posted returns at once.
enum class Delivery { Sent, Posted };

// Notification codes.
enum Notification : int {
    NotifySendFailed = 3,         // posted
    NotifyNoAnswer = 4,           // posted
    NotifyBadAnswer = 6,          // posted
    NotifyBaudRateError = 7,      // sent
    NotifyHardStopFailed = 8,     // sent
    NotifyCalibrationFirst = 32,  // 32..38 belong to the calibration dialogs
    NotifyMatrixRead = 34,        // posted
    NotifyMatrixWritten = 35,     // posted
    NotifyCalibrationLast = 38,
    NotifySamples = 48,  // sent; with the number of samples arrived
    NotifyAcquisitionStopped = 49,
    NotifyParametersRead = 64,
    NotifyParametersWritten = 65,
    NotifyCustomFactorySent = 66,
    NotifyDeviceInfoRead = 80,
    NotifySetpointSent = 96,
    NotifyStatusRead = 112,
    NotifyTestFunctionRead = 128,
    NotifyTestFunctionWritten = 129,
};

// Codes 1..8 end a failed action: every open dialog hears of it and the user is told.
constexpr bool isCommunicationFailure(int code)
{
    return code >= 1 && code <= NotifyHardStopFailed;
}

constexpr bool isCalibrationNotification(int code)
{
    return code >= NotifyCalibrationFirst && code <= NotifyCalibrationLast;
}

// One notification: its code and, for NotifySamples, how many samples of the recording have
// arrived so far (0 for every other code).
struct EngineEvent {
    int code = 0;
    std::size_t samples = 0;
};

// Message boxes the engine raises itself. The engine waits until message() returns.
enum class EngineMessage {
    UnknownRequest,  // text given; caption: the window title (string 32024)
    WrongStep,       // text given; caption: the window title
    FirmwareTooOld,  // the UI shows string 348, no caption; text is empty
};

}  // namespace pl::events
