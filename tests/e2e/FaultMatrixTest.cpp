// Every device action under every fault of the line, through the real threads and port
// against valve-emulator: a valve that falls silent, refuses, vanishes, resets to its
// default rate, sends garbage between answers, answers just inside or just outside the
// reply deadline, or sits on a noisy line. For each pair the action must end in time with
// its own notification or the failure the fault calls for, a result reported as done must
// be true, and once the fault clears the same action must succeed without a restart.
//
// The pairs run side by side (each with its own workspace, engine host and emulator), since
// most of their time is spent waiting out the link's 10 s reply deadline; how many at once is
// bounded by the cores, so the pairs never starve each other's link of its deadlines.
// The test suite runs a quick set: each fault against three actions and each action under two
// faults, rotated by the seed; scripts/fault-matrix runs every pair.
//   PL_FAULT_ALL       1: every pair, not the quick set
//   PL_FAULT_PARALLEL  how many pairs run at once (default: six per core)
//   PL_FAULT_SEED      seed of the noise and garbage faults and of the quick set (default 1)
//   PL_FAULT_ONLY      run only the pairs whose "fault/action" name contains this text
//   PL_FAULT_TRACE     a directory: each pair leaves its emulator log and debug.txt there
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <semaphore>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Workspace.h"
#include "blocks/CalibrationData.h"
#include "engine/EngineHost.h"
#include "engine/ParameterCodec.h"
#include "link/Clock.h"
#include "support/NotificationRecorder.h"
#include "support/ValveEmulatorProcess.h"

namespace pl::engine {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Ms = std::chrono::milliseconds;
using Bytes = std::vector<std::uint8_t>;
using test::NotificationRecorder;
using test::ValveEmulatorProcess;

// The link's reply deadline and the engine's pause before a retry.
constexpr Ms kReplyDeadline{10000};
constexpr Ms kRetryPause{1000};
constexpr int kAttempts = 4;
// Inside and just outside the reply deadline. Inside leaves 3 s of the deadline, so that a
// busy machine's late wake-ups of the emulator and the link never push it over.
constexpr int kInsideMs = 7000;
constexpr int kOutsideMs = 10500;
// Transferred calibration rows: matrices 0..5 with range 0, matrices 6 and 7 with ranges 0..9.
constexpr int kTransferredRows[] = {0,  10, 20, 30, 40, 50, 60, 61, 62, 63, 64, 65, 66,
                                    67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79};

template <class T>
void append(Bytes& out, const T& value)
{
    const auto* p = reinterpret_cast<const std::uint8_t*>(&value);
    out.insert(out.end(), p, p + sizeof value);
}

std::string codeText(int code)
{
    return code < 0 ? "none" : std::to_string(code);
}

std::string seconds(Ms t)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f s", static_cast<double>(t.count()) / 1000.0);
    return buf;
}

// What an action case works on: the records, and the device for the few words a dialog sets or
// reads through the session (the test function's).
struct RigState : Workspace {
    engine::Device dev{flags.testMode};
};

// A device action as a dialog runs it, with what it must leave behind when it reports done.
struct ActionCase {
    const char* name;
    std::uint32_t bits;
    int done;
    bool streams = false;
    // Puts what the action sends in place; `device` is the valve's set as just read.
    std::function<void(RigState&)> prepare = [](Workspace&) {};
    // A read: what it filled, comparable between runs (timers and live signals left out).
    std::function<Bytes(RigState&)> data = {};
    // A read's valid mark, which must be 0 after a failed read (-1: none to check).
    std::function<int(RigState&)> validMark = {};
    // A write: the read that shows what the valve holds, and the check of it ("" holds).
    std::uint32_t verifyBits = 0;
    int verifyDone = 0;
    std::function<std::string(RigState&)> verify = {};
};

// The valve's own set, with other values in every field a write sends.
blocks::ParameterSet writeTarget(const blocks::ParameterSet& device)
{
    blocks::ParameterSet p = device;
    p.PARAMETER_SETTING = 0;
    p.PROPORTIONAL_GAIN = 2.3f;
    p.INTEGRATION_TIME = 0.55f;
    p.DERIVATION_TIME = 12;
    p.DEAD_BAND = 0.4f;
    p.FORWARD_OFFSET = 7;
    p.FORWARD_GAIN = 1.25f;
    p.PWM_FREQUENCY = 1250;
    p.CONTROLLER_STRUCTURE = 3;
    p.SETPOINT_OFFSET = -35;
    p.SETPOINT_SPAN = 120;
    p.RAMP_RISE_TIME = 12.5f;
    p.OVERTEMPERATURE_LIMIT = 95;
    p.CURRENT_LIMIT_LEVEL = 1500;
    p.LED_RED = 3;
    p.LIMIT_SIZE = 50.5f;
    p.LIMIT_HYSTERESIS = 0.7f;
    return p;
}

std::int32_t matrixTarget(int row, int i)
{
    return (row * 7 + i * 13 + 5) % 256;
}

std::vector<ActionCase> actions()
{
    std::vector<ActionCase> list;
    list.push_back({.name = "parameter read",
                    .bits = ReqReadParameters,
                    .done = NotifyParametersRead,
                    .data =
                        [](Workspace& ws) {
                            Bytes b;
                            append(b, ws.deviceParameterSet);
                            return b;
                        },
                    .validMark = [](Workspace& ws) { return int(ws.deviceParameterSet.READ_VALID); }});
    list.push_back({.name = "parameter write",
                    .bits = ReqWriteParameters,
                    .done = NotifyParametersWritten,
                    .prepare = [](Workspace& ws) { ws.parameterSet = writeTarget(ws.deviceParameterSet); },
                    .verifyBits = ReqReadParameters,
                    .verifyDone = NotifyParametersRead,
                    .verify = [](Workspace& ws) -> std::string {
                        for (const ParameterRow& row : parameter_codec::rows()) {
                            if (row.setCode == 0) continue;
                            if (parameter_codec::sendByte(row, ws.deviceParameterSet, 0) !=
                                parameter_codec::sendByte(row, ws.parameterSet, 0))
                                return "the valve holds another " + std::string(row.stem);
                        }
                        return {};
                    }});
    list.push_back({.name = "select set",
                    .bits = ReqFactorySend,
                    .done = NotifyCustomFactorySent,
                    .prepare =
                        [](Workspace& ws) {
                            ws.parameterSet = ws.deviceParameterSet;
                            ws.parameterSet.PARAMETER_SETTING = 1;
                        },
                    .verifyBits = ReqReadParameters,
                    .verifyDone = NotifyParametersRead,
                    .verify = [](Workspace& ws) -> std::string {
                        return ws.deviceParameterSet.PARAMETER_SETTING == 1
                                   ? ""
                                   : "the custom set is still active";
                    }});
    list.push_back({.name = "device info",
                    .bits = ReqReadDeviceInfo,
                    .done = NotifyDeviceInfoRead,
                    .data =
                        [](Workspace& ws) {
                            blocks::DeviceInfo d = ws.deviceInfo;
                            d.OperatingMinutes = 0;  // runs on while the test runs
                            Bytes b;
                            append(b, d);
                            return b;
                        },
                    .validMark = [](Workspace& ws) { return int(ws.deviceInfo.DeviceInfoValid); }});
    list.push_back({.name = "status",
                    .bits = ReqReadStatus,
                    .done = NotifyStatusRead,
                    .data =
                        [](Workspace& ws) {
                            // The digital output follows the live signal; the rest is fixed.
                            const blocks::StatusInfo& s = ws.statusInfo;
                            Bytes b;
                            for (const auto* f :
                                 {&s.Overvoltage, &s.Undervoltage, &s.Overtemperature, &s.Jumper, &s.KeyLock,
                                  &s.ManualSetpoint, &s.Reserve, &s.RedLed, &s.GreenLed, &s.YellowLed})
                                append(b, f->load());
                            return b;
                        },
                    .validMark = [](Workspace& ws) { return int(ws.statusInfo.StatusValid.load()); }});
    list.push_back({.name = "setpoint",
                    .bits = ReqSerialSetpoint,
                    .done = NotifySetpointSent,
                    .prepare =
                        [](Workspace& ws) {
                            ws.operatingValues.SerialSetpoint = 37.5f;
                            ws.operatingValues.SerialSetpointActive = 1;
                        },
                    .verifyBits = ReqReadStatus,
                    .verifyDone = NotifyStatusRead,
                    .verify = [](Workspace& ws) -> std::string {
                        // The valve lights its yellow LED while it follows a serial setpoint.
                        return ws.statusInfo.YellowLed.load() == 1 ? "" : "the serial setpoint is not active";
                    }});
    list.push_back({.name = "test function write",
                    .bits = ReqWriteTestFunction,
                    .done = NotifyTestFunctionWritten,
                    .prepare =
                        [](RigState& ws) {
                            ws.parameterSet = ws.deviceParameterSet;
                            ws.dev.engine.TestFunctionMode.store(2);
                            ws.dev.engine.TestFunctionValue.store(2.5f);
                        },
                    .verifyBits = ReqReadTestFunction,
                    .verifyDone = NotifyTestFunctionRead,
                    .verify = [](RigState& ws) -> std::string {
                        return ws.dev.engine.TestFunctionModeEcho.load() == 2 ? ""
                                                                              : "the test function is not on";
                    }});
    list.push_back({.name = "test function read",
                    .bits = ReqReadTestFunction,
                    .done = NotifyTestFunctionRead,
                    .prepare = [](RigState& ws) { ws.dev.engine.TestFunctionModeEcho.store(-1); },
                    .data =
                        [](RigState& ws) {
                            Bytes b;
                            append(b, ws.dev.engine.TestFunctionModeEcho.load());
                            append(b, ws.deviceParameterSet.CONTROLLER_STRUCTURE);
                            append(b, ws.deviceParameterSet.SETPOINT_RANGE_DETECTION);
                            append(b, ws.deviceParameterSet.AUTO_ZERO_FEEDBACK);
                            return b;
                        }});
    list.push_back({.name = "step recording",
                    .bits = ReqStep,
                    .done = NotifyAcquisitionStopped,
                    .streams = true,
                    .prepare = [](Workspace& ws) {
                        blocks::resetToDefaults(ws.scopeSetup);
                        ws.scopeSetup.AcquisitionMode = blocks::ScopeSetup::StepMode;
                        ws.scopeSetup.AcquisitionTime = 4;
                        ws.scopeSetup.SetpointBegin = 10.0f;
                        ws.scopeSetup.SetpointEnd = 90.0f;
                    }});
    list.push_back({.name = "trigger recording",
                    .bits = ReqRollTrigger,
                    .done = NotifyAcquisitionStopped,
                    .streams = true,
                    .prepare = [](Workspace& ws) {
                        blocks::resetToDefaults(ws.scopeSetup);
                        ws.scopeSetup.AcquisitionMode = blocks::ScopeSetup::TriggerMode;
                        ws.scopeSetup.AcquisitionTime = 4;
                        ws.scopeSetup.SampleRateIndex = 0;
                        ws.scopeSetup.TriggerChannel = 8;  // the digital input, rising every 4 s
                        ws.scopeSetup.TriggerSlope = 0;
                    }});
    list.push_back({.name = "calibration read",
                    .bits = ReqReadMatrix,
                    .done = NotifyMatrixRead,
                    .data = [](Workspace& ws) {
                        const blocks::CalibrationData& c = ws.calibrationData;
                        Bytes b;
                        for (int row : kTransferredRows) {
                            append(b, c.echoRowValid(static_cast<std::size_t>(row)));
                            for (int i = 0; i < 10; ++i) append(b, c.MatrixEcho[row][i]);
                        }
                        append(b, c.OffsetDacEcho);
                        append(b, c.SpanDacEcho);
                        append(b, c.OutsideTemperatureEcho);
                        return b;
                    }});
    list.push_back({.name = "calibration write",
                    .bits = ReqWriteMatrix,
                    .done = NotifyMatrixWritten,
                    .prepare =
                        [](Workspace& ws) {
                            blocks::CalibrationData& c = ws.calibrationData;
                            for (int row : kTransferredRows)
                                for (int i = 0; i < 10; ++i) c.MatrixTarget[row][i] = matrixTarget(row, i);
                            c.OffsetDacTarget = 0x234;
                            c.SpanDacTarget = 4095;
                            c.OutsideTemperatureTarget = 31;
                        },
                    .verifyBits = ReqReadMatrix,
                    .verifyDone = NotifyMatrixRead,
                    .verify = [](Workspace& ws) -> std::string {
                        const blocks::CalibrationData& c = ws.calibrationData;
                        for (int row : kTransferredRows) {
                            if (!c.echoRowValid(static_cast<std::size_t>(row))) return "row not read back";
                            for (int i = 0; i < 10; ++i) {
                                if (c.MatrixEcho[row][i] != matrixTarget(row, i))
                                    return "row " + std::to_string(row) + " differs";
                            }
                        }
                        if (c.OffsetDacEcho != 0x234 || c.SpanDacEcho != 4095) return "DAC values differ";
                        if (c.OutsideTemperatureEcho != 31) return "temperature differs";
                        return {};
                    }});
    return list;
}

// What a clean run of an action told us.
struct Baseline {
    bool ok = false;
    std::string problem;
    long warmup = 0;         // telegrams of the warm-up (rate test and parameter read)
    long telegrams = 0;      // of the action itself
    long streamOffset = -1;  // telegrams of the action up to and including its stream's start
    Ms duration{};
    Bytes data;
    std::size_t samples = 0;
};

// Where a fault strikes, counted in telegrams answered since the emulator started.
struct Onsets {
    long warmup;  // the action's first telegram comes next
    long middle;  // half way through the action, or just after its stream started
    long held;    // the answer to hold back: half way, or the stream's start acknowledge
};

struct Fault {
    const char* name;
    std::function<std::vector<std::string>(const Onsets&, const std::string& seed)> args;
    std::vector<int> codes;  // failure notifications the fault may end an action with
    // The longest the action may take under it, given its clean duration.
    std::function<Ms(Ms clean)> bound;
    bool hangup = false;
    // Bytes lost or spoiled inside a sample stream: the engine skips a spoiled sample (the
    // stream has no repeat), so a roll-trigger recording may end with a few samples fewer.
    bool spoilsSamples = false;
};

std::string str(long v)
{
    return std::to_string(v);
}

std::vector<Fault> faults()
{
    // An action restarts from its first step after each failed answer: four attempts, three
    // pauses between them.
    const auto failingAnswers = [](Ms timeout) {
        return [timeout](Ms clean) {
            return kAttempts * clean + kAttempts * timeout + (kAttempts - 1) * kRetryPause;
        };
    };
    return {
        {"silent",
         [](const Onsets& o, const std::string&) {
             return std::vector<std::string>{"--silent-after", str(o.middle)};
         },
         {NotifyNoAnswer},
         failingAnswers(kReplyDeadline)},
        {"reset",
         // Found at 57,600 baud; after the reset it listens at its default 19,200.
         [](const Onsets& o, const std::string&) {
             return std::vector<std::string>{"--baud", "57600", "--reset-after", str(o.middle)};
         },
         {NotifyNoAnswer},
         failingAnswers(kReplyDeadline)},
        {"noise",
         [](const Onsets& o, const std::string& seed) {
             return std::vector<std::string>{"--noise", "0.01", "--drop",        "0.002",
                                             "--seed",  seed,   "--spoil-after", str(o.warmup)};
         },
         {NotifyNoAnswer, NotifyBadAnswer},
         failingAnswers(kReplyDeadline),
         false,
         true},
        {"hang-up",
         [](const Onsets& o, const std::string&) {
             return std::vector<std::string>{"--hangup-after", str(o.middle)};
         },
         {NotifySendFailed, NotifyNoAnswer},
         // One reply deadline, then sends that fail at once, each followed by the pause.
         [](Ms clean) { return kAttempts * clean + kReplyDeadline + kAttempts * kRetryPause; },
         true},
        {"refusal",
         // A refused long read is a three-byte answer: the engine waits out the deadline for
         // the rest, so a refusal may end in 4 as well as 6.
         [](const Onsets& o, const std::string&) {
             return std::vector<std::string>{"--nak-after", str(o.middle)};
         },
         {NotifyNoAnswer, NotifyBadAnswer},
         failingAnswers(kReplyDeadline)},
        {"garbage",
         [](const Onsets& o, const std::string& seed) {
             return std::vector<std::string>{"--garbage", "0.1",           "--seed",
                                             seed,        "--spoil-after", str(o.warmup)};
         },
         {NotifyBadAnswer},
         failingAnswers(Ms(0))},
        {"late inside",
         [](const Onsets& o, const std::string&) {
             return std::vector<std::string>{"--delay-after", str(o.held), "--delay", str(kInsideMs)};
         },
         {},
         [](Ms clean) { return clean + Ms(kInsideMs); }},
        {"late outside",
         // The late answer must be drained, not taken for the next one. A stream that runs on
         // behind it spoils the repeated set-up (the expected outcome is then 6).
         [](const Onsets& o, const std::string&) {
             return std::vector<std::string>{"--delay-after", str(o.held), "--delay", str(kOutsideMs)};
         },
         {NotifyBadAnswer},
         failingAnswers(kReplyDeadline)},
    };
}

// A scratch directory with the symlink the program opens, as /dev/serial/by-id names are.
class DeviceLink {
public:
    DeviceLink()
    {
        char pattern[] = "/tmp/pl-fault-XXXXXX";
        if (::mkdtemp(pattern)) dir_ = pattern;
    }
    ~DeviceLink()
    {
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }
    DeviceLink(const DeviceLink&) = delete;
    DeviceLink& operator=(const DeviceLink&) = delete;

    // Points the link at a terminal; replaces an older one in one step.
    bool pointAt(const std::string& target)
    {
        const fs::path fresh = dir_ / "valve.new";
        std::error_code ec;
        fs::remove(fresh, ec);
        fs::create_symlink(target, fresh, ec);
        if (ec) return false;
        fs::rename(fresh, path(), ec);
        return !ec;
    }
    fs::path path() const { return dir_ / "valve"; }
    std::string stats() const { return (dir_ / "stats").string(); }

private:
    fs::path dir_;
};

// One engine host over its own workspace on the device link.
struct Rig {
    explicit Rig(const fs::path& device)
    {
        host.comPort().setDevicePath(0, device.string());
        ws.dev.link.ComPortIndex.store(0);
        host.start();
    }
    // Requests and waits for the next notification; returns it (-1: none in time) and the time.
    std::pair<int, Ms> run(std::uint32_t bits, Ms timeout)
    {
        const auto t0 = std::chrono::steady_clock::now();
        ws.dev.control.request(bits);
        const int code = recorder.next(timeout);
        return {code, std::chrono::duration_cast<Ms>(std::chrono::steady_clock::now() - t0)};
    }

    RigState ws;
    link::SteadyClock clock;
    NotificationRecorder recorder{&ws.dev.engine.DisplayPending};
    EngineHost host{ws.records(), ws.dev, recorder, clock};
};

constexpr Ms kWarmupTimeout{30000};

// A warm-up (the rate test and a parameter read before any fault) that fails did so for the
// machine's load, not for a fault: the run starts over with a fresh emulator, this many times.
constexpr int kWarmupAttempts = 3;

// Calls run(warmupFailed) until its warm-up holds or the attempts are spent; the last result.
template <class Run>
auto retryingTheWarmup(Run run)
{
    bool warmupFailed = false;
    auto result = run(warmupFailed);
    for (int attempt = 2; warmupFailed && attempt <= kWarmupAttempts; ++attempt) {
        warmupFailed = false;
        result = run(warmupFailed);
    }
    return result;
}

Baseline runBaselineOnce(const ActionCase& action, bool& warmupFailed)
{
    Baseline b;
    DeviceLink device;
    ValveEmulatorProcess emulator({"--stats", device.stats()});
    if (emulator.path().empty() || !device.pointAt(emulator.path())) {
        b.problem = "valve-emulator did not start";
        return b;
    }
    Rig rig(device.path());
    if (const int warm = rig.run(ReqReadParameters, kWarmupTimeout).first; warm != NotifyParametersRead) {
        b.problem = "warm-up read ended with " + codeText(warm);
        warmupFailed = true;
        return b;
    }
    const test::EmulatorStats before = test::snapshotEmulatorStats(emulator, device.stats());
    action.prepare(rig.ws);
    const std::size_t updates = rig.recorder.sampleCounts().size();
    const auto [code, took] = rig.run(action.bits, 60s);
    const test::EmulatorStats after = test::snapshotEmulatorStats(emulator, device.stats());
    if (code != action.done) {
        b.problem = "ended with " + codeText(code);
        return b;
    }
    b.warmup = before.at("telegrams_answered");
    b.telegrams = after.at("telegrams_answered") - b.warmup;
    if (after.at("stream_started_after") >= 0) b.streamOffset = after.at("stream_started_after") - b.warmup;
    b.duration = took;
    if (action.data) b.data = action.data(rig.ws);
    const auto counts = rig.recorder.sampleCounts();
    if (counts.size() > updates) b.samples = counts.back();
    b.ok = rig.host.stop();
    if (!b.ok) b.problem = "threads did not stop";
    return b;
}

Baseline runBaseline(const ActionCase& action)
{
    return retryingTheWarmup([&](bool& warmupFailed) { return runBaselineOnce(action, warmupFailed); });
}

struct PairResult {
    std::string fault;
    std::string action;
    int code = -1;
    Ms took{};
    Ms bound{};
    std::vector<std::string> problems;
    bool held() const { return problems.empty(); }
};

// Checks what a run reported as done against the clean run.
void checkDone(const ActionCase& action, const Baseline& base, Rig& rig, std::size_t updatesBefore,
               const std::string& when, std::vector<std::string>& problems, bool spoiled = false)
{
    if (action.data && action.data(rig.ws) != base.data)
        problems.push_back(when + ": done, but read other data");
    if (action.streams) {
        const auto counts = rig.recorder.sampleCounts();
        const std::size_t samples = counts.size() > updatesBefore ? counts.back() : 0;
        // A spoiled stream may lose a few samples (at most 2 %), never gain any.
        const bool tolerated = spoiled && samples <= base.samples && samples * 50 >= base.samples * 49;
        if (samples != base.samples && !tolerated)
            problems.push_back(when + ": done with " + std::to_string(samples) + " of " +
                               std::to_string(base.samples) + " samples");
    }
}

// Runs the write's read-back and checks what the valve holds.
void verifyWrite(const ActionCase& action, Rig& rig, const std::string& when,
                 std::vector<std::string>& problems)
{
    if (!action.verify) return;
    const auto [code, took] = rig.run(action.verifyBits, 30s);
    if (code != action.verifyDone) {
        problems.push_back(when + ": read-back ended with " + codeText(code));
        return;
    }
    if (const std::string wrong = action.verify(rig.ws); !wrong.empty())
        problems.push_back(when + ": reported written, but " + wrong);
}

PairResult runPairOnce(const Fault& fault, const ActionCase& action, const Baseline& base,
                       const std::string& seed, bool& warmupFailed)
{
    PairResult r;
    r.fault = fault.name;
    r.action = action.name;
    auto problem = [&r](std::string text) { r.problems.push_back(std::move(text)); };

    Onsets onsets{base.warmup, 0, 0};
    if (action.streams && base.streamOffset > 0) {
        onsets.middle = base.warmup + base.streamOffset;
        onsets.held = onsets.middle - 1;
    } else {
        onsets.middle = onsets.held = base.warmup + base.telegrams / 2;
    }
    DeviceLink device;
    std::vector<std::string> args = fault.args(onsets, seed);
    args.insert(args.end(), {"--stats", device.stats()});
    std::string traceDir;
    if (const char* keep = std::getenv("PL_FAULT_TRACE")) {
        std::string name = r.fault + "-" + r.action;
        std::replace(name.begin(), name.end(), ' ', '-');
        traceDir = (fs::path(keep) / name).string();
        fs::create_directories(traceDir);
        args.insert(args.end(), {"--log", traceDir + "/emulator.log"});
    }
    ValveEmulatorProcess emulator(args);
    if (emulator.path().empty() || !device.pointAt(emulator.path())) {
        problem("valve-emulator did not start");
        return r;
    }
    Rig rig(device.path());
    if (!traceDir.empty()) {
        rig.ws.flags.traceEnabled = true;
        rig.ws.dev.trace.open(traceDir, "fault matrix", 0);
    }
    if (const int warm = rig.run(ReqReadParameters, kWarmupTimeout).first; warm != NotifyParametersRead) {
        problem("warm-up read ended with " + codeText(warm));
        warmupFailed = true;
        return r;
    }
    action.prepare(rig.ws);

    // The action under the fault.
    // Waited for generously here; judged against the bound once a clean run on this machine's
    // current load is known (the recovery run below).
    const Ms waitLimit = fault.bound(base.duration) + 11s;
    std::size_t updates = rig.recorder.sampleCounts().size();
    std::tie(r.code, r.took) = rig.run(action.bits, waitLimit);
    if (r.code < 0) {
        // Too late; still, wait for the end so that it cannot pass for the next run's.
        const auto t0 = std::chrono::steady_clock::now();
        r.code = rig.recorder.next(90s);
        r.took += std::chrono::duration_cast<Ms>(std::chrono::steady_clock::now() - t0);
    }
    const bool done = r.code == action.done;
    if (!done && std::find(fault.codes.begin(), fault.codes.end(), r.code) == fault.codes.end())
        problem("ended with " + codeText(r.code));
    std::this_thread::sleep_for(300ms);
    if (const auto more = rig.recorder.pending(); !more.empty())
        problem("a further notification " + codeText(more.front()) + " came after the end");
    if (!rig.ws.dev.control.idle()) problem("requests left pending after the end");
    if (done) {
        checkDone(action, base, rig, updates, "under the fault", r.problems, fault.spoilsSamples);
    } else if (action.validMark && action.validMark(rig.ws) != 0) {
        problem("failed, but left its data marked valid");
    }

    // The fault clears; the same action must then work on the same program.
    if (!emulator.heal(fault.hangup)) {
        problem("the device did not come back");
        return r;
    }
    if (fault.hangup && !device.pointAt(emulator.path())) problem("could not re-point the device link");
    if (!done && action.streams) {
        // A recording that failed may leave the valve streaming: Stop then means the hard stop.
        if (const int stop = rig.run(ReqHardStop, 30s).first; stop != NotifyAcquisitionStopped)
            problem("hard stop after the fault ended with " + codeText(stop));
    }
    if (done) verifyWrite(action, rig, "under the fault", r.problems);
    action.prepare(rig.ws);
    updates = rig.recorder.sampleCounts().size();
    const Ms recoveryBound = base.duration + 2 * kReplyDeadline + 5s;
    const auto [again, againTook] = rig.run(action.bits, recoveryBound);
    // The action's clean time is the slower of the clean run and this one, which ran under
    // the load of the pairs beside it; the deadlines the fault calls for are added to that.
    // A busy machine wakes each wait a little late, so half a reply deadline is allowed on
    // top: a reply deadline waited once too often still shows.
    const Ms clean = again == action.done ? std::max(base.duration, againTook) : base.duration;
    r.bound = fault.bound(clean) + kReplyDeadline / 2;
    if (r.took > r.bound) problem("took " + seconds(r.took) + ", more than " + seconds(r.bound));
    if (again != action.done) {
        problem("after the fault cleared: ended with " + codeText(again));
    } else {
        checkDone(action, base, rig, updates, "after the fault cleared", r.problems);
        verifyWrite(action, rig, "after the fault cleared", r.problems);
    }
    // Bounded by the host's own stop deadline: threads still running after it are a fault.
    if (!rig.host.stop()) problem("threads did not stop");
    return r;
}

PairResult runPair(const Fault& fault, const ActionCase& action, const Baseline& base,
                   const std::string& seed)
{
    return retryingTheWarmup(
        [&](bool& warmupFailed) { return runPairOnce(fault, action, base, seed, warmupFailed); });
}

int envInt(const char* name, int fallback)
{
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

TEST(FaultMatrixTest, EveryActionUnderEveryFaultEndsInTimeAndRecovers)
{
    if (test::valveEmulatorPath().empty()) GTEST_SKIP() << "valve-emulator not built";
    const std::vector<ActionCase> actionList = actions();
    const std::vector<Fault> faultList = faults();
    const int seedNumber = envInt("PL_FAULT_SEED", 1);
    const std::string seed = std::to_string(seedNumber);
    const bool all = envInt("PL_FAULT_ALL", 0) != 0;
    const char* only = std::getenv("PL_FAULT_ONLY");
    const auto wall0 = std::chrono::steady_clock::now();

    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const int parallel = std::max(1, envInt("PL_FAULT_PARALLEL", 6 * cores));
    std::counting_semaphore<1024> slots(std::min(parallel, 1024));

    // Clean runs first: they say how many telegrams each action takes and what it reads.
    std::vector<Baseline> baselines(actionList.size());
    {
        std::vector<std::thread> threads;
        for (std::size_t a = 0; a < actionList.size(); ++a) {
            threads.emplace_back([&, a] {
                slots.acquire();
                baselines[a] = runBaseline(actionList[a]);
                slots.release();
            });
        }
        for (auto& t : threads) t.join();
    }
    for (std::size_t a = 0; a < actionList.size(); ++a)
        ASSERT_TRUE(baselines[a].ok) << actionList[a].name << " without a fault: " << baselines[a].problem;

    struct Job {
        std::size_t fault, action;
    };
    std::vector<Job> jobs;
    for (std::size_t f = 0; f < faultList.size(); ++f) {
        for (std::size_t a = 0; a < actionList.size(); ++a) {
            const std::string name = std::string(faultList[f].name) + "/" + actionList[a].name;
            if (only && name.find(only) == std::string::npos) continue;
            // The quick set: action a under fault f when they meet in the same quarter.
            if (!all && !only && (a + static_cast<std::size_t>(seedNumber)) % 4 != f % 4) continue;
            jobs.push_back({f, a});
        }
    }
    std::vector<PairResult> results(jobs.size());
    std::vector<std::thread> threads;
    // The faults that wait out reply deadlines come first in the list, so they start first.
    for (std::size_t j = 0; j < jobs.size(); ++j) {
        threads.emplace_back([&, j] {
            slots.acquire();
            const Job& job = jobs[j];
            results[j] = runPair(faultList[job.fault], actionList[job.action], baselines[job.action], seed);
            slots.release();
        });
    }
    for (auto& t : threads) t.join();
    const auto wall = std::chrono::duration_cast<Ms>(std::chrono::steady_clock::now() - wall0);

    // The table: one row per action, one column per fault; each cell the end and its time.
    std::ostringstream table;
    char cell[64];
    std::snprintf(cell, sizeof cell, "%-20s|%-12s", "action", "clean");
    table << cell;
    for (const Fault& f : faultList) {
        std::snprintf(cell, sizeof cell, "|%-14s", f.name);
        table << cell;
    }
    table << '\n';
    int held = 0;
    for (std::size_t a = 0; a < actionList.size(); ++a) {
        std::snprintf(cell, sizeof cell, "%-20s|%-12s", actionList[a].name,
                      seconds(baselines[a].duration).c_str());
        table << cell;
        for (std::size_t f = 0; f < faultList.size(); ++f) {
            std::string text = "-";
            for (std::size_t j = 0; j < jobs.size(); ++j) {
                if (jobs[j].fault != f || jobs[j].action != a) continue;
                const PairResult& r = results[j];
                text = (r.code == actionList[a].done ? std::string("ok") : codeText(r.code)) + " " +
                       seconds(r.took) + (r.held() ? "" : " FAIL");
            }
            std::snprintf(cell, sizeof cell, "|%-14s", text.c_str());
            table << cell;
        }
        table << '\n';
    }
    for (const PairResult& r : results) held += r.held() ? 1 : 0;
    std::printf("%s%d of %zu pairs held; %s wall time, %d at once\n", table.str().c_str(), held,
                results.size(), seconds(wall).c_str(),
                std::min<int>(parallel, static_cast<int>(jobs.size())));

    for (const PairResult& r : results) {
        for (const std::string& p : r.problems) ADD_FAILURE() << r.fault << " / " << r.action << ": " << p;
    }
}

}  // namespace
}  // namespace pl::engine
