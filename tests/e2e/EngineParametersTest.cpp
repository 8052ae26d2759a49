// The engine on its real threads against valve-emulator on a pseudo-terminal: the baud-rate
// test, a parameter read, a write and a read back, a device-info read.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "Workspace.h"
#include "engine/EngineHost.h"
#include "engine/ParameterCodec.h"
#include "link/Clock.h"
#include "link/TraceLog.h"
#include "support/NotificationRecorder.h"
#include "support/ValveEmulatorProcess.h"

namespace pl::engine {
namespace {

using pl::test::valveEmulatorPath;
using pl::test::ValveEmulatorProcess;

using namespace std::chrono_literals;

// Drives a started engine host against an emulated valve and checks what each request leaves in
// the shared workspace and device state. A test first calls startWith with the emulator's options,
// then run, which posts request bits and waits for the notification that ends them. The engine
// fills the records in ws and the link and engine words in dev, and the test reads them once that
// notification has arrived. TearDown stops the host before the emulator goes away.
class EngineParametersTest : public ::testing::Test {
protected:
    void startWith(std::vector<std::string> emulatorArgs)
    {
        emulator_ = std::make_unique<ValveEmulatorProcess>(std::move(emulatorArgs));
        ASSERT_FALSE(emulator_->path().empty()) << "valve-emulator did not start: " << valveEmulatorPath();
        host_ = std::make_unique<EngineHost>(ws.records(), dev, listener, clock);
        host_->comPort().setDevicePath(0, emulator_->path());
        // Port index 0 selects the path just set for entry 0. Both are in place before start(), so
        // the engine's threads find the emulator's terminal from the outset.
        dev.link.ComPortIndex.store(0);
        host_->start();
    }
    void TearDown() override
    {
        // host_ is still null when startWith gave up because the emulator had no path.
        if (host_) {
            EXPECT_TRUE(host_->stop());
        }
        host_.reset();
        emulator_.reset();
    }
    // Takes one notification per request, so a surplus one would be returned by the next call.
    // Returns -1 when none arrives within the timeout.
    int run(std::uint32_t bits, std::chrono::milliseconds timeout = 20s)
    {
        host_->control().request(bits);
        return listener.next(timeout);
    }

    // ws comes before dev because dev's initializer takes a flag from it.
    Workspace ws;
    engine::Device dev{ws.flags.testMode};
    link::SteadyClock clock;
    test::NotificationRecorder listener;
    std::unique_ptr<ValveEmulatorProcess> emulator_;
    std::unique_ptr<EngineHost> host_;
};

TEST_F(EngineParametersTest, ReadWriteAndReadBack)
{
    startWith({"--baud", "19200"});
    ASSERT_EQ(run(ReqReadParameters), NotifyParametersRead);
    EXPECT_EQ(dev.link.BaudRateIndex.load(), 2);
    EXPECT_EQ(ws.deviceParameterSet.READ_VALID, 1);

    // New values for every parameter, all within their ranges; the custom set stays active.
    blocks::ParameterSet p = ws.deviceParameterSet;
    p.PARAMETER_SETTING = 0;
    p.PROPORTIONAL_GAIN = 2.3f;
    p.INTEGRATION_TIME = 0.55f;
    p.DERIVATION_TIME = 12;
    p.DEAD_BAND = 0.4f;
    p.FORWARD_OFFSET = 7;
    p.FORWARD_GAIN = 1.25f;
    p.INTEGRATION_LIMIT = 80;
    p.PWM_FREQUENCY = 1250;
    p.CONTROL_CYCLE_TIME = 9;
    p.CONTROLLER_STRUCTURE = 3;
    p.SETPOINT_RANGE_DETECTION = 2;
    p.SETPOINT_SIGNAL = 2;
    p.SETPOINT_DIRECTION = 1;
    p.SHUT_OFF = 1;
    p.SHUT_OFF_LEVEL = 2.5f;
    p.SETPOINT_OFFSET = -35;
    p.SETPOINT_SPAN = 120;
    p.SELECT_FUNCTION = 4;
    p.RAMP_RISE_TIME = 12.5f;
    p.RAMP_FALL_TIME = 3.3f;
    p.ERROR_SELECT = 6;
    p.ANALOG_IN_2_SIGNAL = 1;
    p.OVERTEMPERATURE_LIMIT = 95;
    p.DISPLAY_SELECT = 5;
    p.CURRENT_LIMIT_LEVEL = 1500;
    p.INPUT_PRESSURE_LIMIT = 40;
    p.DELAY_TIME = 6;
    p.COIL_ON_TIME = 2;
    p.LED_RED = 3;
    p.OUTPUT_DELAY = 1.5f;
    p.OUTPUT_MODE = 1;
    p.WINDOW_SIZE = 4.2f;
    p.LIMIT_SIZE = 50.5f;
    p.LIMIT_HYSTERESIS = 0.7f;
    // A write sends from parameterSet while a read fills deviceParameterSet, so p remains an
    // independent reference for the comparison below.
    ws.parameterSet = p;

    ASSERT_EQ(run(ReqWriteParameters), NotifyParametersWritten);
    ASSERT_EQ(run(ReqReadParameters), NotifyParametersRead);
    EXPECT_EQ(ws.deviceParameterSet.READ_VALID, 1);
    // What comes back encodes to the same byte as what was written, parameter by parameter.
    for (const ParameterRow& row : parameter_codec::rows()) {
        if (row.setCode == 0) continue;
        // Encoded bytes are compared because a float may come back rounded to the step its byte
        // can express.
        EXPECT_EQ(parameter_codec::sendByte(row, ws.deviceParameterSet, 0),
                  parameter_codec::sendByte(row, p, 0))
            << row.stem;
    }
    // The loop passes both sides through the same encoder; these literals also check the decoded
    // values, including a negative one.
    EXPECT_FLOAT_EQ(ws.deviceParameterSet.PROPORTIONAL_GAIN, 2.3f);
    EXPECT_EQ(ws.deviceParameterSet.SETPOINT_OFFSET, -35);
    EXPECT_EQ(ws.deviceParameterSet.PWM_FREQUENCY, 1250);
}

TEST_F(EngineParametersTest, DeviceInfoRead)
{
    startWith({"--baud", "19200", "--firmware", "17"});
    ASSERT_EQ(run(ReqReadDeviceInfo), NotifyDeviceInfoRead);
    EXPECT_EQ(ws.deviceInfo.DeviceInfoValid, 1);
    EXPECT_EQ(ws.deviceInfo.FirmwareVersion, 17);
    EXPECT_GE(ws.deviceInfo.ValveTemperature, -50);
}

TEST_F(EngineParametersTest, ValveAt57600IsFoundAfterOneReceiveTimeout)
{
    startWith({"--baud", "57600"});
    const auto t0 = std::chrono::steady_clock::now();
    // The 30 s wait outlasts two reply deadlines, so a second timeout would show up in the
    // measured time instead of as a missing notification.
    ASSERT_EQ(run(ReqReadStatus, 30s), NotifyStatusRead);
    const auto took = std::chrono::steady_clock::now() - t0;
    EXPECT_EQ(dev.link.BaudRateIndex.load(), 3);
    // One reply deadline (10 s) at 19,200, not two.
    EXPECT_GE(took, 10s);
    EXPECT_LT(took, 20s);
    EXPECT_EQ(ws.statusInfo.StatusValid.load(), 1);
}

TEST_F(EngineParametersTest, OldFirmwareEndsTheTestOnce)
{
    startWith({"--baud", "19200", "--firmware", "3"});
    ASSERT_EQ(run(ReqReadParameters), NotifyBaudRateError);
    EXPECT_EQ(listener.next(300ms), -1);  // no read followed
    EXPECT_EQ(listener.messages(), std::vector<EngineMessage>{EngineMessage::FirmwareTooOld});
    // The index stays 0 although the valve runs at 19,200, which gives index 2 when the test
    // succeeds.
    EXPECT_EQ(dev.link.BaudRateIndex.load(), 0);
    // The pending read request is cleared too, so nothing is left to start later.
    EXPECT_EQ(dev.engine.ActionRequest.load(), 0u);
}

}  // namespace
}  // namespace pl::engine
