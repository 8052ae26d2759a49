#pragma once
#include <cstdint>

namespace pl::engine {

// Sees every frame of a roll/trigger stream as it is taken, on the action thread. The sample
// store only holds the newest window, so a consumer that keeps every sample (a long-term log)
// needs each frame once, in order, and where a stream started again or a frame was spoiled.
// Set in EngineState::SampleTap before the acquisition is requested; the engine only calls it.
class SampleTap {
public:
    virtual ~SampleTap() = default;
    // The valve acknowledged the start of a stream; the frames that follow are its samples.
    virtual void streamStarted() = 0;
    // One 6-byte frame with its start byte; spoiled: its start byte was wrong, so it was not
    // stored and its place in the stream holds no sample.
    virtual void frame(const std::uint8_t* bytes, bool spoiled) = 0;
};

}  // namespace pl::engine
