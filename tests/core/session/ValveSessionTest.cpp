// The one way both front ends ask the valve for work: a write is checked before its first
// byte, the valve is backed up before it is changed, and the link follows the one owner of
// the port selection.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>

#include "engine/EngineHost.h"
#include "session/ProjectSession.h"
#include "session/ValveSession.h"
#include "support/NotificationRecorder.h"
#include "support/ValveEmulatorProcess.h"

namespace pl::session {
namespace {

// A history that keeps what it is handed, and refuses backups when told to.
class RecorderSpy final : public ValveRecorder {
public:
    // While this holds a text, both backup calls return it. Each call is logged first, so a
    // refused backup still shows up in calls.
    std::optional<std::string> refusal;
    std::vector<std::string> calls;
    blocks::ParameterSet heldParameters;
    blocks::ParameterSet writtenParameters;
    bool lastOk = false;

    std::optional<std::string> backUpParameters(const blocks::DeviceInfo& valve,
                                                const blocks::ParameterSet& held,
                                                const blocks::ParameterSet& toWrite) override
    {
        // A backup handed over while DeviceInfoValid is 0 gets a different text, so it fails the
        // tests' exact comparison of calls.
        calls.push_back(valve.DeviceInfoValid != 0 ? "backup parameters" : "backup parameters, no valve");
        // Both sets are copied here because the tests compare them only after the write has ended.
        heldParameters = held;
        writtenParameters = toWrite;
        return refusal;
    }
    std::optional<std::string> backUpCalibration(const blocks::DeviceInfo& valve,
                                                 const blocks::CalibrationData&,
                                                 const blocks::CalibrationData&) override
    {
        calls.push_back(valve.DeviceInfoValid != 0 ? "backup calibration" : "backup calibration, no valve");
        return refusal;
    }
    void writeWithoutBackup(const blocks::DeviceInfo&, WriteKind) override { calls.push_back("no backup"); }
    void writeEnded(const blocks::DeviceInfo&, WriteKind, bool ok, bool) override
    {
        lastOk = ok;
        calls.push_back(ok ? "written" : "write failed");
    }
    void parametersRead(const blocks::DeviceInfo&, const blocks::ParameterSet&) override
    {
        calls.push_back("read parameters");
    }
    void calibrationRead(const blocks::DeviceInfo&, const blocks::CalibrationData&) override
    {
        calls.push_back("read calibration");
    }
    void stepRecorded(const blocks::DeviceInfo&, const analysis::StepFigures&) override {}
};

// Far beyond a read's second or two on a pseudo-terminal: only a hang reaches it.
constexpr std::chrono::seconds kHang{60};

// Runs a real engine against the emulator. Host, recorder and session share ws and dev: the
// engine's notifications land in recorder, and driveUntil passes them to the session on the test's
// own thread. Without that pumping, a requested write would not get past its backup.
class ValveSessionOnTheEmulator : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip here leaves before host.start(), and the destructor still runs, so host.stop()
        // also has to cope with a host that was never started.
        if (emulator.path().empty()) GTEST_SKIP() << "valve-emulator not available";
        // All eight slots lead to the emulator, so the tests do not depend on which one is
        // selected.
        for (int slot = 0; slot < 8; ++slot) dev.port.setDevicePath(slot, emulator.path());
        host.start();
    }
    // Stopped in the destructor body, before the members the engine works on are destroyed.
    ~ValveSessionOnTheEmulator() override { host.stop(); }

    // Hands every notification to the session, as both front ends do, until `done` comes or
    // the session refuses; the last answer of the session.
    Observed driveUntil(int done)
    {
        for (;;) {
            const int code = recorder.next(kHang);
            // A negative code means nothing came within kHang. It is turned into a refusal so that
            // callers expecting a Route fail instead of waiting on.
            if (code < 0) return Observed{Observed::Kind::Refused, "no notification"};
            const Observed seen = session.observe(code);
            if (seen.kind == Observed::Kind::Refused) return seen;
            // Routed codes other than done are passed over. A communication failure also ends the
            // loop, and also as a Route, so callers check the recorder's calls or the valve's
            // value as well as the kind.
            if (seen.kind == Observed::Kind::Route && (code == done || engine::isCommunicationFailure(code)))
                return seen;
        }
    }
    // Reads the valve afresh, so after a write the result is what the valve holds and not what the
    // workspace meant to send.
    float valveWindowSize()
    {
        session.request(engine::ReqReadParameters);
        EXPECT_EQ(driveUntil(engine::NotifyParametersRead).kind, Observed::Kind::Route);
        return ws.deviceParameterSet.WINDOW_SIZE;
    }
    // A window size inside its range that the valve does not hold yet.
    float anotherWindowSize(float held)
    {
        // The value found stays in ws.parameterSet, and that is what the next write sends. The
        // rest of the set must be filled beforehand, because the range check is given the whole
        // set. If the valve holds 2.0, the loop passes over it and tries 3.0.
        for (float v : {2.0f, 3.0f, 4.0f}) {
            ws.parameterSet.WINDOW_SIZE = v;
            if (v != held && !values::firstOutOfRange(ws.parameterSet)) return v;
        }
        // FAIL() returns without a value and cannot be used in a function returning float, so the
        // failure is added and the held size returned.
        ADD_FAILURE() << "no other window size in range";
        return held;
    }

    // A valve that keeps what is written to it, on a pseudo-terminal.
    test::ValveEmulatorProcess emulator{std::vector<std::string>{}};
    // Members are built in this order and each takes references to earlier ones: dev to the flags
    // in ws, recorder to a flag in dev, host and session to both ws and dev. Keep the order when
    // adding a member.
    Workspace ws;
    engine::Device dev{ws.flags.testMode};
    test::NotificationRecorder recorder{&dev.engine.DisplayPending};
    engine::EngineHost host{ws.records(), dev, recorder};
    ValveSession session{ws.records(), dev, ws.flags};
    RecorderSpy history;
};

TEST(ValveSession, AWriteHoldingAValueOutOfRangeSendsNothing)
{
    Workspace ws;
    engine::Device dev{ws.flags.testMode};
    // No engine host runs here, so an accepted request stays pending and can be inspected. No
    // recorder is set either, so the write is requested at once, with no backup reads before it.
    ValveSession session(ws.records(), dev, ws.flags);
    ws.parameterSet = blocks::builtInDefaults();
    ws.parameterSet.WINDOW_SIZE = std::numeric_limits<float>::infinity();
    const auto refused = session.writeParameters(engine::ReqReadParameters);
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->field, "WINDOW_SIZE");
    EXPECT_TRUE(session.idle());

    ws.parameterSet.WINDOW_SIZE = 3.0f;
    EXPECT_FALSE(session.writeParameters(engine::ReqReadParameters).has_value());
    // The argument is added to the write's own request bit, so one call asks for the write and the
    // read after it.
    EXPECT_EQ(session.requests(), engine::ReqWriteParameters | engine::ReqReadParameters);
}

TEST_F(ValveSessionOnTheEmulator, TheValveIsBackedUpBeforeAWriteAndTheBackupIsNotShownAsARead)
{
    const float held = valveWindowSize();
    ws.parameterSet = blocks::builtInDefaults();
    const float wanted = anotherWindowSize(held);
    // Attached after the first read, so that read is not recorded.
    session.setRecorder(&history);
    history.calls.clear();

    ASSERT_FALSE(session.writeParameters().has_value());
    EXPECT_TRUE(session.backingUp());
    // The front end hears of the write only: the reads before it are the session's own.
    EXPECT_EQ(driveUntil(engine::NotifyParametersWritten).kind, Observed::Kind::Route);
    // The exact list also shows that the session's backup read does not reach parametersRead.
    EXPECT_EQ(history.calls, (std::vector<std::string>{"backup parameters", "written"}));
    EXPECT_EQ(history.heldParameters.WINDOW_SIZE, held);
    EXPECT_EQ(history.writtenParameters.WINDOW_SIZE, wanted);
    EXPECT_EQ(valveWindowSize(), wanted);
}

TEST_F(ValveSessionOnTheEmulator, ABackupThatCannotBeStoredRefusesTheWriteBeforeItsFirstByte)
{
    const float held = valveWindowSize();
    ws.parameterSet = blocks::builtInDefaults();
    anotherWindowSize(held);
    session.setRecorder(&history);
    history.refusal = "cannot write the valve history /tmp/h.sqlite: disk I/O error";
    history.calls.clear();

    // The call itself succeeds: the backup can be refused only once the valve's values have been
    // read, so the refusal comes out of observe() later.
    ASSERT_FALSE(session.writeParameters().has_value());
    const Observed seen = driveUntil(engine::NotifyParametersWritten);
    EXPECT_EQ(seen.kind, Observed::Kind::Refused);
    EXPECT_EQ(seen.text, *history.refusal);
    EXPECT_FALSE(session.backingUp());
    // No "write failed" follows, since writeEnded belongs to a write that was begun.
    EXPECT_EQ(history.calls, (std::vector<std::string>{"backup parameters"}));
    // The workspace asked for a different size, so finding the old one shows that nothing was
    // written. It also shows that the session takes requests again after a refusal.
    EXPECT_EQ(valveWindowSize(), held);
}

TEST_F(ValveSessionOnTheEmulator, AWriteWithoutBackupIsWrittenAndRecordedAsSuch)
{
    const float held = valveWindowSize();
    ws.parameterSet = blocks::builtInDefaults();
    const float wanted = anotherWindowSize(held);
    session.setRecorder(&history);
    session.setBackup(false);
    history.calls.clear();

    ASSERT_FALSE(session.writeParameters().has_value());
    // With backup off there is no reading phase, and the recorder hears "no backup" in its place.
    EXPECT_FALSE(session.backingUp());
    EXPECT_EQ(driveUntil(engine::NotifyParametersWritten).kind, Observed::Kind::Route);
    EXPECT_EQ(history.calls, (std::vector<std::string>{"no backup", "written"}));
    EXPECT_EQ(valveWindowSize(), wanted);
}

TEST_F(ValveSessionOnTheEmulator, TheCalibrationIsBackedUpBeforeItIsWritten)
{
    session.setRecorder(&history);
    ASSERT_FALSE(session.writeCalibration().has_value());
    EXPECT_EQ(driveUntil(engine::NotifyMatrixWritten).kind, Observed::Kind::Route);
    // The test asks for no read itself, so the missing "no valve" suffix shows that the valve was
    // identified as part of the write's own sequence.
    EXPECT_EQ(history.calls, (std::vector<std::string>{"backup calibration", "written"}));
}

// ---- the link selection

class LinkSelectionTest : public ::testing::Test {
protected:
    LinkSelectionTest()
    {
        // The process id and test name keep tests running in parallel out of each other's
        // directory.
        dir = std::filesystem::temp_directory_path() /
              ("pl-link-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    ~LinkSelectionTest() override { std::filesystem::remove_all(dir); }
    void writeIni(const std::string& text)
    {
        // A new file each time, as a program that replaces it in one rename leaves it.
        const auto path = dir / "RGL_com.ini";
        const auto temp = dir / "RGL_com.ini.new";
        // The temporary stream is closed at the end of this statement, so the text is complete
        // before the rename.
        std::ofstream(temp) << text;
        std::filesystem::rename(temp, path);
    }

    std::filesystem::path dir;
    Workspace ws;
    engine::Device dev{ws.flags.testMode};
    ValveSession session{ws.records(), dev, ws.flags};
};

TEST_F(LinkSelectionTest, ANewDeviceForTheSelectedSlotIsTestedAgainAndTheSameChoiceKeepsTheRate)
{
    LinkSelection& link = session.link();
    LinkSelection::Devices devices = link.devices();
    // With no engine running, only the link can change this index. A nonzero value makes a reset
    // to 0 visible.
    dev.link.BaudRateIndex.store(3);
    EXPECT_FALSE(link.choose(0, devices));
    EXPECT_EQ(link.rateIndex(), 3);

    devices[0] = "/dev/pts/4";
    // The slot is still 0, but its device differs, which is enough to count as a new choice and
    // drop the known rate.
    EXPECT_TRUE(link.choose(0, devices));
    EXPECT_EQ(link.selectedDevice(), "/dev/pts/4");
    EXPECT_EQ(link.rateIndex(), 0);

    dev.link.BaudRateIndex.store(2);
    EXPECT_TRUE(link.choose(3, devices));
    EXPECT_EQ(link.slot(), 3);
    EXPECT_EQ(link.rateIndex(), 0);
}

TEST_F(LinkSelectionTest, AFileRewrittenByAnotherProgramIsFollowedBeforeTheNextRequest)
{
    writeIni("[SERIAL-PORT]\r\nPORT=COM1\r\n[PORT-DEVICES]\r\nCOM1=/dev/pts/2\r\n");
    loadLinkSettings(session, dir.string(), false);
    EXPECT_EQ(session.link().selectedDevice(), "/dev/pts/2");
    dev.link.BaudRateIndex.store(3);

    // Nothing changed: the rate stays known.
    session.request(engine::ReqReadStatus);
    EXPECT_EQ(session.link().rateIndex(), 3);
    // Nothing here takes the request up, so it is withdrawn before the next one.
    session.cancel();

    writeIni("[SERIAL-PORT]\r\nPORT=COM1\r\n[PORT-DEVICES]\r\nCOM1=/dev/pts/4\r\n");
    // The request itself looks at the file again; no second loadLinkSettings is needed.
    session.request(engine::ReqReadStatus);
    EXPECT_EQ(session.link().selectedDevice(), "/dev/pts/4");
    EXPECT_EQ(session.link().rateIndex(), 0);
    session.cancel();

    // A file that cannot be used now keeps what the link has.
    dev.link.BaudRateIndex.store(3);
    // The PORT line is still readable, but 2,097,152 characters follow it and COM1 has no device
    // entry. Keeping /dev/pts/4 and rate 3 shows that nothing of such a file is applied.
    writeIni("[SERIAL-PORT]\r\nPORT=COM1\r\n" + std::string(2 * 1024 * 1024, 'x'));
    session.request(engine::ReqReadStatus);
    EXPECT_EQ(session.link().selectedDevice(), "/dev/pts/4");
    EXPECT_EQ(session.link().rateIndex(), 3);
}

}  // namespace
}  // namespace pl::session
