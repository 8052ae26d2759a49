#pragma once
#include "engine/EngineLink.h"
#include "link/ComPort.h"
#include "link/DeviceSimulator.h"
#include "link/TraceLog.h"

namespace pl::engine {

// The engine's link operations on the real link: the ComPort, the DeviceSimulator and
// the TraceLog that the link loop uses too.
class PortEngineLink final : public EngineLink {
public:
    PortEngineLink(link::ComPort& port, link::DeviceSimulator& simulator, link::TraceLog& trace)
        : port_(port), simulator_(simulator), trace_(trace)
    {
    }

    bool initComPort() override { return port_.initComPort(); }
    void closeComPort() override { port_.closeComPort(); }
    void clearComPortInputBuffer() override { port_.clearComPortInputBuffer(); }
    void clearRcvQueue() override { port_.clearRcvQueue(); }
    void simulate(std::uint8_t code) override;
    void trace(int kind, std::string_view text, const std::source_location& where) override
    {
        trace_.write(text, kind, where.file_name(), static_cast<unsigned>(where.line()));
    }

private:
    link::ComPort& port_;
    link::DeviceSimulator& simulator_;
    link::TraceLog& trace_;
};

}  // namespace pl::engine
