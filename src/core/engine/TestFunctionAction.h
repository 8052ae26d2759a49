#pragma once
#include <cstdint>

#include "blocks/ParameterSet.h"
#include "engine/Action.h"

namespace pl::engine {

// Writes the valve's test function (CCS with the mode in bits 6-7, then RSS with the time;
// request 0x20000, steps 656..662, notification 129) or reads it back (CCR; request 0x40000,
// steps 672..675, notification 128).
class TestFunctionAction final : public Action {
public:
    enum class Direction { Write, Read };

    static constexpr int kWriteFirstStep = 656;
    static constexpr int kWriteLastStep = 662;
    static constexpr int kReadFirstStep = 672;
    static constexpr int kReadLastStep = 675;

    // A write sends the CC byte packed from `current`; a read stores the echo into `deviceSet`.
    TestFunctionAction(Direction direction, const blocks::ParameterSet& current,
                       blocks::ParameterSet& deviceSet)
        : direction_(direction), current_(current), deviceSet_(deviceSet)
    {
    }

    int firstStep() const { return direction_ == Direction::Write ? kWriteFirstStep : kReadFirstStep; }
    int lastStep() const { return direction_ == Direction::Write ? kWriteLastStep : kReadLastStep; }

    void run(ActionContext& ctx) override;

    // The CC byte of the test function: as the parameter write packs it, except that bit 5
    // is set when AUTO_ZERO_FEEDBACK is 0 (the valve reads the bit the other way round here).
    static std::uint8_t ccByte(const blocks::ParameterSet& ps, int testFunctionMode);

private:
    void runWrite(ActionContext& ctx);
    void runRead(ActionContext& ctx);

    Direction direction_;
    const blocks::ParameterSet& current_;
    blocks::ParameterSet& deviceSet_;
};

}  // namespace pl::engine
