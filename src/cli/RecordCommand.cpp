#include "RecordCommand.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "DeviceSession.h"
#include "ProgressLine.h"
#include "ProjectStore.h"
#include "ShownText.h"
#include "files/OutputFile.h"
#include "files/SampleCsv.h"
#include "session/Requests.h"
#include "values/RangeCheck.h"
#include "values/ValueRules.h"

namespace pl::cli {

namespace {

using blocks::ScopeSetup;

constexpr std::chrono::seconds kStopTimeout{60};
constexpr double kLongestTimeout = 1e7;  // seconds; keeps the deadline arithmetic in range
constexpr std::chrono::milliseconds kSignalPoll{100};
// A valve that has sent nothing for this long while an answer is awaited will not confirm a
// stop either: after Ctrl-C the command ends then, instead of waiting out the engine's retries.
constexpr std::chrono::milliseconds kSilentValve{1000};
// The status snapshot's receive state while the link waits for an answer or a sample block.
constexpr int kRecordAnswerAwaited = 1;

// When the valve was last heard: bytes arriving while an answer is awaited move the ring's
// write index; no answer awaited (a retry pause, between telegrams) counts as heard.
class RecordLineWatch {
public:
    void look(const session::StatusSnapshot& s)
    {
        const auto now = std::chrono::steady_clock::now();
        if (s.receiveState != kRecordAnswerAwaited || s.ringWriteIndex != index_) heard_ = now;
        index_ = s.ringWriteIndex;
    }
    bool silent() const { return std::chrono::steady_clock::now() - heard_ >= kSilentValve; }

private:
    int index_ = -1;
    std::chrono::steady_clock::time_point heard_ = std::chrono::steady_clock::now();
};

}  // namespace

Outcome record_command::run(CliContext& ctx, const Options& options)
{
    const std::string command = "record";
    Workspace& ws = ctx.ws;
    if (Outcome loaded = project_store::load(ctx, ws, command, options.path); !loaded.ok()) return loaded;
    if (!options.csv.empty()) {
        if (Outcome o = project_store::checkOutput(command, "--csv", options.csv, options.path); !o.ok())
            return o;
        std::error_code ec;
        const std::filesystem::path parent = std::filesystem::absolute(options.csv, ec).parent_path();
        if (ec || !std::filesystem::is_directory(parent, ec)) {
            return Outcome::fail(ExitFile,
                                 command + ": " + shown_text::value(options.csv) + ": no such directory");
        }
    }

    ScopeSetup& setup = ws.scopeSetup;
    if (options.mode == "step") setup.AcquisitionMode = ScopeSetup::StepMode;
    if (options.mode == "ramp") setup.AcquisitionMode = ScopeSetup::RampMode;
    if (options.mode == "trigger") setup.AcquisitionMode = ScopeSetup::TriggerMode;
    if (setup.AcquisitionMode != ScopeSetup::StepMode && setup.AcquisitionMode != ScopeSetup::RampMode &&
        setup.AcquisitionMode != ScopeSetup::TriggerMode) {
        return Outcome::fail(ExitUsage, command + ": " + options.path + " holds acquisition mode " +
                                            std::to_string(setup.AcquisitionMode) + "; give --mode");
    }
    // A set-up out of its range would start a recording that ends at once or never (no time,
    // or 68 years): refuse it before anything goes to the valve.
    if (const auto bad = values::firstOutOfRange(setup)) {
        return Outcome::fail(ExitBadValue, command + ": " + shown_text::value(options.path) + ": " +
                                               bad->describe() + "; nothing was sent to the valve");
    }
    if (Outcome o = analyze_command::checkBeforeRecording(ws, options.analysis, command); !o.ok()) return o;
    const bool trigger = setup.AcquisitionMode == ScopeSetup::TriggerMode;
    const bool roll = trigger && setup.TriggerChannel == 0;
    double timeout = std::min(options.timeout, kLongestTimeout);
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
    DeviceSession session(ctx, command);
    if (Outcome o = session.open(ctx.options, ctx.directory); !o.ok()) return o;
    session.setInterruptible(false);  // a signal stops the stream here, it does not cancel
    // A trigger recording's length is known only once it has triggered.
    session.listener().setSamplesHook([&progress, length, trigger](int count) {
        progress.update(static_cast<std::size_t>(std::max(count, 0)), trigger ? 0 : length);
    });
    session.valve().startAcquisition();
    bool timedOut = false;
    int signal = 0;
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(static_cast<long long>(timeout * 1000.0));
    Outcome outcome;
    RecordLineWatch line;
    while (true) {
        const auto slice = std::min(deadline, std::chrono::steady_clock::now() + kSignalPoll);
        outcome = session.waitFor(session::NotifyAcquisitionStopped, slice, {}, &timedOut);
        if (!timedOut || std::chrono::steady_clock::now() >= deadline) break;
        line.look(session.valve().status());
        if ((signal = session.takeSignal()) != 0) break;
    }
    session.listener().setSamplesHook({});
    if (outcome.ok() && !timedOut && !trigger) progress.update(length, length);
    progress.finish();

    // Stops the stream as Stop Acquisition does and waits for the engine to confirm it. A
    // valve that went silent takes the engine's full retries to give up: a signal during that
    // wait ends it at once, and a stop asked by a signal ends once the valve has been silent
    // for a second.
    bool abandoned = false;
    const auto stopStream = [&]() {
        session.valve().stopAcquisition();
        const auto stopDeadline = std::chrono::steady_clock::now() + kStopTimeout;
        bool stopTimedOut = false;
        while (true) {
            const auto slice = std::min(stopDeadline, std::chrono::steady_clock::now() + kSignalPoll);
            Outcome stopped = session.waitFor(session::NotifyAcquisitionStopped, slice, {}, &stopTimedOut);
            if (!stopTimedOut || std::chrono::steady_clock::now() >= stopDeadline) return stopped;
            line.look(session.valve().status());
            if (session.takeSignal() != 0) {
                abandoned = true;
                session.valve().cancelAndWait();
                return Outcome::fail(ExitInterrupted,
                                     command + ": interrupted while stopping the stream on " +
                                         session.portName() +
                                         "; the valve may still be streaming, nothing saved");
            }
            if (signal != 0 && line.silent()) {
                abandoned = true;
                session.valve().cancelAndWait();
                return Outcome::fail(ExitInterrupted,
                                     command + ": interrupted by " + DeviceSession::signalName(signal) +
                                         "; the valve on " + session.portName() +
                                         " has sent nothing for a second, so it cannot confirm "
                                         "the stop and may still be streaming; nothing saved");
            }
        }
    };

    if (!outcome.ok() && !timedOut) {
        // A device that disappeared took its stream with it: there is nothing left to stop.
        if (session.deviceGone()) return outcome;
        // The engine gave up while the valve may still stream (a roll stream never ends by
        // itself): stop it the way Stop Acquisition does, then report the failure.
        const Outcome stopped = stopStream();
        if (abandoned) return stopped;
        if (!stopped.ok())
            return Outcome::fail(outcome.code, outcome.message + "; stopping the stream failed too");
        return outcome;
    }
    if (timedOut || signal != 0) {
        if (signal != 0) {
            // Said at once: stopping a valve that went silent takes a while.
            std::cerr << command << ": " << DeviceSession::signalName(signal)
                      << ": stopping the recording on " << session.portName()
                      << " (once more to quit at once)\n";
        }
        if (Outcome stopped = stopStream(); !stopped.ok()) {
            if (signal != 0 && !abandoned) {
                return Outcome::fail(ExitInterrupted, command + ": interrupted by " +
                                                          DeviceSession::signalName(signal) + "; " +
                                                          stopped.message + "; nothing saved");
            }
            return stopped;
        }
        if (signal != 0 && !roll) {
            return Outcome::fail(ExitInterrupted, command + ": interrupted by " +
                                                      DeviceSession::signalName(signal) + "; recording on " +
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

    // A step or ramp recording keeps a sample spoiled on the line as a gap. A few are the
    // price of a line that is not perfect; more make the recording worthless, and the line is
    // to blame, not the telegram the engine happened to wait for.
    const std::size_t gaps = roll || trigger ? 0 : ws.sampleStore.gapCount(length);
    if (gaps > blocks::acceptedGaps(length)) {
        return Outcome::fail(ExitCommunication, command + ": a noisy line on " + session.portName() +
                                                    " spoiled " + std::to_string(gaps) + " of " +
                                                    std::to_string(length) + " samples, more than the " +
                                                    std::to_string(blocks::acceptedGaps(length)) +
                                                    " (1 %) a recording may miss; nothing saved");
    }
    if (gaps > 0) {
        std::cerr << command << ": " << gaps << " of " << length << " samples were spoiled on the line on "
                  << session.portName() << "; they are gaps in the recording\n";
    }

    if (Outcome saved = project_store::save(ctx, ws, command, options.path); !saved.ok()) {
        if (!options.csv.empty())
            saved.message += "; " + shown_text::value(options.csv) + " not written either";
        return saved;
    }
    if (!options.csv.empty()) {
        const std::string rows = files::sample_csv::text(setup, ws.sampleStore, ws.scopeSignalNames, length);
        if (const files::FileWriteResult w = files::output_file::write(options.csv, rows, {options.path});
            !w.ok) {
            return Outcome::fail(ExitFile, command + ": the recording is saved in " +
                                               shown_text::value(options.path) + ", but " +
                                               shown_text::value(options.csv) +
                                               " could not be written: " + w.detail);
        }
    }
    Report& r = ctx.report;
    r.addInt("AcquisitionMode", setup.AcquisitionMode);
    r.addInt("SampleCount", static_cast<std::int64_t>(length));
    r.addInt("Gaps", static_cast<std::int64_t>(gaps));
    r.addInt("AcquisitionTimeEcho", setup.AcquisitionTimeEcho);
    r.addInt("AcquisitionTimeEchoValid", setup.AcquisitionTimeEchoValid);
    r.addFloat("SetpointBeginEcho", setup.SetpointBeginEcho, "%1.1f");
    r.addInt("SetpointBeginEchoValid", setup.SetpointBeginEchoValid);
    r.addFloat("SetpointEndEcho", setup.SetpointEndEcho, "%1.1f");
    r.addInt("SetpointEndEchoValid", setup.SetpointEndEchoValid);
    r.addInt("ChannelEchoValid", setup.ChannelEchoValid);
    if (!options.csv.empty()) r.addText("Csv", options.csv);
    if (options.analysis.wanted())
        return analyze_command::afterRecording(ctx, options.analysis, options.path, session.valve());
    return Outcome::done();
}

}  // namespace pl::cli
