#include "ScopeSignalNames.h"

#include "text/TextIds.h"

namespace pl::blocks {

namespace {

// Setpoint, Analog Input 2
constexpr std::array<int, 2> Analog1Master{154, 155};
// Internal Sensor, Analog Input 2, PWM Out, PWM Out2
constexpr std::array<int, 4> Analog2{156, 155, 158, 159};
// Control Deviation, PID-Out, Control Out, none
constexpr std::array<int, 4> Analog3Master{157, 165, 160, text::id::SignalNone};
// P-Value, I-Value, D-Value, Forward Control, none
constexpr std::array<int, 5> Analog4Master{161, 162, 163, 164, text::id::SignalNone};
// Digital Output, Shut Off, Autosafe, Limit Switch, Digital Input, Range, Error, Inlet Pressure
constexpr std::array<int, 8> Binary{146, 147, 148, 149, 150, 151, 152, 153};

// The slave forms; the I-Value keeps its plain text.
constexpr std::array<int, 2> Analog1Slave{338, 155};
constexpr std::array<int, 4> Analog3Slave{339, 340, 341, text::id::SignalNone};
constexpr std::array<int, 5> Analog4Slave{342, 162, 344, 345, text::id::SignalNone};

}  // namespace

ScopeSignalNames::ScopeSignalNames()
    : analog1_(Analog1Master),
      analog2_(Analog2),
      analog3_(Analog3Master),
      analog4_(Analog4Master),
      binary_(Binary)
{
}

void ScopeSignalNames::select(std::int32_t masterSlave)
{
    if (masterSlave == 0) {
        analog1_ = Analog1Master;
        analog3_ = Analog3Master;
        analog4_ = Analog4Master;
    } else if (masterSlave == 1) {
        analog1_ = Analog1Slave;
        analog3_ = Analog3Slave;
        analog4_ = Analog4Slave;
    }
}

std::span<const int> ScopeSignalNames::textNumbers(List list) const
{
    switch (list) {
        case List::AnalogChannel1:
            return analog1_;
        case List::AnalogChannel2:
            return analog2_;
        case List::AnalogChannel3:
            return analog3_;
        case List::AnalogChannel4:
            return analog4_;
        case List::Binary:
            return binary_;
    }
    return {};
}

std::optional<int> ScopeSignalNames::textNumber(List list, std::int32_t position) const
{
    const std::span<const int> numbers = textNumbers(list);
    if (position < 0 || static_cast<std::size_t>(position) >= numbers.size()) return std::nullopt;
    return numbers[static_cast<std::size_t>(position)];
}

bool ScopeSignalNames::isNone(List list, std::int32_t position) const
{
    return textNumber(list, position) == static_cast<int>(text::id::SignalNone);
}

}  // namespace pl::blocks
