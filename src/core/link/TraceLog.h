#pragma once
#include <cstddef>
#include <cstdint>
#include <shared_mutex>
#include <string>
#include <string_view>

namespace pl::link {

// Record kinds: the prefix of a record and whether its payload is bytes or text.
enum TraceKind : int {
    TraceSent = 1,         // telegram written to the port (bytes, hex)
    TraceSendText = 2,     // send-side event or error (text)
    TraceReceived = 3,     // reply taken from the receive ring (bytes, hex)
    TraceReceiveText = 4,  // receive timeout, refused answer (text)
    TraceInfo = 5,         // information (text)
    TraceFrameError = 7,   // answer with a wrong start or check byte (text)
};

// The caller's source position for a trace record: trace.write(text, TraceInfo, PL_TRACE_AT);
#define PL_TRACE_AT __FILE__, static_cast<unsigned>(__LINE__)

// The diagnostic file debug.txt: one line per telegram or event, each written with a single
// write() on an O_APPEND descriptor so concurrent records never interleave. Every call is a
// no-op while the file is not open, so tracing costs nothing unless it was switched on.
//
// Record: <prefix of the kind with the "%X" time> <payload> "' \t[File: <base>, Line: <n>] \r\n"
// where <base> is the caller's file name without directories and extension.
class TraceLog {
public:
    static constexpr std::size_t kRecordLimit = 40048;  // characters of one record at most
    static constexpr const char* kFileName = "debug.txt";
    static constexpr const char* kRelease = "Release 1.01";

    TraceLog() = default;
    ~TraceLog();
    TraceLog(const TraceLog&) = delete;
    TraceLog& operator=(const TraceLog&) = delete;

    // Creates (replaces) debug.txt in directory (empty: the working directory) and writes the
    // header with the window title; a second line names testModeFlags when they are not 0.
    // Closes a file already open first. When the file cannot be created, or another process
    // holds it, tracing stays off and false is returned; nothing else is reported.
    bool open(const std::string& directory, const std::string& windowTitle, int testModeFlags);
    void close();
    bool isOpen() const;

    // Kinds 1 and 3: data is length bytes, dumped as hex. Other kinds: data is text of
    // length characters (no terminator needed). An over-long record is cut to kRecordLimit.
    void write(const void* data, std::size_t length, int kind, const char* sourceFile, unsigned line);
    // Text records (and an empty dump for kinds 1 and 3).
    void write(std::string_view text, int kind, const char* sourceFile, unsigned line);

    // Builds one record exactly as write() would, with timeOfDay for the "%X" time.
    static std::string formatRecord(const void* data, std::size_t length, int kind,
                                    std::string_view timeOfDay, const char* sourceFile, unsigned line);
    // "dir/sub\\ComPort.cpp" -> "ComPort".
    static std::string_view sourceBaseName(std::string_view path);

private:
    mutable std::shared_mutex mutex_;  // writers share it; open and close take it alone
    int fd_ = -1;
};

}  // namespace pl::link
