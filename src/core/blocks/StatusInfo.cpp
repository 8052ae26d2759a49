/*
 * Turns the valve's status and LED answer bytes into separate display states. Relaxed stores keep
 * each field whole, but a reader may catch a mix of old and new fields during an update.
 */
#include "StatusInfo.h"

namespace pl::blocks {

namespace {

// value when the bit is set, the other one of 1/2 when it is clear
std::int32_t twoState(std::uint8_t byte, int bit, std::int32_t whenSet)
{
    const bool set = ((byte >> bit) & 1) != 0;
    // The two states add up to 3: with whenSet 2 a clear bit gives 1, with whenSet 1 it gives 2.
    // The result is never 0, which stays reserved for unknown.
    return set ? whenSet : 3 - whenSet;
}
}  // namespace

void StatusInfo::clear()
{
    for (std::atomic<std::int32_t>* f :
         {&Overvoltage, &Undervoltage, &Overtemperature, &DigitalOut, &Jumper, &KeyLock, &ManualSetpoint,
          &Reserve, &RedLed, &GreenLed, &YellowLed}) {
        f->store(0, std::memory_order_relaxed);
    }
    // Neither apply method sets this flag again; that is left to the caller.
    StatusValid.store(0, std::memory_order_relaxed);
    for (std::uint8_t& b : Reserved02D) b = 0;
}

void StatusInfo::applyStatusByte(std::uint8_t status)
{
    Overvoltage.store(twoState(status, 7, 2), std::memory_order_relaxed);
    Undervoltage.store(twoState(status, 6, 2), std::memory_order_relaxed);
    Overtemperature.store(twoState(status, 5, 2), std::memory_order_relaxed);
    DigitalOut.store(twoState(status, 4, 1), std::memory_order_relaxed);
    Jumper.store(twoState(status, 3, 1), std::memory_order_relaxed);
    KeyLock.store(twoState(status, 2, 2), std::memory_order_relaxed);
    ManualSetpoint.store(twoState(status, 1, 2), std::memory_order_relaxed);
    Reserve.store(twoState(status, 0, 2), std::memory_order_relaxed);
}

void StatusInfo::applyLedByte(std::uint8_t leds)
{
    // Example: 0x36 gives red 3, yellow 1, green 2; bits 7 and 6 are ignored.
    RedLed.store((leds >> 4) & 3, std::memory_order_relaxed);
    YellowLed.store((leds >> 2) & 3, std::memory_order_relaxed);
    GreenLed.store(leds & 3, std::memory_order_relaxed);
}

}  // namespace pl::blocks
