#pragma once
#include <cstdint>
#include <span>

#include "engine/Action.h"

namespace pl::blocks {
struct DeviceInfo;
}

namespace pl::engine {

// Reads the device identity and counters into DeviceInfo: DIR, VER, OCR, VTR, CTR
// (steps 368..382, end at 383); notification 80.
class DeviceInfoAction final : public Action {
public:
    static constexpr int kFirstStep = 368;
    static constexpr int kLastStep = 388;

    void run(ActionContext& ctx) override;

    // Stores the answer of command `code` (the whole reply, STX first) into info.
    static void store(std::uint8_t code, std::span<const std::uint8_t> reply, blocks::DeviceInfo& info);
};

}  // namespace pl::engine
