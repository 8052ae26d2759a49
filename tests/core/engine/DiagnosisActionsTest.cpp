// Device info and status/LED reads against the scripted valve.
#include <gtest/gtest.h>

#include "EngineFixture.h"

namespace pl::engine::testing {
namespace {

// Requests the device info and the status reads and checks how the raw answers are split into
// fields, and what the records hold after a failed answer. Answers come from peer.values unless a
// script or responder replaces them, and the peer wraps those values in a start and a check byte.
// The validity flags tell a complete record from a partial one: they read 0 after a failure and 1
// once the whole read is through.
TEST_F(EngineTest, DeviceInfoReadDecodesAllFiveAnswers)
{
    // The first three bytes hold two part number digits each, 0x12 giving 1 and 2. Then come two
    // bytes of variant, three of serial number (0x003039 is 12345), the year and the week, high
    // byte first.
    peer.values[CmdDIR] = {0x12, 0x34, 0x56, 0x00, 0x01, 0x00, 0x30, 0x39, 0x15, 0x07};
    // Three bytes of operating minutes, high byte first, then the calibration counter, year,
    // month, day and status. The date bytes are stored as they come, so 0x24 stays 0x24.
    peer.values[CmdOCR] = {0x01, 0x02, 0x03, 7, 0x24, 0x12, 0x31, 9};
    peer.setRead(CmdVER, 5);
    peer.setRead(CmdVTR, 75);
    peer.setRead(CmdCTR, 23);
    ws.deviceInfo.Reserved04D[0] = 0xAA;  // cleared by the read
    request(ReqReadDeviceInfo);
    ASSERT_TRUE(runUntilIdle());

    const blocks::DeviceInfo& d = ws.deviceInfo;
    EXPECT_EQ(peer.codes(), (std::vector<std::uint8_t>{CmdDIR, CmdVER, CmdOCR, CmdVTR, CmdCTR}));
    // Ten data bytes plus start and check byte make 12; the eight of OCR make 10.
    EXPECT_EQ(peer.sent[0].expectedReplyLength, 12);
    EXPECT_EQ(peer.sent[2].expectedReplyLength, 10);
    EXPECT_EQ((std::vector<int>{d.PartNumberDigit1, d.PartNumberDigit2, d.PartNumberDigit3,
                                d.PartNumberDigit4, d.PartNumberDigit5, d.PartNumberDigit6}),
              (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(d.PartNumberVariant, 1);
    EXPECT_EQ(d.SerialNumber, 12345);
    EXPECT_EQ(d.ProductionYear, 0x15);
    EXPECT_EQ(d.ProductionWeek, 0x07);
    EXPECT_EQ(d.FirmwareVersion, 5);
    EXPECT_EQ(d.OperatingMinutes, 0x010203);
    EXPECT_EQ(d.CalibrationCounter, 7);
    EXPECT_EQ(d.CalibrationYear, 0x24);
    EXPECT_EQ(d.CalibrationMonth, 0x12);
    EXPECT_EQ(d.CalibrationDay, 0x31);
    EXPECT_EQ(d.CalibrationStatus, 9);
    // The raw value carries an offset of 50, so 75 means 25, while the calibration temperature is
    // stored unshifted.
    EXPECT_EQ(d.ValveTemperature, 25);
    EXPECT_EQ(d.CalibrationTemperature, 23);
    EXPECT_EQ(d.DeviceInfoValid, 1);
    EXPECT_EQ(d.Reserved04D[0], 0);
    EXPECT_EQ(listener.codes(), std::vector<int>{NotifyDeviceInfoRead});
}

TEST_F(EngineTest, ValveTemperatureBelowZero)
{
    // 10 - 50 = -40, so the field has to be signed.
    peer.setRead(CmdVTR, 10);
    request(ReqReadDeviceInfo);
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(ws.deviceInfo.ValveTemperature, -40);
}

TEST_F(EngineTest, InterruptedDeviceInfoReadKeepsOnlyWhatArrived)
{
    peer.values[CmdDIR] = {0x12, 0x34, 0x56, 0x00, 0x01, 0x00, 0x30, 0x39, 0x15, 0x07};
    peer.setRead(CmdVER, 5);
    peer.responder = [](const SentTelegram& t) -> std::optional<Answer> {
        // The full length is there, so the answer is judged at once: the data sum to 36, not 0. It
        // is the same on every try, so the retries run out.
        if (t.code() == CmdOCR) return Answer::of({2, 1, 2, 3, 4, 5, 6, 7, 8, 0});  // bad check byte
        return std::nullopt;
    };
    // Nothing from OCR gets stored in this test, so the counter can only reach 0 because the read
    // clears the old record.
    ws.deviceInfo.CalibrationCounter = 99;
    ws.deviceInfo.DeviceInfoValid = 1;
    request(ReqReadDeviceInfo);
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(listener.codes(), std::vector<int>{NotifyBadAnswer});
    EXPECT_EQ(ws.deviceInfo.DeviceInfoValid, 0);
    EXPECT_EQ(ws.deviceInfo.SerialNumber, 12345);
    EXPECT_EQ(ws.deviceInfo.FirmwareVersion, 5);
    EXPECT_EQ(ws.deviceInfo.CalibrationCounter, 0);
}

TEST_F(EngineTest, StatusAndLedRead)
{
    peer.setRead(CmdSTR, 0xA5);
    peer.setRead(CmdLER, 0x3C);
    request(ReqReadStatus);
    ASSERT_TRUE(runUntilIdle());
    const blocks::StatusInfo& s = ws.statusInfo;
    // 0xA5 has bits 0, 2, 5 and 7 set, but the fields hold 1 or 2 and not the raw bit.
    EXPECT_EQ((std::vector<int>{s.Overvoltage, s.Undervoltage, s.Overtemperature, s.DigitalOut, s.Jumper,
                                s.KeyLock, s.ManualSetpoint, s.Reserve}),
              (std::vector<int>{2, 1, 2, 2, 2, 2, 1, 2}));
    // In pairs of bits 0x3C is 00 11 11 00, and each LED value is one such pair.
    EXPECT_EQ(s.RedLed.load(), 3);
    EXPECT_EQ(s.YellowLed.load(), 3);
    EXPECT_EQ(s.GreenLed.load(), 0);
    EXPECT_EQ(s.StatusValid.load(), 1);
    EXPECT_EQ(listener.codes(), std::vector<int>{NotifyStatusRead});
}

TEST_F(EngineTest, FailedLedAnswerClearsStatusValid)
{
    ws.statusInfo.StatusValid.store(1);
    // A good status answer, then an LED answer whose check byte 4 does not match its value 5. With
    // the script used up, the retry gets good answers from the default valve.
    peer.script = {Answer::read(0), Answer::of({2, 5, 4})};
    request(ReqReadStatus);
    // Run up to the retry pause that follows the bad LED answer.
    for (int i = 0; i < 50 && dev.engine.ActionStep.load() != kRetryStep + 1; ++i) passOnce();
    EXPECT_EQ(ws.statusInfo.StatusValid.load(), 0);
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(ws.statusInfo.StatusValid.load(), 1);
}

}  // namespace
}  // namespace pl::engine::testing
