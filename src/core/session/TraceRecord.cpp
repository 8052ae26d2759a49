/*
 * Forwards the front ends' trace calls to the device's trace, so that they need no definition of
 * Device.
 */
#include "session/TraceRecord.h"

#include "StartupFlags.h"
#include "engine/Device.h"

namespace pl::session::trace_record {

bool open(engine::Device& device, const StartupFlags& flags, const std::string& directory,
          const std::string& windowTitle)
{
    // Tracing not asked for counts as success, so false means only a failed open.
    if (!flags.traceEnabled) return true;
    return device.trace.open(directory, windowTitle, flags.testMode.load());
}

void info(engine::Device& device, std::string_view text, const char* source, unsigned line)
{
    device.trace.write(text, link::TraceInfo, source, line);
}

void close(engine::Device& device)
{
    device.trace.close();
}

}  // namespace pl::session::trace_record
