/*
 * Carries stream events from one producer thread to one consumer thread through a ring, and turns
 * them into timed samples and gaps. The producer adds events in streamStarted() and frame(); the
 * consumer takes them out in drain(). Only the head and tail indices are shared as atomics. No
 * frame carries a time: drain() counts frames in index_ and places each at runStart_ + index_ *
 * period, so lost and spoiled frames must be counted as well.
 */
#include "logfile/StreamRecorder.h"

#include <algorithm>

#include "logfile/LogTime.h"
#include "logfile/LogWriter.h"

namespace pl::logfile {

// One slot always stays empty to tell a full ring from an empty one, so a ring of one could hold
// nothing.
StreamRecorder::StreamRecorder(std::size_t capacity, WallClock clock)
    : ring_(std::max<std::size_t>(capacity, 2)), clock_(clock ? std::move(clock) : WallClock(wallClockUs))
{
}

bool StreamRecorder::push(const Event& e)
{
    const std::size_t head = head_.load(std::memory_order_relaxed);
    const std::size_t next = (head + 1) % ring_.size();
    // The acquire pairs with the release in drain(): a slot is reused only after the consumer has
    // finished with it.
    if (next == tail_.load(std::memory_order_acquire)) return false;
    ring_[head] = e;
    head_.store(next, std::memory_order_release);
    return true;
}

// The start goes first because the lost frames counted here came after it. Each item is cleared
// only once it is in the ring, so a failed attempt is repeated at the next frame.
bool StreamRecorder::pushPending()
{
    if (startPending_) {
        Event e;
        e.kind = Started;
        e.value = startedAt_;
        if (!push(e)) return false;
        startPending_ = false;
    }
    if (lost_ > 0) {
        Event l;
        l.kind = Lost;
        l.value = lost_;
        if (!push(l)) return false;
        lost_ = 0;
    }
    return true;
}

void StreamRecorder::streamStarted()
{
    // Frames of the old stream that found no room end with it: the gap up to this start
    // covers them.
    lost_ = 0;
    startPending_ = true;
    startedAt_ = clock_();
    pushPending();
}

void StreamRecorder::frame(const std::uint8_t* bytes, bool spoiled)
{
    Event e;
    e.kind = spoiled ? Spoiled : Sample;
    // The first byte is skipped, so `bytes` must hold kFrameBytes + 1 bytes.
    std::copy(bytes + 1, bytes + 1 + kFrameBytes, e.bytes);
    // While older news finds no room, the frame is not tried either, as it would overtake it.
    // After three such frames, the next one that fits is preceded by Lost with 3.
    if (!pushPending() || !push(e)) ++lost_;
}

bool StreamRecorder::drain(LogWriter& writer)
{
    const std::int64_t period = writer.header().periodUs;
    std::size_t tail = tail_.load(std::memory_order_relaxed);
    // Read once, so the call ends even while the producer keeps adding.
    const std::size_t head = head_.load(std::memory_order_acquire);
    while (tail != head && !writer.failed()) {
        const Event& e = ring_[tail];
        switch (e.kind) {
            case Started: {
                // An empty log gets no gap before its first start; writer.end() is still 0 then,
                // and the gap would reach back to 1970.
                const bool before = writer.sampleCount() + writer.gapCount() > 0;
                std::int64_t start = e.value;
                if (before) {
                    // The valve's clock and this one differ a little; time never goes back.
                    start = std::max(start, writer.end());
                    writer.gap(writer.end(), start, restartReason_);
                }
                restartReason_ = GapReason::StreamLost;
                runStart_ = start;
                index_ = 0;
                running_ = true;
                ++starts_;
                break;
            }
            case Sample:
                if (running_ && writer.sample(runStart_ + index_ * period, e.bytes)) ++samples_;
                // Counts even when the sample was not taken, or the later ones would slip to
                // earlier times.
                ++index_;
                break;
            case Spoiled:
                if (running_) {
                    const std::int64_t t = runStart_ + index_ * period;
                    writer.gap(t, t + period, GapReason::SpoiledSample);
                    ++spoiled_;
                }
                ++index_;
                break;
            case Lost:
                if (running_) {
                    // With index_ 10, a period of 500 and 3 lost frames, the gap runs from
                    // runStart_ + 5000 to + 6500, and the next frame has index 13.
                    const std::int64_t t = runStart_ + index_ * period;
                    writer.gap(t, t + e.value * period, GapReason::Overrun);
                }
                index_ += e.value;
                break;
        }
        tail = (tail + 1) % ring_.size();
    }
    // Published once for the whole batch, so the slots read above stay untouched until here.
    tail_.store(tail, std::memory_order_release);
    return !writer.failed();
}

}  // namespace pl::logfile
