#include "engine/SampleDecoder.h"

namespace pl::engine {

namespace {
// The valve's scale factors, kept as doubles so the stored floats match the device's view.
constexpr double kUnipolarFactor = 100.0 / 255.0;
constexpr double kBipolarFactor = 200.0 / 255.0;
constexpr int kBipolarZero = 128;
}  // namespace

SampleValues sample_decoder::decode(const std::uint8_t* frame, const std::array<int, 4>& binarySignals)
{
    SampleValues s;
    s.analog[0] = static_cast<float>(frame[1] * kUnipolarFactor);
    s.analog[1] = static_cast<float>(frame[2] * kUnipolarFactor);
    s.analog[2] = static_cast<float>((frame[3] - kBipolarZero) * kBipolarFactor);
    s.analog[3] = static_cast<float>((frame[4] - kBipolarZero) * kBipolarFactor);
    const unsigned bits = frame[5];
    for (int j = 0; j < 4; ++j) {
        const int bit = binarySignals[static_cast<std::size_t>(j)];
        s.binary[static_cast<std::size_t>(j)] =
            (bit >= 0 && bit < 8) ? static_cast<std::int32_t>((bits >> bit) & 1u) : 0;
    }
    return s;
}

bool sample_decoder::triggerCrossed(const TriggerSettings& trigger, const SampleValues& previous,
                                    const SampleValues& current)
{
    const bool rising = trigger.slope == 0;
    const bool falling = trigger.slope == 1;
    if (trigger.channel >= 1 && trigger.channel <= 4) {
        const auto i = static_cast<std::size_t>(trigger.channel - 1);
        const float prev = previous.analog[i];
        const float cur = current.analog[i];
        const auto level = static_cast<float>(trigger.value);
        if (rising) return cur > prev && prev < level && level <= cur;
        if (falling) return cur < prev && prev > level && level >= cur;
        return false;
    }
    if (trigger.channel >= 5 && trigger.channel <= 8) {
        const auto i = static_cast<std::size_t>(trigger.channel - 5);
        const std::int32_t prev = previous.binary[i];
        const std::int32_t cur = current.binary[i];
        if (rising) return cur > prev;
        if (falling) return cur < prev;
    }
    return false;
}

std::vector<int> sample_decoder::blockFrames(std::span<const std::uint8_t> block)
{
    std::vector<int> frames;
    const auto size = static_cast<int>(block.size());
    const auto startAt = [&](int at) {
        return at < size && block[static_cast<std::size_t>(at)] == kStartByte;
    };
    int pos = 0;
    while (pos < size) {
        if (pos + kFrameSize > size) {
            frames.push_back(kSpoiledFrame);
            break;
        }
        if (startAt(pos)) {
            frames.push_back(pos);
            pos += kFrameSize;
            continue;
        }
        frames.push_back(kSpoiledFrame);
        // Most often only the start byte was altered and the next frame follows in step. Else
        // bytes were lost: the next frame starts at the nearest start byte before that which
        // the frame after it confirms; a data byte that happens to be 2 rarely is confirmed.
        int next = pos + kFrameSize;
        if (next < size && !startAt(next)) {
            for (int q = pos + kFrameSize - 1; q > pos; --q) {
                if (startAt(q) && startAt(q + kFrameSize)) {
                    next = q;
                    break;
                }
            }
        }
        if (next < pos + kFrameSize && frames.size() >= 2 && frames[frames.size() - 2] != kSpoiledFrame) {
            frames[frames.size() - 2] = kSpoiledFrame;
        }
        pos = next;
    }
    return frames;
}

}  // namespace pl::engine
