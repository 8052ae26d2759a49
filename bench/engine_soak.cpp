// Soak: reads, writes and recordings in a loop for a given time against valve-emulator on a
// lightly noisy line, through the engine's real threads and port. Every failed operation is
// repeated until it succeeds (a failed recording first gets the hard stop, as the Stop command
// gives it). At the end it reports the operations done, the faults recovered, the resident
// memory after the first round and at the end, and for the step recordings the samples the
// valve sent against those stored and those the line spoiled. Run by scripts/soak.
//
//   engine_soak [seconds] [noise] [drop] [seed]      defaults: 600 0.0005 0.0002 1
//   PL_SOAK_TRACE=dir                               keep the emulator log and debug.txt
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Workspace.h"
#include "engine/ActionContext.h"
#include "engine/EngineHost.h"
#include "link/Clock.h"
#include "support/NotificationRecorder.h"
#include "support/ValveEmulatorProcess.h"

namespace {

using namespace pl;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using engine::kRetryStep;

// Resident memory of this process in bytes.
long residentBytes()
{
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * ::sysconf(_SC_PAGESIZE);
}

struct Operation {
    const char* name;
    std::uint32_t bits;
    int done;
    bool records = false;
    std::function<void(Workspace&, int round)> prepare = [](Workspace&, int) {};
    // For a write: the read that follows it and the check of what came back.
    std::uint32_t checkBits = 0;
    int checkDone = 0;
    std::function<bool(Workspace&, int round)> check = {};
};

struct Totals {
    long done = 0;
    long failures = 0;   // attempts that ended in a failure notification (each one repeated)
    long retries = 0;    // exchanges the engine itself repeated within an operation
    long recovered = 0;  // operations that succeeded after a repeat or a retry
    long wrong = 0;      // reported done but the check found otherwise
    long stepRecordings = 0;
    long stepAttempts = 0;   // streams the valve sent for them: restarts included
    long samplesSent = 0;    // over every attempt
    long samplesStored = 0;  // in the finished recordings
    long samplesDamaged = 0;
    long bytesDropped = 0;
};

float gainFor(int round)
{
    return round % 2 == 0 ? 2.3f : 3.1f;
}

std::vector<Operation> operations()
{
    return {
        {"parameter read", engine::ReqReadParameters, engine::NotifyParametersRead},
        {.name = "parameter write",
         .bits = engine::ReqWriteParameters,
         .done = engine::NotifyParametersWritten,
         .prepare =
             [](Workspace& ws, int round) {
                 ws.parameterSet = ws.deviceParameterSet;
                 ws.parameterSet.PROPORTIONAL_GAIN = gainFor(round);
             },
         .checkBits = engine::ReqReadParameters,
         .checkDone = engine::NotifyParametersRead,
         .check =
             [](Workspace& ws, int round) {
                 return std::abs(ws.deviceParameterSet.PROPORTIONAL_GAIN - gainFor(round)) < 0.01f;
             }},
        {"status", engine::ReqReadStatus, engine::NotifyStatusRead},
        {"device info", engine::ReqReadDeviceInfo, engine::NotifyDeviceInfoRead},
        {.name = "step recording",
         .bits = engine::ReqStep,
         .done = engine::NotifyAcquisitionStopped,
         .records = true,
         .prepare =
             [](Workspace& ws, int) {
                 blocks::resetToDefaults(ws.scopeSetup);
                 ws.scopeSetup.AcquisitionMode = blocks::ScopeSetup::StepMode;
                 ws.scopeSetup.AcquisitionTime = 4;
             }},
        {.name = "trigger recording",
         .bits = engine::ReqRollTrigger,
         .done = engine::NotifyAcquisitionStopped,
         .records = true,
         .prepare =
             [](Workspace& ws, int) {
                 blocks::resetToDefaults(ws.scopeSetup);
                 ws.scopeSetup.AcquisitionMode = blocks::ScopeSetup::TriggerMode;
                 ws.scopeSetup.AcquisitionTime = 4;
                 ws.scopeSetup.TriggerChannel = 8;
             }},
        {"calibration read", engine::ReqReadMatrix, engine::NotifyMatrixRead},
    };
}

}  // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 600;
    const std::string noise = argc > 2 ? argv[2] : "0.0005";
    const std::string drop = argc > 3 ? argv[3] : "0.0002";
    const std::string seed = argc > 4 ? argv[4] : "1";
    const std::string stats = "/tmp/pl-soak-stats-" + std::to_string(::getpid());

    std::vector<std::string> valveArgs{"--pace", "--noise", noise,     "--drop", drop,
                                       "--seed", seed,      "--stats", stats};
    // PL_SOAK_TRACE=dir keeps the emulator's log and the engine's debug.txt there.
    const char* traceDir = std::getenv("PL_SOAK_TRACE");
    if (traceDir) valveArgs.insert(valveArgs.end(), {"--log", std::string(traceDir) + "/emulator.log"});
    test::ValveEmulatorProcess valve(valveArgs);
    if (valve.path().empty()) {
        std::fprintf(stderr, "valve-emulator did not start (%s)\n", test::valveEmulatorPath().c_str());
        return 1;
    }
    Workspace ws;
    engine::Device dev{ws.flags.testMode};
    link::SteadyClock clock;
    test::NotificationRecorder recorder(&dev.engine.DisplayPending);
    engine::EngineHost host(ws.records(), dev, recorder, clock);
    host.comPort().setDevicePath(0, valve.path());
    dev.link.ComPortIndex.store(0);
    if (traceDir) {
        ws.flags.traceEnabled = true;
        dev.trace.open(traceDir, "soak", 0);
    }
    host.start();

    Totals t;
    long retries = 0;  // of the operation running now
    // Runs a request to its end, counting the engine's own retries (each passes the retry
    // pause, which lasts a second, so a 5 ms look cannot miss one).
    auto run = [&](std::uint32_t bits) {
        dev.control.request(bits);
        const auto deadline = Clock::now() + 120s;
        bool inPause = false;
        for (;;) {
            const int code = recorder.next(5ms);
            if (code >= 0 || Clock::now() > deadline) return code;
            const int step = dev.engine.ActionStep.load();
            const bool pause = step >= kRetryStep && step <= kRetryStep + 2;
            if (pause && !inPause) ++retries;
            inPause = pause;
        }
    };
    const std::vector<Operation> ops = operations();
    const auto start = Clock::now();
    const auto end =
        start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    long rssStart = 0;
    int round = 0;
    bool stuck = false;
    while (Clock::now() < end && !stuck) {
        for (const Operation& op : ops) {
            const bool step = op.bits == engine::ReqStep;
            const test::EmulatorStats before =
                step ? test::snapshotEmulatorStats(valve, stats) : test::EmulatorStats{};
            int attempts = 0;
            retries = 0;
            for (;;) {
                op.prepare(ws, round);
                const std::size_t updates = recorder.sampleCounts().size();
                const int code = run(op.bits);
                const auto counts = recorder.sampleCounts();
                ++attempts;
                if (code == op.done) {
                    if (step && counts.size() > updates) t.samplesStored += counts.back();
                    break;
                }
                ++t.failures;
                if (attempts >= 20 || code < 0) {
                    std::fprintf(stderr, "%s: no success after %d attempts (last end %d)\n", op.name,
                                 attempts, code);
                    stuck = true;
                    break;
                }
                // A failed recording may leave the valve streaming.
                if (op.records) run(engine::ReqHardStop);
            }
            if (stuck) break;
            ++t.done;
            if (attempts > 1 || retries > 0) ++t.recovered;
            t.retries += retries;
            if (op.check && (run(op.checkBits) != op.checkDone || !op.check(ws, round))) ++t.wrong;
            if (step) {
                std::this_thread::sleep_for(50ms);  // the last samples' counters
                const test::EmulatorStats after = test::snapshotEmulatorStats(valve, stats);
                ++t.stepRecordings;
                t.stepAttempts += attempts + retries;
                t.samplesSent += after.at("samples_sent") - before.at("samples_sent");
                t.samplesDamaged += after.at("samples_damaged") - before.at("samples_damaged");
                t.bytesDropped += after.at("bytes_dropped") - before.at("bytes_dropped");
            }
        }
        if (++round == 1) rssStart = residentBytes();  // after the warm-up round
    }
    const long rssEnd = residentBytes();
    const bool stopped = host.stop();
    std::filesystem::remove(stats);
    const double minutes = std::chrono::duration<double>(Clock::now() - start).count() / 60.0;

    std::printf("soak: %.1f min, %d rounds, noise %s, drop %s, seed %s\n", minutes, round, noise.c_str(),
                drop.c_str(), seed.c_str());
    std::printf(
        "operations done: %ld; faults recovered: %ld (engine retries %ld, operations repeated after a "
        "failure %ld); wrong results: %ld\n",
        t.done, t.recovered, t.retries, t.failures, t.wrong);
    std::printf("resident memory: %.2f MiB after the first round, %.2f MiB at the end (%+.1f KiB)\n",
                rssStart / 1048576.0, rssEnd / 1048576.0, (rssEnd - rssStart) / 1024.0);
    // A step recording ends only when all its samples are in, so a stream that lost one on the
    // line is started again by the engine: the samples of those attempts are the price of the
    // noise, not samples missing from a finished recording.
    std::printf(
        "step recordings: %ld finished in %ld streamed attempts; samples sent %ld over all attempts, %ld "
        "stored in the finished recordings (%.0f per recording); spoiled on the line %ld samples (%ld "
        "bytes dropped)\n",
        t.stepRecordings, t.stepAttempts, t.samplesSent, t.samplesStored,
        t.stepRecordings ? static_cast<double>(t.samplesStored) / static_cast<double>(t.stepRecordings) : 0.0,
        t.samplesDamaged, t.bytesDropped);
    std::printf("threads stopped: %s\n", stopped ? "yes" : "NO");
    const bool ok = !stuck && stopped && t.wrong == 0 && rssEnd - rssStart <= 1048576;
    return ok ? 0 : 1;
}
