#include <gtest/gtest.h>

#include <memory>

#include "blocks/CalibrationData.h"
#include "blocks/ProjectInfo.h"
#include "blocks/StatusInfo.h"

namespace pl::blocks {
namespace {

TEST(StatusInfo, StatusByteSetsTheEightConditions)
{
    auto s = std::make_unique<StatusInfo>();
    s->applyStatusByte(0xA5);
    EXPECT_EQ(s->Overvoltage, 2);      // yes
    EXPECT_EQ(s->Undervoltage, 1);     // no
    EXPECT_EQ(s->Overtemperature, 2);  // yes
    EXPECT_EQ(s->DigitalOut, 2);       // low
    EXPECT_EQ(s->Jumper, 2);           // off
    EXPECT_EQ(s->KeyLock, 2);          // enabled
    EXPECT_EQ(s->ManualSetpoint, 1);   // disabled
    EXPECT_EQ(s->Reserve, 2);          // enabled

    s->applyStatusByte(0x18);  // digital out and jumper read the other way round
    EXPECT_EQ(s->Overvoltage, 1);
    EXPECT_EQ(s->DigitalOut, 1);
    EXPECT_EQ(s->Jumper, 1);
    EXPECT_EQ(s->KeyLock, 1);
}

TEST(StatusInfo, LedByteAndClear)
{
    auto s = std::make_unique<StatusInfo>();
    s->applyLedByte(0x3C);
    EXPECT_EQ(s->RedLed, 3);  // blinking
    EXPECT_EQ(s->YellowLed, 3);
    EXPECT_EQ(s->GreenLed, 0);
    s->applyLedByte(0x21);
    EXPECT_EQ(s->RedLed, 2);
    EXPECT_EQ(s->YellowLed, 0);
    EXPECT_EQ(s->GreenLed, 1);

    s->StatusValid = 1;
    s->applyStatusByte(0xFF);
    s->clear();
    EXPECT_EQ(s->StatusValid, 0);
    EXPECT_EQ(s->Overvoltage, 0);
    EXPECT_EQ(s->RedLed, 0);
    EXPECT_EQ(s->GreenLed, 0);
}

TEST(CalibrationData, RowValidFlagsNeverTouchTheWriteEnable)
{
    CalibrationData c;
    c.clearEchoRowValid();
    for (std::size_t r = 0; r < CalibrationData::Rows; ++r) c.setEchoRowValid(r, true);
    EXPECT_FALSE(c.matrixWriteEnable());  // a full matrix read does not open calibration writing
    EXPECT_TRUE(c.echoRowValid(79));

    c.setMatrixWriteEnable(true);
    c.clearEchoRowValid();
    EXPECT_TRUE(c.matrixWriteEnable());  // nor does clearing the flags close it
    EXPECT_FALSE(c.echoRowValid(79));
    EXPECT_FALSE(c.echoRowValid(0));

    c.MatrixEcho[5][10] = 0x0100;  // only the low byte is the flag
    EXPECT_FALSE(c.echoRowValid(5));
    c.setEchoRowValid(5, true);
    EXPECT_EQ(c.MatrixEcho[5][10], 0x0101);
    EXPECT_FALSE(c.echoRowValid(80));
}

TEST(CalibrationData, MatrixRows)
{
    struct Case {
        std::int32_t matrix, range;
        std::optional<std::size_t> row;
    };
    const Case cases[] = {{0, 0, 0u},           {5, 0, 50u},           {6, 3, 63u},          {7, 9, 79u},
                          {8, 0, std::nullopt}, {-1, 0, std::nullopt}, {7, 10, std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(CalibrationData::row(c.matrix, c.range), c.row) << c.matrix << "/" << c.range;
    EXPECT_EQ(CalibrationData::rangeFirstDegree(0), -20);
    EXPECT_EQ(CalibrationData::rangeFirstDegree(9), 70);
}

TEST(ProjectInfo, TextsAreEightBitAndNeverCut)
{
    ProjectInfo p;
    ASSERT_TRUE(p.setText(ProjectInfo::Text::CompanyName, "Müller € Söhne"));
    EXPECT_EQ(p.CompanyName[1], 0xFC);  // ü in Windows-1252
    EXPECT_EQ(p.CompanyName[7], 0x80);  // €
    EXPECT_EQ(p.text(ProjectInfo::Text::CompanyName), "Müller € Söhne");

    // 24 characters fit the project name (25 bytes with the terminator), 25 do not.
    EXPECT_TRUE(p.setText(ProjectInfo::Text::ProjectName, std::string(24, 'x')));
    EXPECT_FALSE(p.setText(ProjectInfo::Text::ProjectName, std::string(25, 'y')));
    EXPECT_EQ(p.text(ProjectInfo::Text::ProjectName), std::string(24, 'x'));
    EXPECT_EQ(ProjectInfo::maxChars(ProjectInfo::Text::FilePath), 259u);
    EXPECT_EQ(ProjectInfo::maxChars(ProjectInfo::Text::FileName), 29u);

    // A stored text without terminator ends at its field.
    for (auto& b : p.FileName) b = 'a';
    EXPECT_EQ(p.text(ProjectInfo::Text::FileName), std::string(30, 'a'));
}

}  // namespace
}  // namespace pl::blocks
