#pragma once
#include <cstdint>
#include <source_location>
#include <string_view>

namespace pl::engine {

// The link operations the engine calls directly (port handling, the device simulator under
// test mode, the trace file). Production code adapts the link's ComPort, DeviceSimulator and
// TraceLog; unit tests put a fake here.
class EngineLink {
public:
    virtual ~EngineLink() = default;
    virtual bool initComPort() = 0;
    virtual void closeComPort() = 0;
    virtual void clearComPortInputBuffer() = 0;
    virtual void clearRcvQueue() = 0;
    // Under test mode: lets the device simulator answer as if the transmit buffer held
    // `code` (254 or 255 start ExpectedReplyLength bytes of samples in the ReceiveRing).
    virtual void simulate(std::uint8_t code) = 0;
    // kind: link::TraceKind.
    virtual void trace(int kind, std::string_view text, const std::source_location& where) = 0;
};

}  // namespace pl::engine
