#include "LogCommand.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <optional>
#include <thread>

#include "DeviceSession.h"
#include "ProgressLine.h"
#include "ShownText.h"
#include "files/OutputFile.h"
#include "logfile/LogExport.h"
#include "logfile/LogReader.h"
#include "logfile/LogTime.h"
#include "logfile/LogWriter.h"
#include "logfile/StreamRecorder.h"
#include "session/Requests.h"
#include "text/Texts.h"
#include "values/RangeCheck.h"

namespace pl::cli {

namespace {

using Steady = std::chrono::steady_clock;

// How often the samples that arrived are taken into the file and the progress line redrawn.
constexpr std::chrono::milliseconds kLogPoll{200};
// Samples wait in memory at most this long before their chunk is written.
constexpr std::chrono::seconds kLogFlushEvery{5};
// A valve that is not there is asked again this often.
constexpr std::chrono::seconds kLogRetryPause{1};
constexpr std::chrono::seconds kLogStopTimeout{60};
constexpr std::chrono::seconds kLogHardStopTimeout{60};
// The sample window the scope keeps meanwhile: the longest the set-up allows.
constexpr int kLogWindowSeconds = 20;

struct LogRate {
    const char* name;
    int index;
};
constexpr LogRate kLogRates[] = {{"4ms", 0},  {"10ms", 1},  {"20ms", 2},
                                 {"40ms", 3}, {"100ms", 4}, {"200ms", 5}};

std::optional<std::array<std::int32_t, 4>> parseLogChannels(const std::string& text)
{
    std::array<std::int32_t, 4> out{};
    std::size_t at = 0;
    for (std::size_t c = 0; c < 4; ++c) {
        const std::size_t comma = text.find(',', at);
        const std::string part = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        if (part.empty() || part.size() > 2 || part.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        out[c] = std::stoi(part);
        if ((comma == std::string::npos) != (c == 3)) return std::nullopt;
        at = comma + 1;
    }
    return out;
}

logfile::LogHeader logHeaderOf(const Workspace& ws, std::uint32_t periodUs, const std::string& device)
{
    using List = blocks::ScopeSignalNames::List;
    const blocks::ScopeSetup& s = ws.scopeSetup;
    const blocks::ScopeSignalNames& names = ws.scopeSignalNames;
    logfile::LogHeader h;
    h.createdUs = logfile::wallClockUs();
    h.periodUs = periodUs;
    const std::int32_t signals[4] = {s.AnalogChannel1Signal, s.AnalogChannel2Signal, s.AnalogChannel3Signal,
                                     s.AnalogChannel4Signal};
    const List lists[4] = {List::AnalogChannel1, List::AnalogChannel2, List::AnalogChannel3,
                           List::AnalogChannel4};
    for (std::size_t c = 0; c < 4; ++c) {
        // A channel switched off keeps no name: nothing shows or exports it as a measurement.
        const std::optional<int> number = names.textNumber(lists[c], signals[c]);
        const bool off = names.isNone(lists[c], signals[c]);
        h.analog[c].name = number && !off ? text::Texts::builtIn(static_cast<unsigned>(*number)) : "";
        h.analog[c].signal = static_cast<std::uint8_t>(signals[c]);
        // The valve sends channels 1 and 2 as 0..100 %, 3 and 4 as -100..100 % around 128.
        h.analog[c].factor = c < 2 ? static_cast<float>(100.0 / 255.0) : static_cast<float>(200.0 / 255.0);
        h.analog[c].zero = c < 2 ? 0 : 128;
    }
    const auto binary = names.textNumbers(List::Binary);
    for (std::size_t b = 0; b < 8 && b < binary.size(); ++b)
        h.binaryNames[b] = text::Texts::builtIn(static_cast<unsigned>(binary[b]));
    h.device = device;
    return h;
}

// The valve side of the log, kept in one place: the session, the stream's start, stop and
// restart. The samples themselves reach the recorder through the engine's stream tap.
class LogStream {
public:
    // The tap is set before any request, so the engine sees it from the first frame on; the
    // recorder outlives the session's threads.
    LogStream(CliContext& ctx, logfile::StreamRecorder& recorder) : session_(ctx, "log")
    {
        session_.valve().setSampleTap(&recorder);
    }
    ~LogStream() { session_.valve().setSampleTap(nullptr); }
    LogStream(const LogStream&) = delete;
    LogStream& operator=(const LogStream&) = delete;

    Outcome open(const CliContext& ctx)
    {
        Outcome o = session_.open(ctx.options, ctx.directory);
        session_.setInterruptible(false);  // a signal ends the log, it does not cancel a telegram
        return o;
    }
    void start()
    {
        session_.valve().startAcquisition();  // the set-up's trigger mode: the roll stream
    }
    // Waits up to `until`: stopped is set when the acquisition ended (by itself or failed).
    Outcome wait(Steady::time_point until, bool& stopped)
    {
        bool timedOut = false;
        Outcome o = session_.waitFor(session::NotifyAcquisitionStopped, until, {}, &timedOut);
        stopped = !timedOut;
        return timedOut ? Outcome::done() : o;
    }
    // Stops the stream as Stop Acquisition does; false when the valve did not confirm it.
    bool stop()
    {
        session_.valve().stopAcquisition();
        const auto deadline = Steady::now() + kLogStopTimeout;
        while (Steady::now() < deadline) {
            bool stopped = false;
            const Outcome o = wait(std::min(deadline, Steady::now() + kLogPoll), stopped);
            if (stopped) return o.ok();
            if (session_.takeSignal() != 0) break;  // a second signal: quit at once
        }
        session_.valve().cancelAndWait();
        return false;
    }
    // After a failure the valve may still stream at some rate: the hard stop finds it. A
    // signal meanwhile ends the wait at once (`signal` says which).
    bool hardStop(int& signal)
    {
        session_.request(session::ReqHardStop);
        const auto deadline = Steady::now() + kLogHardStopTimeout;
        while (Steady::now() < deadline) {
            bool stopped = false;
            const Outcome o = wait(std::min(deadline, Steady::now() + kLogPoll), stopped);
            if (stopped) return o.ok();
            if ((signal = session_.takeSignal()) != 0) break;
        }
        session_.valve().cancelAndWait();
        return false;
    }
    int takeSignal() { return session_.takeSignal(); }
    const std::string& portName() const { return session_.portName(); }

private:
    DeviceSession session_;
};

}  // namespace

Outcome log_command::run(CliContext& ctx, const Options& options)
{
    const std::string command = "log";
    Workspace& ws = ctx.ws;
    const auto rate = std::find_if(std::begin(kLogRates), std::end(kLogRates),
                                   [&](const LogRate& r) { return options.rate == r.name; });
    if (rate == std::end(kLogRates))
        return Outcome::fail(ExitUsage, command + ": --rate " + shown_text::value(options.rate) +
                                            ": give 4ms, 10ms, 20ms, 40ms, 100ms or 200ms");
    std::optional<std::int64_t> duration;
    if (!options.duration.empty()) {
        duration = logfile::parseDuration(options.duration);
        if (!duration || *duration <= 0)
            return Outcome::fail(ExitUsage, command + ": --duration " + shown_text::value(options.duration) +
                                                ": give a time such as 12h, 90m or 45s");
    }
    blocks::ScopeSetup& setup = ws.scopeSetup;
    setup.AcquisitionMode = blocks::ScopeSetup::TriggerMode;
    setup.TriggerChannel = 0;  // roll: no trigger, the stream runs until it is stopped
    setup.SampleRateIndex = rate->index;
    setup.AcquisitionTime = kLogWindowSeconds;
    setup.MasterSlave = 0;
    if (!options.channels.empty()) {
        const auto channels = parseLogChannels(options.channels);
        if (!channels)
            return Outcome::fail(ExitUsage, command + ": --channels " + shown_text::value(options.channels) +
                                                ": give four signal numbers, e.g. 1,0,0,4");
        setup.AnalogChannel1Signal = (*channels)[0];
        setup.AnalogChannel2Signal = (*channels)[1];
        setup.AnalogChannel3Signal = (*channels)[2];
        setup.AnalogChannel4Signal = (*channels)[3];
    }
    blocks::forceFixedBinaryChannels(setup);
    if (const auto bad = values::firstOutOfRange(setup))
        return Outcome::fail(ExitBadValue,
                             command + ": " + bad->describe() + "; nothing was sent to the valve");
    const auto periodUs = static_cast<std::uint32_t>(blocks::samplePeriod(setup) * 1e6f + 0.5f);

    const std::string shownOut = shown_text::value(options.out);
    // Said before the valve is touched; creating the file refuses it again should one appear.
    if (std::error_code ec; !options.force && std::filesystem::exists(options.out, ec))
        return Outcome::fail(ExitFile, command + ": " + shownOut + " exists; give --force to replace it");

    logfile::StreamRecorder recorder;
    // On a terminal only; declared before the stream so that it outlives the engine's threads.
    ProgressLine progress(STDERR_FILENO, !ctx.options.quiet);
    LogStream stream(ctx, recorder);
    if (Outcome o = stream.open(ctx); !o.ok()) return o;

    logfile::LogWriter writer;
    switch (writer.create(options.out, logHeaderOf(ws, periodUs, ctx.options.port), options.force)) {
        case logfile::LogWriter::CreateResult::Created:
            break;
        case logfile::LogWriter::CreateResult::Exists:
            return Outcome::fail(ExitFile, command + ": " + shownOut + " exists; give --force to replace it");
        case logfile::LogWriter::CreateResult::Failed:
            return Outcome::fail(ExitFile, command + ": " + shownOut + ": " + writer.problem());
    }

    const auto begun = Steady::now();
    // Without a duration the log runs until a signal ends it.
    const Steady::time_point end =
        duration ? begun + std::chrono::microseconds(*duration) : Steady::time_point::max();
    const std::size_t expected = duration ? static_cast<std::size_t>(*duration / periodUs) : 0;
    auto lastFlush = begun;
    int signal = 0;
    int restarts = 0;
    std::string lastProblem;
    bool vanished = false;
    const auto deviceGone = [&ctx] {
        std::error_code ec;
        return !ctx.options.port.empty() && !std::filesystem::exists(ctx.options.port, ec);
    };
    stream.start();
    while (true) {
        const auto now = Steady::now();
        if (now >= end) break;
        if ((signal = stream.takeSignal()) != 0) break;
        const auto until = std::min(end, now + kLogPoll);
        bool stopped = false;
        const Outcome o = stream.wait(until, stopped);
        recorder.drain(writer);
        // A device that vanishes and is back before the engine gives up is still a device gone.
        vanished = vanished || deviceGone();
        if (Steady::now() - lastFlush >= kLogFlushEvery) {
            writer.flush();
            lastFlush = Steady::now();
        }
        if (writer.failed()) break;
        progress.update(static_cast<std::size_t>(recorder.samples()), expected);
        if (!stopped) continue;

        // The stream ended without being asked to: the line broke, the valve went silent or
        // its port vanished. Whatever it was becomes a gap up to the next start.
        recorder.drain(writer);
        vanished = vanished || deviceGone();
        recorder.expectRestart(vanished ? logfile::GapReason::DeviceGone : logfile::GapReason::StreamLost);
        progress.finish();
        lastProblem = o.ok() ? command + ": the stream on " + stream.portName() + " ended" : o.message;
        std::cerr << lastProblem << "; starting it again\n";
        ++restarts;
        while (Steady::now() < end && (signal = stream.takeSignal()) == 0) {
            if (stream.hardStop(signal)) break;
            if (signal != 0) break;
            if (!vanished && deviceGone()) {
                vanished = true;
                recorder.expectRestart(logfile::GapReason::DeviceGone);
            }
            const auto pause = Steady::now() + kLogRetryPause;
            while (Steady::now() < pause && (signal = stream.takeSignal()) == 0)
                std::this_thread::sleep_for(kLogPoll / 2);
            if (signal != 0) break;
        }
        if (signal != 0 || Steady::now() >= end) break;
        vanished = false;
        stream.start();
    }
    if (signal != 0) {
        progress.finish();
        std::cerr << command << ": " << DeviceSession::signalName(signal) << ": stopping the log on "
                  << stream.portName() << " (once more to quit at once)\n";
    }
    const bool stopped = stream.stop();
    recorder.drain(writer);
    progress.update(static_cast<std::size_t>(recorder.samples()), expected);
    progress.finish();
    const bool closed = writer.close();

    Report& r = ctx.report;
    r.addText("Log", options.out);
    r.addInt("SamplePeriodUs", periodUs);
    r.addInt("Samples", static_cast<std::int64_t>(writer.sampleCount()));
    r.addInt("Gaps", static_cast<std::int64_t>(writer.gapCount()));
    r.addInt("Restarts", restarts);
    r.addInt("Bytes", static_cast<std::int64_t>(writer.bytesWritten()));
    const std::string held =
        "; " + shownOut + " holds " + std::to_string(writer.sampleCount()) + " samples, whole up to there";
    if (!closed) return Outcome::fail(ExitFile, command + ": " + shownOut + ": " + writer.problem() + held);
    if (!stopped)
        return Outcome::fail(ExitCommunication, command + ": the stream on " + stream.portName() +
                                                    " did not confirm its stop; the valve may still stream" +
                                                    held);
    if (signal != 0 && duration)
        return Outcome::fail(ExitInterrupted,
                             command + ": interrupted by " + DeviceSession::signalName(signal) + held);
    return Outcome::done();
}

Outcome log_command::exportLog(CliContext& ctx, const ExportOptions& options)
{
    const std::string command = "log export";
    const std::string shown = shown_text::value(options.path);
    if (options.csv.empty() == options.json.empty())
        return Outcome::fail(ExitUsage, command + ": give one of --csv FILE or --json FILE");
    logfile::LogReader reader;
    std::string problem;
    if (!reader.open(options.path, problem))
        return Outcome::fail(ExitFile, command + ": " + shown + ": " + problem);
    std::int64_t from = reader.begin();
    std::int64_t to = reader.end();
    const auto timeOf = [&](const std::string& text, std::int64_t& out) {
        if (text.empty()) return true;
        const auto t = logfile::parseLogTime(text, reader.begin());
        if (t) out = *t;
        return t.has_value();
    };
    if (!timeOf(options.from, from) || !timeOf(options.to, to) || to < from)
        return Outcome::fail(ExitUsage, command +
                                            ": give --from and --to as a time from the log's start (90s, 2h) "
                                            "or in UTC (2026-12-15T22:00:00Z), --from before --to");
    // A day of samples is over a gigabyte of text: it goes to the output as it is made.
    const std::string& out = options.csv.empty() ? options.json : options.csv;
    logfile::LogExportResult e;
    const auto produce = [&](const files::PieceSink& put) {
        e = options.csv.empty() ? logfile::exportJson(reader, from, to, put)
                                : logfile::exportCsv(reader, from, to, put);
        return e.ok ? std::string() : e.problem;
    };
    const files::FileWriteResult w = files::output_file::write(out, produce, {options.path});
    if (!w.ok && w.producerFailed) {
        // A regular file is left as it was; a pipe or device keeps what it was sent.
        struct stat st {};
        const bool replaced = ::stat(out.c_str(), &st) != 0 || S_ISREG(st.st_mode);
        return Outcome::fail(ExitFile, command + ": " + shown + ": " + w.detail +
                                           (replaced ? "; nothing written" : "; the output stops there"));
    }
    if (!w.ok) return Outcome::fail(ExitFile, command + ": " + shown_text::value(out) + ": " + w.detail);
    Report& r = ctx.report;
    r.addText("Output", out);
    r.addText("From", logfile::formatUtc(from));
    r.addText("To", logfile::formatUtc(to));
    r.addInt("Samples", static_cast<std::int64_t>(e.samples));
    r.addInt("Gaps", static_cast<std::int64_t>(e.gaps));
    if (!reader.complete())
        r.addText("Note", "the log has no index: it is still being written, or was cut short");
    return Outcome::done();
}

}  // namespace pl::cli
