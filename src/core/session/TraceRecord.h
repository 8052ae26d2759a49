#pragma once
#include <string>
#include <string_view>

namespace pl {
struct StartupFlags;
}
namespace pl::engine {
struct Device;
}

namespace pl::session {

// The trace (debug.txt, -LOG) belongs to the device side; the front ends write their own
// records into it through here (or ValveSession::traceInfo), never through the device itself:
// they hold the device only as the opaque reference their composition root gave them.
namespace trace_record {

// Opens debug.txt in `directory` when the program was started with -LOG; false when it could
// not be opened.
bool open(engine::Device& device, const StartupFlags& flags, const std::string& directory,
          const std::string& windowTitle);
// An information record naming `source` and `line` as where it was written; nothing when the
// trace is closed.
void info(engine::Device& device, std::string_view text, const char* source, unsigned line);
// Closes debug.txt when the program ends.
void close(engine::Device& device);

}  // namespace trace_record

}  // namespace pl::session
