// The engine against the real link loop and its device simulator (test mode), all driven
// pass by pass on one thread with a fake clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <source_location>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "Workspace.h"
#include "engine/ActionEngine.h"
#include "engine/PortEngineLink.h"
#include "link/ComPort.h"
#include "link/DeviceSimulator.h"
#include "link/LinkLoop.h"
#include "link/TraceLog.h"

namespace pl::engine::testing {
namespace {

// Runs the engine, link loop, port and device simulator together on one thread, where every round
// of runUntilIdle gives the engine, loop and port a pass and moves the clock by one millisecond. A
// request set in ActionRequest becomes telegrams in the shared link state, and the decoded answers
// land in the workspace records, which the tests check along with the notifications. The clock
// starts 4096 ms before the 32-bit wrap, so a longer run crosses it.
class ManualClock final : public link::Clock {
public:
    std::uint32_t nowMs() override { return now; }
    std::uint32_t now = 0xFFFFF000u;  // wraps during the test
};

class EngineSimulatorTest : public ::testing::Test {
protected:
    // Members are built in the order they are declared, not in the order of this list. Later ones
    // take earlier ones as arguments, so engine has to stay below everything it is given.
    EngineSimulatorTest()
        : port(dev.link, trace, ws.flags.testMode),
          simulator(dev.link),
          loop(dev.link, port, simulator, ws.flags.testMode, clock),
          engineLink(port, simulator, trace),
          engine(ws.records(), dev, listener, engineLink)
    {
        ws.flags.testMode.store(1);
    }

    bool runUntilIdle(int maxMs = 100000)
    {
        for (int i = 0; i < maxMs; ++i) {
            engine.pass();
            loop.pass();
            port.writeComPass();
            ++clock.now;
            // Both words must be 0, since a request may still be pending or a step under way. An
            // engine that never gets there ends in false after 100000 ms of fake time.
            if (dev.engine.ActionRequest.load() == 0 && dev.engine.ActionStep.load() == 0) return true;
        }
        return false;
    }

    Workspace ws;
    engine::Device dev{ws.flags.testMode};
    ManualClock clock;
    link::TraceLog trace;
    link::ComPort port;
    link::DeviceSimulator simulator;
    link::LinkLoop loop;
    PortEngineLink engineLink;
    RecordingListener listener;
    ActionEngine engine;
};

TEST_F(EngineSimulatorTest, BaudRateTestThenParameterRead)
{
    // No baud rate is set and no port opened here, so the engine has to find the rate itself
    // before it can read.
    dev.engine.ActionRequest.store(ReqReadParameters);
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(dev.link.BaudRateIndex.load(), 2);
    // No device info was requested; the version is filled in along the way.
    EXPECT_EQ(ws.deviceInfo.FirmwareVersion, 23);
    const blocks::ParameterSet& d = ws.deviceParameterSet;
    EXPECT_EQ(d.READ_VALID, 1);
    // These values all fit a raw answer of 64: 64 / 10, 64 - 50, 64 - 128 and 64 * 10.
    EXPECT_FLOAT_EQ(d.PROPORTIONAL_GAIN, 6.4f);
    EXPECT_EQ(d.SETPOINT_OFFSET, 14);
    EXPECT_EQ(d.AUTO_ZERO_VALUE, -64);
    EXPECT_EQ(d.PWM_FREQUENCY, 640);
    EXPECT_EQ(d.PARAMETER_SETTING, 0);  // CA 0x40: custom
    EXPECT_EQ(d.SETPOINT_SIGNAL, 0);    // 64 is no signal: kept
    EXPECT_EQ(dev.engine.TestFunctionModeEcho.load(), 1);
    EXPECT_EQ(listener.codes(), std::vector<int>{NotifyParametersRead});
}

TEST_F(EngineSimulatorTest, WriteCustomSendDeviceInfoAndStatus)
{
    // With a rate chosen and the port open beforehand, the requests can start without a baud rate
    // test.
    dev.link.BaudRateIndex.store(3);
    ASSERT_TRUE(port.initComPort());
    dev.engine.ActionRequest.store(ReqWriteParameters | ReqCustomSend | ReqReadDeviceInfo | ReqReadStatus);
    ASSERT_TRUE(runUntilIdle());
    // The order is the engine's own, not that of the request expression: the custom send goes
    // ahead of the parameter write.
    EXPECT_EQ(listener.codes(), (std::vector<int>{NotifyCustomFactorySent, NotifyParametersWritten,
                                                  NotifyDeviceInfoRead, NotifyStatusRead}));
    const blocks::DeviceInfo& i = ws.deviceInfo;
    // The simulated bytes count up from 0 to 9: 0, 1 and 2 split into digits, 3 and 4 form the
    // variant, 5 to 7 the serial number 329223, and 8 and 9 are year and week.
    EXPECT_EQ((std::vector<int>{i.PartNumberDigit1, i.PartNumberDigit2, i.PartNumberDigit3,
                                i.PartNumberDigit4, i.PartNumberDigit5, i.PartNumberDigit6}),
              (std::vector<int>{0, 0, 0, 1, 0, 2}));
    EXPECT_EQ(i.PartNumberVariant, 3 * 256 + 4);
    EXPECT_EQ(i.SerialNumber, 5 * 65536 + 6 * 256 + 7);
    EXPECT_EQ(i.ProductionYear, 8);
    EXPECT_EQ(i.ProductionWeek, 9);
    EXPECT_EQ(i.OperatingMinutes, 17 * 256 + 34);
    EXPECT_EQ(i.CalibrationStatus, 119);
    // Raw 27 less the offset of 50 is -23; the calibration temperature takes its 27 as it is.
    EXPECT_EQ(i.ValveTemperature, -23);
    EXPECT_EQ(i.CalibrationTemperature, 27);
    EXPECT_EQ(i.DeviceInfoValid, 1);
    EXPECT_EQ(ws.statusInfo.Overvoltage.load(), 1);
    EXPECT_EQ(ws.statusInfo.DigitalOut.load(), 2);
    EXPECT_EQ(ws.statusInfo.RedLed.load(), 3);
    EXPECT_EQ(ws.statusInfo.StatusValid.load(), 1);
}

}  // namespace
}  // namespace pl::engine::testing
