#pragma once
#include <cstdint>
#include <string>

#include "blocks/DeviceInfo.h"

namespace pl::values {

// A device-info record as the valve-info window and the command-line tool show it, field by
// field. The texts do not depend on DeviceInfoValid; the window puts its placeholder in their
// place while the record is not valid.
struct DeviceInfoFormat {
    std::string firmwareVersion;  // "%02d"
    std::string partNumber;       // "64 12345A", or "64 12345A---12F" with a full variant
    std::string serialNumber;     // "%d"
    std::string productionYear;   // BCD: "%02X"
    std::string productionWeek;
    std::string operatingDays;  // "%02d" each; a negative count shows as 00
    std::string operatingHours;
    std::string operatingMinutes;
    std::string calibrationCounter;  // "%d"
    std::string calibrationYear;     // BCD: "%02X"
    std::string calibrationMonth;
    std::string calibrationDay;
    std::string calibrationStatus;       // "%d"
    std::string calibrationTemperature;  // degrees Celsius, "%d"
    std::string valveTemperature;

    static DeviceInfoFormat of(const blocks::DeviceInfo& info);

    // The part-number digits and the variant's first hex digit; the other three variant digits
    // follow after "---" unless they are all 0.
    static std::string partNumberText(const blocks::DeviceInfo& info);
    // Two BCD digits shown as they are stored: 0x15 reads "15".
    static std::string bcdText(std::int32_t value);

    // Whole days, the hours and the minutes left over; each part below 0 counts as 0.
    struct OperatingTime {
        std::int32_t days = 0;
        std::int32_t hours = 0;
        std::int32_t minutes = 0;
    };
    static OperatingTime operatingTime(std::int32_t totalMinutes);
};

}  // namespace pl::values
