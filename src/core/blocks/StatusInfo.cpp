#include "StatusInfo.h"

namespace pl::blocks {

namespace {
constexpr auto Relaxed = std::memory_order_relaxed;

// value when the bit is set, the other one of 1/2 when it is clear
std::int32_t twoState(std::uint8_t byte, int bit, std::int32_t whenSet)
{
    const bool set = ((byte >> bit) & 1) != 0;
    return set ? whenSet : 3 - whenSet;
}
}  // namespace

void StatusInfo::clear()
{
    for (std::atomic<std::int32_t>* f :
         {&Overvoltage, &Undervoltage, &Overtemperature, &DigitalOut, &Jumper, &KeyLock, &ManualSetpoint,
          &Reserve, &RedLed, &GreenLed, &YellowLed}) {
        f->store(0, Relaxed);
    }
    StatusValid.store(0, Relaxed);
    for (std::uint8_t& b : Reserved02D) b = 0;
}

void StatusInfo::applyStatusByte(std::uint8_t status)
{
    Overvoltage.store(twoState(status, 7, 2), Relaxed);
    Undervoltage.store(twoState(status, 6, 2), Relaxed);
    Overtemperature.store(twoState(status, 5, 2), Relaxed);
    DigitalOut.store(twoState(status, 4, 1), Relaxed);
    Jumper.store(twoState(status, 3, 1), Relaxed);
    KeyLock.store(twoState(status, 2, 2), Relaxed);
    ManualSetpoint.store(twoState(status, 1, 2), Relaxed);
    Reserve.store(twoState(status, 0, 2), Relaxed);
}

void StatusInfo::applyLedByte(std::uint8_t leds)
{
    RedLed.store((leds >> 4) & 3, Relaxed);
    YellowLed.store((leds >> 2) & 3, Relaxed);
    GreenLed.store(leds & 3, Relaxed);
}

}  // namespace pl::blocks
