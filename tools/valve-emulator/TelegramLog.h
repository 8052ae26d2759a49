#pragma once
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace pl::emulator {

// Optional human-readable record of what crossed the line, one line per telegram or
// event, stamped with seconds since start. Disabled when no file was given.
class TelegramLog {
public:
    using Clock = std::chrono::steady_clock;

    TelegramLog() = default;
    ~TelegramLog();
    TelegramLog(const TelegramLog&) = delete;
    TelegramLog& operator=(const TelegramLog&) = delete;

    bool open(const std::string& path, Clock::time_point start);
    bool enabled() const { return file_ != nullptr; }

    void bytes(const char* direction, const std::vector<std::uint8_t>& data, const std::string& note);
    void event(const std::string& text);

private:
    void stamp();

    std::FILE* file_ = nullptr;
    Clock::time_point start_{};
};

}  // namespace pl::emulator
