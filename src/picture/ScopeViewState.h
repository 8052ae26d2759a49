#pragma once
#include <array>
#include <cstdint>

namespace pl::ui {

// What the scope picture shows besides the samples: the time window, the percent range, the
// readout cursor with its values, the grid switch and the progress of a running recording.
// Times in seconds, ranges in percent. Plain data, so the screen, an export and the printer
// can each draw from their own copy.
struct ScopeViewState {
    static constexpr int kDefaultRangeMin = -11;
    static constexpr int kDefaultRangeMax = 100;

    float windowStart = 0.0f;
    float windowEnd = 8.0f;
    float fullTime = 8.0f;
    int rangeMin = kDefaultRangeMin;
    int rangeMax = kDefaultRangeMax;
    float readoutTime = 4.0f;
    float samplePeriod = 0.004f;
    std::array<float, 4> readoutAnalog{};
    std::array<std::int32_t, 4> readoutBinary{};
    bool showGrid = false;
    int progressX = 0;
    int lastProgressX = 0;
    // Height of every text field in logical units: 40 on small screens, else 30.
    int labelHeight = 30;
    // A recording cut off by a failed link holds only this many samples from its start; the
    // rest was never received and is not drawn. -1: the recording is whole.
    int receivedSamples = -1;
};

}  // namespace pl::ui
