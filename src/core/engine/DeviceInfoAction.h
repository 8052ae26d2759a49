#pragma once
#include <cstdint>
#include <span>

#include "blocks/DeviceInfo.h"
#include "engine/Action.h"

namespace pl::engine {

// Reads the device identity and counters into DeviceInfo: DIR, VER, OCR, VTR, CTR
// (steps 368..382, end at 383); notification 80.
class DeviceInfoAction final : public Action {
public:
    static constexpr int kFirstStep = 368;
    static constexpr int kLastStep = 388;

    // Fills `info`.
    explicit DeviceInfoAction(blocks::DeviceInfo& info) : info_(info) {}
    void run(ActionContext& ctx) override;

    // Stores the answer of command `code` (the whole reply, STX first) into info.
    static void store(std::uint8_t code, std::span<const std::uint8_t> reply, blocks::DeviceInfo& info);

private:
    blocks::DeviceInfo& info_;
};

}  // namespace pl::engine
