/*
 * Checks the display strings made from a device information block: the part number, the operating
 * time, and the date, counter and temperature fields. Each test fills just the block fields it
 * needs and compares exact strings, so padding and number base are part of the contract.
 */
#include <gtest/gtest.h>

#include "values/DeviceInfoFormat.h"

namespace pl::values {
namespace {

// Fills the six digits with 4, 1, 2, 3, 4, 5, which appear as "4 12345" after a leading 6 that
// comes from no field set here.
blocks::DeviceInfo partNumber(std::int32_t variant)
{
    blocks::DeviceInfo d;
    d.PartNumberDigit1 = 4;
    d.PartNumberDigit2 = 1;
    d.PartNumberDigit3 = 2;
    d.PartNumberDigit4 = 3;
    d.PartNumberDigit5 = 4;
    d.PartNumberDigit6 = 5;
    d.PartNumberVariant = variant;
    return d;
}

TEST(DeviceInfoFormat, PartNumberShowsTheFullVariantOnlyWhenItsLastDigitsAreNotZero)
{
    // The top hex digit of the variant is joined to the number and the lower three follow after
    // dashes. 0xA12F gives A and 12F; 0x1B000 is first reduced to 0xB000 and gives B alone.
    const struct {
        std::int32_t variant;
        const char* shown;
    } cases[] = {
        {0xA000, "64 12345A"},
        {0xA12F, "64 12345A---12F"},
        {0x0000, "64 123450"},
        {0xA001, "64 12345A---001"},
        {0xF100, "64 12345F---100"},
        // Only 16 bits of the field are a variant.
        {0x1B000, "64 12345B"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DeviceInfoFormat::partNumberText(partNumber(c.variant)), c.shown) << std::hex << c.variant;
    }
    blocks::DeviceInfo digits = partNumber(0xA000);
    // Digits are shown in hexadecimal, so values above 9 become letters.
    digits.PartNumberDigit1 = 0xF;
    digits.PartNumberDigit6 = 0xC;
    EXPECT_EQ(DeviceInfoFormat::partNumberText(digits), "6F 1234CA");
}

TEST(DeviceInfoFormat, OperatingTimeSplitsIntoDaysHoursMinutes)
{
    // 1500 minutes are one day of 1440 plus 60, so one hour. 0xFFFFFF is 16777215, which is 11650
    // days and 1215 minutes, or 20 hours 15. Negative counts show as zero.
    const struct {
        std::int32_t minutes;
        const char* days;
        const char* hours;
        const char* rest;
    } cases[] = {
        {1500, "01", "01", "00"}, {0, "00", "00", "00"},
        {59, "00", "00", "59"},   {1439, "00", "23", "59"},
        {1440, "01", "00", "00"}, {0xFFFFFF, "11650", "20", "15"},  // the largest 24-bit count
        {-1, "00", "00", "00"},   {-3000, "00", "00", "00"},
    };
    for (const auto& c : cases) {
        blocks::DeviceInfo d;
        d.OperatingMinutes = c.minutes;
        const DeviceInfoFormat f = DeviceInfoFormat::of(d);
        EXPECT_EQ(f.operatingDays, c.days) << c.minutes;
        EXPECT_EQ(f.operatingHours, c.hours) << c.minutes;
        EXPECT_EQ(f.operatingMinutes, c.rest) << c.minutes;
    }
}

TEST(DeviceInfoFormat, DatesAreBcdAndNumbersDecimal)
{
    blocks::DeviceInfo d;
    d.FirmwareVersion = 7;
    d.SerialNumber = 12345;
    // A BCD byte reads correctly when printed in hex: 0x15 must show as 15, not as its decimal
    // value 21.
    d.ProductionYear = 0x15;
    d.ProductionWeek = 0x07;
    d.CalibrationYear = 0x24;
    d.CalibrationMonth = 0x05;
    d.CalibrationDay = 0x31;
    d.CalibrationCounter = 2;
    d.CalibrationStatus = 1;
    d.CalibrationTemperature = 23;
    // Unlike the operating time, a negative temperature keeps its sign.
    d.ValveTemperature = -40;
    const DeviceInfoFormat f = DeviceInfoFormat::of(d);
    EXPECT_EQ(f.firmwareVersion, "07");
    EXPECT_EQ(f.serialNumber, "12345");
    EXPECT_EQ(f.productionYear, "15");
    EXPECT_EQ(f.productionWeek, "07");
    EXPECT_EQ(f.calibrationYear, "24");
    EXPECT_EQ(f.calibrationMonth, "05");
    EXPECT_EQ(f.calibrationDay, "31");
    EXPECT_EQ(f.calibrationCounter, "2");
    EXPECT_EQ(f.calibrationStatus, "1");
    EXPECT_EQ(f.calibrationTemperature, "23");
    EXPECT_EQ(f.valveTemperature, "-40");
}

}  // namespace
}  // namespace pl::values
