#include "RecordCommand.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "DeviceSession.h"
#include "ProgressLine.h"
#include "ProjectStore.h"
#include "files/SampleCsv.h"
#include "values/ValueRules.h"
#include "engine/EngineState.h"

namespace pl::cli {

namespace {

using blocks::ScopeSetup;

constexpr std::chrono::seconds kStopTimeout{60};
constexpr std::chrono::milliseconds kSignalPoll{100};

// Writes beside the target and renames, so a failed write never leaves half a file.
bool writeFileAtomically(const std::string& path, const std::string& content, std::string& error)
{
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            error = "cannot create " + temp;
            return false;
        }
        out << content;
        out.flush();
        if (!out) {
            error = "cannot write " + temp;
            out.close();
            std::remove(temp.c_str());
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        error = ec.message();
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace

Outcome RecordCommand::run(CliContext& ctx, const Options& options)
{
    const std::string command = "record";
    Workspace& ws = ctx.ws;
    if (Outcome loaded = ProjectStore::load(ws, command, options.path); !loaded.ok()) return loaded;
    if (!options.csv.empty()) {
        std::error_code ec;
        const std::filesystem::path parent = std::filesystem::absolute(options.csv, ec).parent_path();
        if (ec || !std::filesystem::is_directory(parent, ec)) {
            return Outcome::fail(ExitFile, command + ": " + options.csv + ": no such directory");
        }
    }

    ScopeSetup& setup = ws.scopeSetup;
    if (options.mode == "step") setup.AcquisitionMode = ScopeSetup::StepMode;
    if (options.mode == "ramp") setup.AcquisitionMode = ScopeSetup::RampMode;
    if (options.mode == "trigger") setup.AcquisitionMode = ScopeSetup::TriggerMode;
    std::uint32_t bits = 0;
    switch (setup.AcquisitionMode) {
        case ScopeSetup::StepMode:
            bits = engine::ReqStep;
            break;
        case ScopeSetup::RampMode:
            bits = engine::ReqRamp;
            break;
        case ScopeSetup::TriggerMode:
            bits = engine::ReqRollTrigger;
            break;
        default:
            return Outcome::fail(ExitUsage, command + ": " + options.path + " holds acquisition mode " +
                                                std::to_string(setup.AcquisitionMode) + "; give --mode");
    }
    if (Outcome o = AnalyzeCommand::checkBeforeRecording(ws, options.analysis, command); !o.ok()) return o;
    const bool trigger = setup.AcquisitionMode == ScopeSetup::TriggerMode;
    const bool roll = trigger && setup.TriggerChannel == 0;
    double timeout = options.timeout;
    if (timeout <= 0.0) {
        // A roll recording runs until it is stopped: one full window. The others end by
        // themselves; allow for the set-up and the trigger.
        timeout = roll ? setup.AcquisitionTime + 5.0 : setup.AcquisitionTime + 60.0;
    }

    ws.sampleStore.clear();
    blocks::forceFixedBinaryChannels(setup);
    const std::size_t length = blocks::recordLength(setup);

    // Ctrl-C must not leave the valve streaming: the signals are held (the engine's threads
    // inherit the mask) and taken as a request to stop the recording.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // On a terminal only: logs and pipes get no carriage returns. Declared before the session,
    // so it outlives the threads that report samples.
    ProgressLine progress(STDERR_FILENO, !ctx.options.quiet);
    DeviceSession session(ws, command);
    if (Outcome o = session.open(ctx.options, ctx.directory); !o.ok()) return o;
    // A trigger recording's length is known only once it has triggered.
    session.listener().setSamplesHook([&progress, length, trigger](int count) {
        progress.update(static_cast<std::size_t>(std::max(count, 0)), trigger ? 0 : length);
    });
    ws.trace.write(trigger ? " Acquisition Roll / Trigger Mode started"
                           : (bits == engine::ReqStep ? " Acquisition Step Mode started"
                                                      : " Acquisition Ramp Mode started"),
                   link::TraceInfo, PL_TRACE_AT);
    session.request(bits);
    bool timedOut = false;
    bool interrupted = false;
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(static_cast<long long>(timeout * 1000.0));
    Outcome outcome;
    while (true) {
        const auto slice = std::min(deadline, std::chrono::steady_clock::now() + kSignalPoll);
        outcome = session.waitFor(engine::NotifyAcquisitionStopped, slice, {}, &timedOut);
        if (!timedOut || std::chrono::steady_clock::now() >= deadline) break;
        const timespec noWait{};
        if (::sigtimedwait(&stopSignals, nullptr, &noWait) > 0) {
            interrupted = true;
            break;
        }
    }
    session.listener().setSamplesHook({});
    if (outcome.ok() && !timedOut && !trigger) progress.update(length, length);
    progress.finish();
    if (!outcome.ok() && !timedOut) return outcome;
    if (timedOut || interrupted) {
        // Stop as the Stop Acquisition command does: a running acquisition is stopped on the
        // open link, anything else by the hard stop.
        ws.control.stopAcquisition();
        ws.trace.write(" Acquisition stopped", link::TraceInfo, PL_TRACE_AT);
        if (Outcome stopped = session.waitFor(engine::NotifyAcquisitionStopped,
                                              std::chrono::steady_clock::now() + kStopTimeout);
            !stopped.ok()) {
            return stopped;
        }
        if (interrupted && !roll) {
            return Outcome::fail(ExitCommunication, command + ": interrupted; recording on " +
                                                        session.portName() + " stopped, nothing saved");
        }
        if (!roll) {
            const std::string seconds = values::format("%g", timeout);
            return Outcome::fail(ExitCommunication,
                                 trigger ? command + ": no trigger on " + session.portName() + " within " +
                                               seconds + " s; recording stopped, nothing saved"
                                         : command + ": recording on " + session.portName() +
                                               " did not complete within " + seconds +
                                               " s; recording stopped, nothing saved");
        }
    }

    if (Outcome saved = ProjectStore::save(ws, command, options.path); !saved.ok()) return saved;
    if (!options.csv.empty()) {
        std::string error;
        const std::string rows = files::SampleCsv::text(setup, ws.sampleStore, ws.scopeSignalNames, length);
        if (!writeFileAtomically(options.csv, rows, error)) {
            return Outcome::fail(ExitFile, command + ": cannot write " + options.csv + ": " + error);
        }
    }
    Report& r = ctx.report;
    r.addInt("AcquisitionMode", setup.AcquisitionMode);
    r.addInt("SampleCount", static_cast<std::int64_t>(length));
    r.addInt("AcquisitionTimeEcho", setup.AcquisitionTimeEcho);
    r.addInt("AcquisitionTimeEchoValid", setup.AcquisitionTimeEchoValid);
    r.addFloat("SetpointBeginEcho", setup.SetpointBeginEcho, "%1.1f");
    r.addInt("SetpointBeginEchoValid", setup.SetpointBeginEchoValid);
    r.addFloat("SetpointEndEcho", setup.SetpointEndEcho, "%1.1f");
    r.addInt("SetpointEndEchoValid", setup.SetpointEndEchoValid);
    r.addInt("ChannelEchoValid", setup.ChannelEchoValid);
    if (!options.csv.empty()) r.addText("Csv", options.csv);
    if (options.analysis.wanted()) return AnalyzeCommand::afterRecording(ctx, options.analysis, options.path);
    return Outcome::done();
}

}  // namespace pl::cli
