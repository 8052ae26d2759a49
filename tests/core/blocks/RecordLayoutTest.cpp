/*
 * Pins the byte layout of the block records: project info, operating values, scope setup,
 * calibration data, device info and the sample store. Each layout test writes known values at
 * literal offsets into a ByteImage, decodes it, checks the fields and encodes the record again to
 * compare all bytes. The plain records share decodeAndCheckRoundTrip(), while SampleStore goes
 * through its own decode and encode members. The last test checks that buffers which are too short
 * are refused.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ByteImage.h"
#include "blocks/CalibrationData.h"
#include "blocks/DeviceInfo.h"
#include "blocks/OperatingValues.h"
#include "blocks/ProjectInfo.h"
#include "blocks/SampleStore.h"
#include "blocks/ScopeSetup.h"

namespace pl::blocks {
namespace {

using testing::ByteImage;

// Decoding a hand-built image must land every value in its field, and encoding the record
// again must give back exactly the same bytes (reserved bytes included).
template <class Record>
Record decodeAndCheckRoundTrip(const ByteImage& img)
{
    // Uses EXPECT rather than ASSERT because gtest's fatal assertions return without a value and
    // so do not compile in a function that returns a Record.
    EXPECT_EQ(img.bytes.size(), Record::Size);
    Record r{};
    EXPECT_TRUE(decode(img.bytes, r));
    // The 0xEE fill exposes any byte that encode() leaves unwritten; a zeroed buffer would hide
    // such a gap wherever the image is zero too.
    std::vector<std::uint8_t> back(Record::Size, 0xEE);
    EXPECT_TRUE(encode(r, back));
    EXPECT_EQ(back, img.bytes);
    return r;
}

TEST(RecordLayout, ProjectInfo)
{
    ByteImage img(ProjectInfo::Size);
    // Each text starts at a fixed offset whatever its length, and the rest of its slot stays zero.
    // A wrong slot width would shift the fields after it.
    img.text(0, "Line 4");
    img.text(25, "LINE4.RGL");
    img.text(55, "/srv/jobs/LINE4.RGL");
    img.u32(316, 999999);
    img.text(320, "Works");
    img.text(350, "Street 1");
    img.text(380, "Town");
    img.text(410, "+00 1");
    img.text(440, "a@b.c");
    img.u8(315, 0x11);  // reserved bytes are kept as read
    // Byte 871 has no named field here; the byte comparison in the round trip is what checks it.
    img.u8(871, 0x22);
    const auto p = decodeAndCheckRoundTrip<ProjectInfo>(img);
    EXPECT_EQ(p.text(ProjectInfo::Text::ProjectName), "Line 4");
    EXPECT_EQ(p.text(ProjectInfo::Text::FileName), "LINE4.RGL");
    EXPECT_EQ(p.text(ProjectInfo::Text::FilePath), "/srv/jobs/LINE4.RGL");
    EXPECT_EQ(p.ProjectVersion, 999999u);
    EXPECT_EQ(p.text(ProjectInfo::Text::CompanyName), "Works");
    EXPECT_EQ(p.text(ProjectInfo::Text::CompanyAddress), "Street 1");
    EXPECT_EQ(p.text(ProjectInfo::Text::CompanyCity), "Town");
    EXPECT_EQ(p.text(ProjectInfo::Text::CompanyPhoneFax), "+00 1");
    EXPECT_EQ(p.text(ProjectInfo::Text::CompanyEmail), "a@b.c");
}

TEST(RecordLayout, OperatingValues)
{
    ByteImage img(OperatingValues::Size);
    img.f32(0, 33.5f);
    img.i32(4, 1);
    // Lies far behind the two named fields, so only the round trip notices if it is lost.
    img.u8(407, 0x5A);
    const auto o = decodeAndCheckRoundTrip<OperatingValues>(img);
    EXPECT_EQ(o.SerialSetpoint, 33.5f);
    EXPECT_EQ(o.SerialSetpointActive, 1);
}

TEST(RecordLayout, ScopeSetup)
{
    ByteImage img(ScopeSetup::Size);
    img.i32(0x00, 1);
    // Target and echo get different values throughout, such as 12 and 11, so that swapping the two
    // fields cannot pass unnoticed.
    img.i32(0x04, 12);
    img.i32(0x08, 11);
    // The flag takes one byte although the next field starts at 0x10; the bytes between are
    // padding that must survive, as the 0x77 at 0x0d checks.
    img.u8(0x0c, 1);
    img.f32(0x10, 12.5f);
    img.f32(0x14, 12.0f);
    img.u8(0x18, 1);
    img.f32(0x1c, 87.5f);
    img.f32(0x20, 87.0f);
    img.u8(0x24, 1);
    img.f32(0x28, 2.5f);
    img.i32(0x2c, 6);
    img.i32(0x30, 1);
    img.i32(0x34, -100);
    img.i32(0x38, 5);
    img.i32(0x3c, 1);
    img.i32(0x40, 1);
    img.i32(0x44, 3);
    img.i32(0x48, 2);
    img.i32(0x4c, 2);
    img.i32(0x50, 1);
    img.i32(0x54, 4);
    img.i32(0x58, 3);
    img.u8(0x5c, 1);
    img.i32(0x60, 3);
    img.i32(0x64, 7);
    img.i32(0x68, 6);
    img.i32(0x6c, 5);
    img.i32(0x70, 1);
    img.u8(0x0d, 0x77);  // reserved
    img.u8(511, 0x88);
    const auto s = decodeAndCheckRoundTrip<ScopeSetup>(img);
    EXPECT_EQ(s.AcquisitionMode, 1);
    EXPECT_EQ(s.AcquisitionTime, 12);
    EXPECT_EQ(s.AcquisitionTimeEcho, 11);
    EXPECT_EQ(s.AcquisitionTimeEchoValid, 1);
    EXPECT_EQ(s.SetpointBegin, 12.5f);
    EXPECT_EQ(s.SetpointBeginEcho, 12.0f);
    EXPECT_EQ(s.SetpointBeginEchoValid, 1);
    EXPECT_EQ(s.SetpointEnd, 87.5f);
    EXPECT_EQ(s.SetpointEndEcho, 87.0f);
    EXPECT_EQ(s.SetpointEndEchoValid, 1);
    EXPECT_EQ(s.RampTime, 2.5f);
    EXPECT_EQ(s.TriggerChannel, 6);
    EXPECT_EQ(s.TriggerSlope, 1);
    EXPECT_EQ(s.TriggerValue, -100);
    EXPECT_EQ(s.SampleRateIndex, 5);
    EXPECT_EQ(s.AnalogChannel1Signal, 1);
    EXPECT_EQ(s.AnalogChannel1Echo, 1);
    EXPECT_EQ(s.AnalogChannel2Signal, 3);
    EXPECT_EQ(s.AnalogChannel2Echo, 2);
    EXPECT_EQ(s.AnalogChannel3Signal, 2);
    EXPECT_EQ(s.AnalogChannel3Echo, 1);
    EXPECT_EQ(s.AnalogChannel4Signal, 4);
    EXPECT_EQ(s.AnalogChannel4Echo, 3);
    EXPECT_EQ(s.ChannelEchoValid, 1);
    EXPECT_EQ(s.BinaryChannel1Signal, 3);  // the record keeps what it is given
    EXPECT_EQ(s.BinaryChannel2Signal, 7);
    EXPECT_EQ(s.BinaryChannel3Signal, 6);
    EXPECT_EQ(s.BinaryChannel4Signal, 5);
    EXPECT_EQ(s.MasterSlave, 1);
}

TEST(RecordLayout, CalibrationData)
{
    ByteImage img(CalibrationData::Size);
    img.i32(0x0000, 2);
    img.i32(0x0004, 6);
    img.i32(0x0008, 3);
    img.i32(0x000c, 21);
    img.i32(0x0010, 40);
    img.i32(0x0014, 35);
    img.u8(0x0018, 1);
    img.i32(0x0024, 1234);
    img.u8(0x0028, 1);
    img.i32(0x002c, 4095);
    img.i32(0x0030, 2345);
    img.u8(0x0034, 1);
    img.i32(0x0038, 17);
    // A matrix row is 11 words wide, so this is word 63 * 11 + 4 = 697, at byte 0x003c + 2788 =
    // 0x0b20.
    img.i32(0x003c + (63 * 11 + 4) * 4, 200);  // MatrixTarget row 63 element 4
    // The target matrix takes 80 rows * 11 words * 4 bytes = 0x0dc0 bytes, which puts the start of
    // the echo matrix at 0x003c + 0x0dc0 = 0x0dfc.
    img.i32(0x0dfc + (20 * 11 + 9) * 4, 99);   // MatrixEcho row 20 element 9
    // Element 10 of an echo row holds no value: its first byte is the flag that echoRowValid()
    // reports.
    img.u8(0x0dfc + (20 * 11 + 10) * 4, 1);    // ... and its valid flag
    // This is also where the flag of echo row 79 would be: 0x0dfc + (79 * 11 + 10) * 4 = 0x1bb8.
    // The two meanings share one byte, so echoRowValid(79) must answer false even while it is 1.
    img.u8(0x1bb8, 1);                         // MatrixWriteEnable
    img.u8(0x1bbc, 1);
    img.i32(0x1bc0, 0x5A);
    img.i32(0x1bc4, 4000);
    img.u8(0x1bcc, 1);
    img.i32(0x1bd0, 3);
    img.i32(0x1bd4, 2);
    img.u8(0x1bd8, 1);
    img.f32(0x1bdc, 1.01f);
    img.u8(0x0019, 0x44);  // reserved
    img.u8(7531, 0x99);
    const auto c = decodeAndCheckRoundTrip<CalibrationData>(img);
    EXPECT_EQ(c.CalibrationMode, 2);
    EXPECT_EQ(c.SelectedMatrix, 6);
    EXPECT_EQ(c.SelectedTemperatureRange, 3);
    EXPECT_EQ(c.OutsideTemperatureEcho, 21);
    EXPECT_EQ(c.OutsideTemperatureTarget, 40);
    EXPECT_EQ(c.ValveTemperatureEcho, 35);
    EXPECT_EQ(c.TemperatureEchoValid, 1);
    EXPECT_EQ(c.OffsetDacEcho, 1234);
    EXPECT_EQ(c.OffsetDacEchoValid, 1);
    EXPECT_EQ(c.OffsetDacTarget, 4095);
    EXPECT_EQ(c.SpanDacEcho, 2345);
    EXPECT_EQ(c.SpanDacEchoValid, 1);
    EXPECT_EQ(c.SpanDacTarget, 17);
    // Row 63 fits 6 * 10 + 3, ten rows to a matrix. The result is optional, so it is asserted
    // before it is dereferenced below.
    const auto row = CalibrationData::row(c.SelectedMatrix, c.SelectedTemperatureRange);
    ASSERT_EQ(row, 63u);
    EXPECT_EQ(c.MatrixTarget[*row][4], 200);
    // Range 3 therefore begins at degree 10, and element 4 of its row belongs to degree 14.
    EXPECT_EQ(CalibrationData::rangeFirstDegree(3) + 4, 14);  // label of that value
    EXPECT_EQ(c.MatrixEcho[20][9], 99);
    EXPECT_TRUE(c.echoRowValid(20));
    EXPECT_FALSE(c.echoRowValid(21));
    EXPECT_TRUE(c.matrixWriteEnable());
    EXPECT_FALSE(c.echoRowValid(79));  // the write-enable byte is not the last row's flag
    EXPECT_EQ(c.CalibrationStateValid, 1);
    EXPECT_EQ(c.CalibrationState, 0x5A);
    EXPECT_EQ(c.DisplayFactor, 4000);
    EXPECT_EQ(c.DisplayFactorValid, 1);
    EXPECT_EQ(c.DecimalPoint, 3);
    EXPECT_EQ(c.DecimalPointEcho, 2);
    EXPECT_EQ(c.DecimalPointEchoValid, 1);
    EXPECT_EQ(c.FileFormatVersion, 1.01f);
}

TEST(RecordLayout, DeviceInfo)
{
    ByteImage img(DeviceInfo::Size);
    // Consecutive values let a field that is off by one word show its neighbour's number. The
    // loop's last word, i = 18, is at 0x48 and is replaced by the negative temperature on the next
    // line.
    for (std::size_t i = 0; i < 19; ++i) img.i32(i * 4, static_cast<std::int32_t>(100 + i));
    img.i32(0x48, -12);  // ValveTemperature may be negative
    img.u8(0x4c, 1);
    img.u8(479, 0x31);
    const auto d = decodeAndCheckRoundTrip<DeviceInfo>(img);
    EXPECT_EQ(d.FirmwareVersion, 100);
    EXPECT_EQ(d.PartNumberDigit1, 101);
    EXPECT_EQ(d.PartNumberDigit6, 106);
    EXPECT_EQ(d.PartNumberVariant, 107);
    EXPECT_EQ(d.SerialNumber, 108);
    EXPECT_EQ(d.ProductionYear, 109);
    EXPECT_EQ(d.ProductionWeek, 110);
    EXPECT_EQ(d.OperatingMinutes, 111);
    EXPECT_EQ(d.CalibrationCounter, 112);
    EXPECT_EQ(d.CalibrationYear, 113);
    EXPECT_EQ(d.CalibrationMonth, 114);
    EXPECT_EQ(d.CalibrationDay, 115);
    EXPECT_EQ(d.CalibrationStatus, 116);
    EXPECT_EQ(d.CalibrationTemperature, 117);
    EXPECT_EQ(d.ValveTemperature, -12);
    EXPECT_EQ(d.DeviceInfoValid, 1);
}

TEST(RecordLayout, SampleStore)
{
    ByteImage img(SampleStore::Size);
    // One channel is 5100 slots * 4 bytes = 20400 bytes. The four analog channels come first, so
    // the binary ones begin at 4 * 20400 = 81600 and the fourth binary channel at 81600 + 3 *
    // 20400 = 142800.
    img.f32(0 + 0 * 4, 100.0f);         // analog 1, sample 0
    img.f32(20400 + 7 * 4, -100.39f);   // analog 2, sample 7
    img.f32(61200 + 5099 * 4, 99.61f);  // analog 4, last slot
    img.i32(81600 + 3 * 4, 1);          // binary 1, sample 3
    img.i32(142800 + 5099 * 4, 1);      // binary 4, last slot
    // The store holds eight channels of 5100 values, about 160 KB, so it is kept off the stack.
    auto store = std::make_unique<SampleStore>();
    ASSERT_TRUE(store->decode(img.bytes));
    EXPECT_EQ(store->analog(0, 0), 100.0f);
    EXPECT_EQ(store->analog(1, 7), -100.39f);
    EXPECT_EQ(store->analog(3, 5099), 99.61f);
    EXPECT_EQ(store->binary(0, 3), 1);
    EXPECT_EQ(store->binary(3, 5099), 1);
    // Sample 3 is set in the first binary channel only; a wrong channel stride could make it
    // appear here.
    EXPECT_EQ(store->binary(2, 3), 0);
    std::vector<std::uint8_t> back(SampleStore::Size, 0xEE);
    ASSERT_TRUE(store->encode(back));
    EXPECT_EQ(back, img.bytes);
}

TEST(RecordLayout, ShortBuffersAreRefused)
{
    // 100 bytes is below every record size used here: the images above write to byte 407 or beyond
    // in each of them.
    std::vector<std::uint8_t> small(100);
    ProjectInfo p;
    ScopeSetup s;
    CalibrationData c;
    DeviceInfo d;
    OperatingValues o;
    auto store = std::make_unique<SampleStore>();
    EXPECT_FALSE(decode(small, p));
    EXPECT_FALSE(decode(small, s));
    EXPECT_FALSE(decode(small, c));
    EXPECT_FALSE(decode(small, d));
    EXPECT_FALSE(decode(small, o));
    EXPECT_FALSE(store->decode(small));
    EXPECT_FALSE(encode(c, small));
    EXPECT_FALSE(store->encode(small));
}

}  // namespace
}  // namespace pl::blocks
