#include "Transmitter.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace pl::emulator {

Transmitter::Transmitter(int fd, bool pace) : fd_(fd), pace_(pace) {}

Transmitter::Clock::duration Transmitter::byteTime(int baud)
{
    const int rate = baud > 0 ? baud : 19200;
    return std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(10'000'000'000LL / rate));
}

Transmitter::Clock::time_point Transmitter::doneAt(const Pending& p, int baud) const
{
    return std::max(lineFreeAt_, p.queued) + byteTime(baud);
}

void Transmitter::enqueue(const std::vector<std::uint8_t>& bytes, Clock::time_point from)
{
    for (std::uint8_t b : bytes) {
        if (queue_.size() >= kQueueLimit) {
            ++lost_;
            continue;
        }
        queue_.push_back({b, from});
    }
}

void Transmitter::flush(Clock::time_point now, int baud)
{
    std::vector<std::uint8_t> chunk;
    Clock::time_point freeAt = lineFreeAt_;
    for (const Pending& p : queue_) {
        if (pace_) {
            const Clock::time_point done = std::max(freeAt, p.queued) + byteTime(baud);
            if (done > now) break;
            freeAt = done;
        } else if (p.queued > now) {
            break;  // held back; what follows waits behind it
        }
        chunk.push_back(p.byte);
    }
    blocked_ = false;
    if (chunk.empty()) return;
    const ssize_t n = ::write(fd_, chunk.data(), chunk.size());
    if (n < 0) {
        blocked_ = errno == EAGAIN || errno == EWOULDBLOCK;
        if (!blocked_) {
            // The terminal will not take these bytes; keeping them would only make the
            // loop retry at once, forever.
            lost_ += queue_.size();
            queue_.clear();
        }
        return;
    }
    if (static_cast<std::size_t>(n) < chunk.size()) blocked_ = true;
    if (pace_) {
        // The line time of the bytes taken is spent; bytes refused go out when the
        // terminal has room again, counted from then.
        if (static_cast<std::size_t>(n) == chunk.size()) {
            lineFreeAt_ = freeAt;
        } else {
            Clock::time_point t = lineFreeAt_;
            for (ssize_t i = 0; i < n; ++i)
                t = std::max(t, queue_[static_cast<std::size_t>(i)].queued) + byteTime(baud);
            lineFreeAt_ = t;
        }
    }
    queue_.erase(queue_.begin(), queue_.begin() + n);
}

std::optional<Transmitter::Clock::time_point> Transmitter::nextDue(int baud) const
{
    if (queue_.empty()) return std::nullopt;
    return pace_ ? doneAt(queue_.front(), baud) : queue_.front().queued;
}

void Transmitter::reset(int fd)
{
    fd_ = fd;
    lost_ += queue_.size();
    queue_.clear();
    blocked_ = false;
    lineFreeAt_ = {};
}

}  // namespace pl::emulator
