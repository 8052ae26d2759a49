#pragma once

namespace pl::engine {

// The numbers that pace one recording, derived from the scope set-up.
class AcquisitionTiming {
public:
    static constexpr int kModeStep = 0;
    static constexpr int kModeRamp = 1;
    static constexpr int kModeRollTrigger = 2;
    // Samples a recording may hold; the sample store keeps a few spare slots behind.
    static constexpr int kMaxRecordLength = 5000;

    AcquisitionTiming(int mode, int acquisitionTime, int sampleRateIndex);

    // Sample period in milliseconds (the value sent with PRS) and in seconds.
    int periodMs() const { return periodMs_; }
    float period() const { return period_; }
    // Samples awaited per block: 0.2 s of samples, at least one.
    int blockSamples() const { return periodMs_ >= 200 ? 1 : 200 / periodMs_; }
    // Samples between two display updates: 0.5 s of samples, less 2 when above 2.
    int displayInterval() const;
    // Samples of a complete recording, never more than the store holds.
    int recordLength() const { return recordLength_; }
    // A trigger recording ends once the samples after the trigger exceed this.
    int postTriggerLimit() const { return postTriggerLimit_; }
    // Time the valve needs to produce n samples, in milliseconds.
    int blockDurationMs(int n) const { return n * periodMs_; }

private:
    int periodMs_;
    float period_;
    int recordLength_;
    int postTriggerLimit_;
};

}  // namespace pl::engine
