#include "session/TraceRecord.h"

#include "Workspace.h"

namespace pl::session::trace_record {

bool open(Workspace& ws, const std::string& directory, const std::string& windowTitle)
{
    if (!ws.flags.traceEnabled) return true;
    return ws.trace.open(directory, windowTitle, ws.flags.testMode.load());
}

void info(Workspace& ws, std::string_view text, const char* source, unsigned line)
{
    ws.trace.write(text, link::TraceInfo, source, line);
}

void close(Workspace& ws)
{
    ws.trace.close();
}

}  // namespace pl::session::trace_record
