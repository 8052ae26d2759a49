/*
 * Turns a telegram or event into one text line and appends it to a file held under an exclusive
 * flock. open() and close() change the descriptor with mutex_ held alone, while write() holds it
 * shared until its record is out, so threads can trace at the same time and no descriptor is
 * closed under a writer. A negative fd_ means that tracing is off.
 */
#include "link/TraceLog.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace pl::link {

namespace {

std::string formatNow(const char* format)
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills a local struct; localtime would share a static one between threads that
    // trace at once.
    localtime_r(&now, &local);
    char buf[128];
    // strftime returns 0 when the text does not fit, which gives an empty string.
    const std::size_t n = std::strftime(buf, sizeof buf, format, &local);
    return std::string(buf, n);
}

// Each prefix is five characters wide, so the times line up. A frame error counts as received.
const char* prefixOf(int kind)
{
    switch (kind) {
        case TraceSent:
        case TraceSendText:
            return "Snd  ";
        case TraceReceived:
        case TraceReceiveText:
        case TraceFrameError:
            return "Rcv  ";
        case TraceInfo:
            return "Info ";
        default:
            return "xxx  ";
    }
}

void writeAll(int fd, const std::string& record)
{
    // One call per record: with O_APPEND the kernel places it whole at the end of the file.
    const ssize_t n = ::write(fd, record.data(), record.size());
    (void)n;  // a lost record must not disturb the link
}

}  // namespace

TraceLog::~TraceLog()
{
    close();
}

std::string_view TraceLog::sourceBaseName(std::string_view path)
{
    const auto slash = path.find_last_of("/\\");
    if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
    const auto dot = path.rfind('.');
    // Only the last extension goes, so a.b.cpp gives a.b; a name whose only dot comes first, such
    // as .profile, stays whole.
    if (dot != std::string_view::npos && dot > 0) path = path.substr(0, dot);
    return path;
}

std::string TraceLog::formatRecord(const void* data, std::size_t length, int kind, std::string_view timeOfDay,
                                   const char* sourceFile, unsigned line)
{
    char suffix[512];
    const std::string_view base = sourceBaseName(sourceFile ? sourceFile : "");
    // With the base name cut to 400 characters the suffix always fits its buffer, so the returned
    // length is the number of characters really stored.
    const int suffixLen =
        std::snprintf(suffix, sizeof suffix, "' \t[File: %.*s, Line: %u] \r\n",
                      static_cast<int>(std::min<std::size_t>(base.size(), 400)), base.data(), line);
    const std::size_t suffixSize = suffixLen > 0 ? static_cast<std::size_t>(suffixLen) : 0;

    std::string record;
    record.reserve(std::min<std::size_t>(kRecordLimit, 64 + suffixSize + length * 2));
    record += prefixOf(kind);
    record.append(timeOfDay.substr(0, 64));
    record += ": '";

    // Room for the payload so that prefix + payload + suffix stay within the record limit.
    const std::size_t fixed = record.size() + suffixSize + (kind == TraceFrameError ? 15 : 0);
    // The sizes are unsigned, so a plain subtraction would wrap to a huge room if the fixed parts
    // exceeded the limit.
    const std::size_t room = fixed < kRecordLimit ? kRecordLimit - fixed : 0;

    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (kind == TraceSent || kind == TraceReceived) {
        static constexpr char kHex[] = "0123456789ABCDEF";
        // Each byte takes two characters, 0x1B becoming 1B, so half the room is the most bytes
        // that fit.
        const std::size_t count = std::min(length, room / 2);
        for (std::size_t i = 0; i < count; ++i) {
            record += kHex[bytes[i] >> 4];
            record += kHex[bytes[i] & 0xF];
        }
    } else {
        record.append(reinterpret_cast<const char*>(bytes), bytes ? std::min(length, room) : 0);
        if (kind == TraceFrameError) record += " STX/BCC Error";
    }
    record.append(suffix, suffixSize);
    return record;
}

bool TraceLog::open(const std::string& directory, const std::string& windowTitle, int testModeFlags)
{
    std::unique_lock lock(mutex_);
    // The old descriptor must go first: its flock would conflict with the new one if the same file
    // is opened again.
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    std::string path = directory.empty() ? std::string(kFileName) : directory + "/" + kFileName;
    // O_TRUNC is left out because it would empty the file before the lock is held, wiping the
    // trace of another running instance. O_NOFOLLOW makes the open fail when the file name is a
    // symbolic link.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return false;
    // Not shared: a second instance finds the file locked and traces nothing.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;

    const std::string stamp = formatNow("%x %X");
    std::string header = windowTitle + "  '" + kRelease + "' DEBUG-File " + stamp + " \r\n";
    if (testModeFlags != 0) {
        char buf[64];
        std::snprintf(buf, sizeof buf, " uTestMode Flag: %x \r\n", static_cast<unsigned>(testModeFlags));
        header += buf;
    }
    // The mutex is still held alone here, so the header comes before any record of another thread.
    writeAll(fd_, header);
    return true;
}

void TraceLog::close()
{
    std::unique_lock lock(mutex_);
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

bool TraceLog::isOpen() const
{
    std::shared_lock lock(mutex_);
    return fd_ >= 0;
}

void TraceLog::write(const void* data, std::size_t length, int kind, const char* sourceFile, unsigned line)
{
    std::shared_lock lock(mutex_);
    if (fd_ < 0) return;
    writeAll(fd_, formatRecord(data, length, kind, formatNow("%X"), sourceFile, line));
}

void TraceLog::write(std::string_view text, int kind, const char* sourceFile, unsigned line)
{
    write(text.data(), text.size(), kind, sourceFile, line);
}

}  // namespace pl::link
