#pragma once
#include <atomic>
#include <cstdint>

#include "link/LinkState.h"

namespace pl::link {

// Stands in for the valve's controller under test mode ("-TESTSIO"): answers the telegram
// in the TransmitBuffer by appending the controller's answer to the receive ring.
// Answers follow the command code in byte 1; acknowledge and data answers depend on the
// request's start and check bytes; codes 254 and 255 produce ExpectedReplyLength bytes of
// simulated 6-byte sample frames.
class DeviceSimulator {
public:
    explicit DeviceSimulator(LinkState& state) : s_(state) {}

    // Answers the telegram in the TransmitBuffer (the link loop calls this when it hands a
    // telegram over in test mode). Bytes beyond the ring's free room are dropped.
    void answer();

    // Answers command code `code` as if it had been sent, with replyLength as the expected
    // reply length: the engine calls answerCode(254 or 255, n * 6) to put n simulated samples
    // into the ring when it starts a sample stream in test mode.
    void answerCode(int code, int replyLength);

    // Builds the answer to request[0..length) without touching the ring (for tests and the
    // entry points above). Returns the answer length written into out (at most outSize).
    int buildAnswer(const std::uint8_t* request, int length, int replyLength, std::uint8_t* out, int outSize);

    // The six bytes of the simulated sample frame for counter value i.
    static void sampleFrame(int i, std::uint8_t frame[6]);

    int sampleCounter() const { return sampleCounter_.load(); }

private:
    void append(const std::uint8_t* data, int n);

    LinkState& s_;
    // Advances with every simulated frame and restarts at 0 after 3000.
    std::atomic<int> sampleCounter_{0};
};

}  // namespace pl::link
