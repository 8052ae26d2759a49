/*
 * Turns a device-info record into the texts shown for it. of() fills the fields one by one with
 * printf-style formats, splits the minute count with operatingTime() first and leaves the part
 * number to partNumberText(). Odd values are not refused: they show wider or, for the operating
 * time, as zero.
 */
#include "values/DeviceInfoFormat.h"

#include <algorithm>
#include <cstdio>

#include "values/ValueRules.h"

namespace pl::values {

namespace {

constexpr std::int32_t kMinutesPerDay = 1440;
constexpr std::int32_t kMinutesPerHour = 60;

// The width is a minimum, so 1234 days reads "1234".
std::string twoDigits(std::int32_t value)
{
    return format("%02d", std::max<std::int32_t>(value, 0));
}

}  // namespace

std::string DeviceInfoFormat::partNumberText(const blocks::DeviceInfo& d)
{
    char variant[8] = {};
    // The mask keeps exactly four hex digits, so variant[0] to variant[3] are set even for a
    // negative number. 0xA000 takes the short form ending in "A"; 0xA12F ends in "A---12F".
    std::snprintf(variant, sizeof variant, "%04X", static_cast<unsigned>(d.PartNumberVariant) & 0xFFFFu);
    // Digits are 0..15 from the valve; a file may hold anything, which "%X" shows in full.
    char text[128] = {};
    // A negative digit prints as eight hex characters. Six of those and the fixed parts make 57
    // characters, which text can hold.
    const auto digit = [](std::int32_t v) { return static_cast<unsigned>(v); };
    if (variant[1] == '0' && variant[2] == '0' && variant[3] == '0') {
        std::snprintf(text, sizeof text, "6%X %X%X%X%X%X%c", digit(d.PartNumberDigit1),
                      digit(d.PartNumberDigit2), digit(d.PartNumberDigit3), digit(d.PartNumberDigit4),
                      digit(d.PartNumberDigit5), digit(d.PartNumberDigit6), variant[0]);
    } else {
        std::snprintf(text, sizeof text, "6%X %X%X%X%X%X%c---%c%c%c", digit(d.PartNumberDigit1),
                      digit(d.PartNumberDigit2), digit(d.PartNumberDigit3), digit(d.PartNumberDigit4),
                      digit(d.PartNumberDigit5), digit(d.PartNumberDigit6), variant[0], variant[1],
                      variant[2], variant[3]);
    }
    return text;
}

std::string DeviceInfoFormat::bcdText(std::int32_t value)
{
    // Each hex digit is one decimal digit, so no conversion is needed. A value above 0xFF shows
    // all its digits.
    return format("%02X", value);
}

DeviceInfoFormat::OperatingTime DeviceInfoFormat::operatingTime(std::int32_t totalMinutes)
{
    OperatingTime t;
    // 3135 minutes give 2 days, then 255 / 60 = 4 hours and 3135 % 60 = 15 minutes. Division and
    // remainder of a negative count are zero or negative, and max() turns them into 0.
    t.days = std::max<std::int32_t>(totalMinutes / kMinutesPerDay, 0);
    t.hours = std::max<std::int32_t>((totalMinutes % kMinutesPerDay) / kMinutesPerHour, 0);
    t.minutes = std::max<std::int32_t>(totalMinutes % kMinutesPerHour, 0);
    return t;
}

DeviceInfoFormat DeviceInfoFormat::of(const blocks::DeviceInfo& d)
{
    DeviceInfoFormat f;
    f.firmwareVersion = format("%02d", d.FirmwareVersion);
    f.partNumber = partNumberText(d);
    f.serialNumber = format("%d", d.SerialNumber);
    f.productionYear = bcdText(d.ProductionYear);
    f.productionWeek = bcdText(d.ProductionWeek);
    const OperatingTime t = operatingTime(d.OperatingMinutes);
    f.operatingDays = twoDigits(t.days);
    f.operatingHours = twoDigits(t.hours);
    f.operatingMinutes = twoDigits(t.minutes);
    f.calibrationCounter = format("%d", d.CalibrationCounter);
    f.calibrationYear = bcdText(d.CalibrationYear);
    f.calibrationMonth = bcdText(d.CalibrationMonth);
    f.calibrationDay = bcdText(d.CalibrationDay);
    f.calibrationStatus = format("%d", d.CalibrationStatus);
    f.calibrationTemperature = format("%d", d.CalibrationTemperature);
    f.valveTemperature = format("%d", d.ValveTemperature);
    return f;
}

}  // namespace pl::values
