#pragma once
#include <string>
#include <string_view>

namespace pl {
struct Workspace;
}

namespace pl::session {

// The trace (debug.txt, -LOG) belongs to the device side; the front ends write their own
// records into it through here, never through the device itself.
namespace trace_record {

// Opens debug.txt in `directory` when the program was started with -LOG; false when it could
// not be opened.
bool open(Workspace& ws, const std::string& directory, const std::string& windowTitle);
// An information record naming `source` and `line` as where it was written; nothing when the
// trace is closed.
void info(Workspace& ws, std::string_view text, const char* source, unsigned line);
// Closes debug.txt when the program ends.
void close(Workspace& ws);

}  // namespace trace_record

}  // namespace pl::session
