#pragma once
#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>

namespace pl::cli {

// One line on a terminal that is rewritten in place ("record: 1250 of 5100 samples, 12 s
// left"). Shown only when the stream is a terminal and the user did not ask for quiet, so
// logs and pipes never fill with carriage returns. May be updated from any thread.
class ProgressLine {
public:
    using Clock = std::chrono::steady_clock;

    // fd: where the line goes (standard error); shown only when enabled and fd is a terminal.
    ProgressLine(int fd, bool enabled);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    bool shown() const { return enabled_; }

    // done of expected items; expected 0 when the total is not known (no time left then).
    void update(std::size_t done, std::size_t expected);
    // Ends the line, so what follows starts on a line of its own.
    void finish();

    // The text of one update; secondsLeft below 0 when not known.
    static std::string text(std::size_t done, std::size_t expected, long secondsLeft);
    // Time left at the rate seen since the first report (done0 items at that moment), or -1.
    static long secondsLeft(std::size_t done0, std::size_t done, std::size_t expected,
                            Clock::duration elapsed);

private:
    void write(const std::string& s);

    int fd_;
    bool enabled_;
    std::mutex mutex_;
    bool started_ = false;
    bool open_ = false;  // a line was written and not ended yet
    Clock::time_point first_{};
    std::size_t firstDone_ = 0;
    std::size_t width_ = 0;  // of the last line, to blank what a shorter one leaves
};

}  // namespace pl::cli
