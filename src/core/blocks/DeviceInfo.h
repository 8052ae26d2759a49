#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

namespace pl::blocks {

// Identity and history of the connected valve as its controller reports them.
// 480 bytes, stored raw as a project block; the bytes after the fields are kept as read.
struct DeviceInfo {
    static constexpr std::size_t Size = 480;

    std::int32_t FirmwareVersion = 0;
    std::int32_t PartNumberDigit1 = 0;  // 0..15 each
    std::int32_t PartNumberDigit2 = 0;
    std::int32_t PartNumberDigit3 = 0;
    std::int32_t PartNumberDigit4 = 0;
    std::int32_t PartNumberDigit5 = 0;
    std::int32_t PartNumberDigit6 = 0;
    std::int32_t PartNumberVariant = 0;  // 16 bit
    std::int32_t SerialNumber = 0;       // 24 bit
    std::int32_t ProductionYear = 0;     // two BCD digits
    std::int32_t ProductionWeek = 0;     // two BCD digits
    std::int32_t OperatingMinutes = 0;   // 24 bit
    std::int32_t CalibrationCounter = 0;
    std::int32_t CalibrationYear = 0;   // BCD
    std::int32_t CalibrationMonth = 0;  // BCD
    std::int32_t CalibrationDay = 0;    // BCD
    std::int32_t CalibrationStatus = 0;
    std::int32_t CalibrationTemperature = 0;  // deg C
    std::int32_t ValveTemperature = 0;        // deg C
    std::uint8_t DeviceInfoValid = 0;         // 1 when the whole set was read
    std::uint8_t Reserved04D[403] = {};

    template <class Self, class Visitor>
    static void visit(Self& s, Visitor&& v)
    {
        v(s.FirmwareVersion);
        v(s.PartNumberDigit1);
        v(s.PartNumberDigit2);
        v(s.PartNumberDigit3);
        v(s.PartNumberDigit4);
        v(s.PartNumberDigit5);
        v(s.PartNumberDigit6);
        v(s.PartNumberVariant);
        v(s.SerialNumber);
        v(s.ProductionYear);
        v(s.ProductionWeek);
        v(s.OperatingMinutes);
        v(s.CalibrationCounter);
        v(s.CalibrationYear);
        v(s.CalibrationMonth);
        v(s.CalibrationDay);
        v(s.CalibrationStatus);
        v(s.CalibrationTemperature);
        v(s.ValveTemperature);
        v(s.DeviceInfoValid);
        v(s.Reserved04D);
    }
};

static_assert(sizeof(DeviceInfo) == DeviceInfo::Size);
static_assert(offsetof(DeviceInfo, PartNumberVariant) == 0x1c);
static_assert(offsetof(DeviceInfo, SerialNumber) == 0x20);
static_assert(offsetof(DeviceInfo, OperatingMinutes) == 0x2c);
static_assert(offsetof(DeviceInfo, CalibrationStatus) == 0x40);
static_assert(offsetof(DeviceInfo, ValveTemperature) == 0x48);
static_assert(offsetof(DeviceInfo, DeviceInfoValid) == 0x4c);

bool encode(const DeviceInfo& d, std::span<std::uint8_t> out);
bool decode(std::span<const std::uint8_t> in, DeviceInfo& d);

}  // namespace pl::blocks
