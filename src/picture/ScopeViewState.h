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

    float WindowStart = 0.0f;
    float WindowEnd = 8.0f;
    float FullTime = 8.0f;
    int RangeMin = kDefaultRangeMin;
    int RangeMax = kDefaultRangeMax;
    float ReadoutTime = 4.0f;
    float SamplePeriod = 0.004f;
    std::array<float, 4> ReadoutAnalog{};
    std::array<std::int32_t, 4> ReadoutBinary{};
    bool ShowGrid = false;
    int ProgressX = 0;
    int LastProgressX = 0;
    // Height of every text field in logical units: 40 on small screens, else 30.
    int LabelHeight = 30;
    // A recording cut off by a failed link holds only this many samples from its start; the
    // rest was never received and is not drawn. -1: the recording is whole.
    int ReceivedSamples = -1;
};

}  // namespace pl::ui
