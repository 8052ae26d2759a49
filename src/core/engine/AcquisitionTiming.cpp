#include "engine/AcquisitionTiming.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace pl::engine {

namespace {
constexpr std::array<int, 6> kPeriodMs{4, 10, 20, 40, 100, 200};
constexpr std::array<float, 6> kPeriod{0.004f, 0.01f, 0.02f, 0.04f, 0.1f, 0.2f};
constexpr int kStepRampSamplesPerSecond = 250;
}  // namespace

AcquisitionTiming::AcquisitionTiming(int mode, int acquisitionTime, int sampleRateIndex)
{
    // A project file may carry any index; an unknown one counts as the fastest rate, as it
    // does for the scope view's time axis.
    const bool roll = mode == kModeRollTrigger;
    const bool known = sampleRateIndex >= 0 && sampleRateIndex < static_cast<int>(kPeriodMs.size());
    const auto index = static_cast<std::size_t>(roll && known ? sampleRateIndex : 0);
    periodMs_ = kPeriodMs[index];
    period_ = kPeriod[index];

    long length = roll ? std::lround(acquisitionTime / static_cast<double>(period_))
                       : static_cast<long>(acquisitionTime) * kStepRampSamplesPerSecond;
    recordLength_ = static_cast<int>(std::clamp(length, 0L, static_cast<long>(kMaxRecordLength)));

    // Deliberately with the single-precision period: its rounding decides the last sample.
    postTriggerLimit_ = static_cast<int>(acquisitionTime * 0.9 / static_cast<double>(period_)) - 1;
}

int AcquisitionTiming::displayInterval() const
{
    const int interval = 500 / periodMs_;
    return interval > 2 ? interval - 2 : interval;
}

}  // namespace pl::engine
