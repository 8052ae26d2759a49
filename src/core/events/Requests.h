#pragma once
#include <cstdint>

namespace pl::events {

// What a front end may ask of the valve: the bits of the request word (session.request()).
// The engine's dispatcher takes them in the order of its action table.
enum RequestBit : std::uint32_t {
    ReqReadParameters = 0x1,
    ReqWriteParameters = 0x2,
    ReqReadMatrix = 0x20,
    ReqWriteMatrix = 0x40,
    ReqReadDeviceInfo = 0x80,
    ReqReadStatus = 0x100,
    ReqRollTrigger = 0x200,
    ReqRamp = 0x400,
    ReqStep = 0x800,
    ReqStopAcquisition = 0x1000,
    ReqSerialSetpoint = 0x2000,
    ReqBaudRateTest = 0x10000,
    ReqWriteTestFunction = 0x20000,
    ReqReadTestFunction = 0x40000,
    ReqFactorySend = 0x80000,  // the Parameters dialog's Factory button
    ReqCustomSend = 0x100000,  // its Custom button: the same send, the choice is PARAMETER_SETTING's
    RetryPending = 0x200000,
    ReqHardStop = 0x400000,
};

// Every bit that requests an action (RetryPending marks a retry and starts nothing).
inline constexpr std::uint32_t kRequestBits =
    ReqReadParameters | ReqWriteParameters | ReqReadMatrix | ReqWriteMatrix | ReqReadDeviceInfo |
    ReqReadStatus | ReqRollTrigger | ReqRamp | ReqStep | ReqStopAcquisition | ReqSerialSetpoint |
    ReqBaudRateTest | ReqWriteTestFunction | ReqReadTestFunction | ReqCustomSend | ReqFactorySend |
    ReqHardStop;

inline constexpr std::uint32_t kAcquisitionBits = ReqRollTrigger | ReqRamp | ReqStep;
inline constexpr std::uint32_t kStopBits = ReqStopAcquisition | ReqHardStop;

// The Parameters dialog's Factory and Custom buttons (and the CLI's send): one send, the
// choice travelling in PARAMETER_SETTING, then a read of the set the valve then uses.
inline constexpr std::uint32_t kFactoryButtonBits = ReqFactorySend | ReqReadParameters;
inline constexpr std::uint32_t kCustomButtonBits = ReqCustomSend | ReqReadParameters;

}  // namespace pl::events
