/*
 * Draws one progress line on a terminal and rewrites it in place. Each update builds the text from
 * the counts and the estimated time left, then sends it straight to the descriptor; finishing,
 * also done on destruction, ends the line. Both take the same mutex, which guards the start point,
 * the last width and the open flag.
 */
#include "ProgressLine.h"

#include <unistd.h>

#include <cmath>

namespace pl::cli {

ProgressLine::ProgressLine(int fd, bool enabled) : fd_(fd), enabled_(enabled && ::isatty(fd) == 1) {}

ProgressLine::~ProgressLine()
{
    finish();
}

std::string ProgressLine::text(std::size_t done, std::size_t expected, long secondsLeft)
{
    std::string out = "record: " + std::to_string(done);
    if (expected == 0) return out + " samples";
    out += " of " + std::to_string(expected) + " samples";
    if (secondsLeft < 0) return out;
    if (secondsLeft >= 60) {
        return out + ", " + std::to_string(secondsLeft / 60) + " min " + std::to_string(secondsLeft % 60) +
               " s left";
    }
    return out + ", " + std::to_string(secondsLeft) + " s left";
}

// Extrapolates the average rate since the first report: from 100 to 600 of 1100 items in 10 s is
// 50 per second, so the remaining 500 give 10 s.
long ProgressLine::secondsLeft(std::size_t done0, std::size_t done, std::size_t expected,
                               Clock::duration elapsed)
{
    const double seconds = std::chrono::duration<double>(elapsed).count();
    if (expected == 0 || done <= done0 || done >= expected || seconds <= 0.0) return -1;
    const double rate = static_cast<double>(done - done0) / seconds;
    return std::lround(static_cast<double>(expected - done) / rate);
}

void ProgressLine::write(const std::string& s)
{
    std::size_t done = 0;
    while (done < s.size()) {
        const ssize_t n = ::write(fd_, s.data() + done, s.size() - done);
        // An error drops the rest of the text; progress output must not stop the work it
        // describes.
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

void ProgressLine::update(std::size_t done, std::size_t expected)
{
    if (!enabled_) return;
    std::lock_guard lock(mutex_);
    const Clock::time_point now = Clock::now();
    if (!started_) {
        // The rate counts from the first report on: the time before it went into the set-up.
        started_ = true;
        first_ = now;
        firstDone_ = done;
    }
    const std::string line = text(done, expected, secondsLeft(firstDone_, done, expected, now - first_));
    std::string out = "\r" + line;
    // A 36-character line after one of 40 gets four blanks.
    if (line.size() < width_) out += std::string(width_ - line.size(), ' ');
    width_ = line.size();
    write(out);
    open_ = true;
}

void ProgressLine::finish()
{
    if (!enabled_) return;
    std::lock_guard lock(mutex_);
    // Only an open line gets its newline, so a second call, such as the destructor's, prints
    // nothing.
    if (open_) write("\n");
    open_ = false;
}

}  // namespace pl::cli
