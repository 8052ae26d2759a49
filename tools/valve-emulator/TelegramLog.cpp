/*
 * Writes each entry as one time-stamped line. bytes and event do nothing without an open file, so
 * callers need not check; stamp has no such test and relies on theirs.
 */
#include "TelegramLog.h"

namespace pl::emulator {

TelegramLog::~TelegramLog()
{
    if (file_) std::fclose(file_);
}

bool TelegramLog::open(const std::string& path, Clock::time_point start)
{
    start_ = start;
    // An existing log is emptied.
    file_ = std::fopen(path.c_str(), "w");
    return file_ != nullptr;
}

void TelegramLog::stamp()
{
    const double s = std::chrono::duration<double>(Clock::now() - start_).count();
    std::fprintf(file_, "%10.4f ", s);
}

void TelegramLog::bytes(const char* direction, const std::vector<std::uint8_t>& data, const std::string& note)
{
    if (!file_) return;
    stamp();
    std::fprintf(file_, "%s", direction);
    for (std::uint8_t b : data) std::fprintf(file_, " %02X", b);
    if (!note.empty()) std::fprintf(file_, "  %s", note.c_str());
    std::fputc('\n', file_);
    // Flushing each line keeps the log complete up to the last entry if the process is killed.
    std::fflush(file_);
}

void TelegramLog::event(const std::string& text)
{
    if (!file_) return;
    stamp();
    std::fprintf(file_, "-- %s\n", text.c_str());
    std::fflush(file_);
}

}  // namespace pl::emulator
