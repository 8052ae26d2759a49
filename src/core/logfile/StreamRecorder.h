#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/SampleTap.h"
#include "logfile/LogFormat.h"

namespace pl::logfile {

class LogWriter;

// Takes the frames of a roll stream on the action thread into a fixed ring (no lock, no
// allocation, so memory stays flat however long the log runs) and hands them to a LogWriter
// on the consumer's thread. Each stream start is stamped with the wall clock; the samples
// that follow are placed at the period from there. A spoiled frame and frames the ring had
// no room for become gaps at their places; a new start after a break leaves a gap from the
// last sample to the start.
class StreamRecorder final : public engine::SampleTap {
public:
    using WallClock = std::function<std::int64_t()>;

    explicit StreamRecorder(std::size_t capacity = 1u << 16, WallClock clock = {});

    // Action thread.
    void streamStarted() override;
    void frame(const std::uint8_t* bytes, bool spoiled) override;

    // Consumer thread: moves everything that arrived into the writer. False once the writer
    // failed.
    bool drain(LogWriter& writer);
    // Why the stream will start again: the reason the gap up to the next start is given.
    void expectRestart(GapReason reason) { restartReason_ = reason; }

    std::uint64_t samples() const { return samples_; }
    std::uint64_t spoiled() const { return spoiled_; }
    std::uint64_t starts() const { return starts_; }
    bool streaming() const { return running_; }

private:
    enum Kind : std::uint8_t { Started, Sample, Spoiled, Lost };
    struct Event {
        std::int64_t value = 0;  // Started: wall time (us); Lost: frames
        Kind kind = Sample;
        std::uint8_t bytes[kFrameBytes] = {};
    };
    bool push(const Event& e);
    // Puts a waiting start and the count of frames that found no room into the ring first.
    bool pushPending();

    std::vector<Event> ring_;
    WallClock clock_;
    std::atomic<std::size_t> head_{0};  // next to write (producer)
    std::atomic<std::size_t> tail_{0};  // next to read (consumer)
    std::int64_t lost_ = 0;             // producer: frames with no room, not yet reported
    bool startPending_ = false;         // producer: a start that found no room yet
    std::int64_t startedAt_ = 0;

    // Consumer state.
    bool running_ = false;
    std::int64_t runStart_ = 0;
    std::int64_t index_ = 0;
    GapReason restartReason_ = GapReason::StreamLost;
    std::uint64_t samples_ = 0;
    std::uint64_t spoiled_ = 0;
    std::uint64_t starts_ = 0;
};

}  // namespace pl::logfile
