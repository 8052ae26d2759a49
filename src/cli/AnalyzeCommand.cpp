/*
 * Measures the step in a recording, prints its figures as a table and as JSON, and judges them
 * against limits. A saved project goes through option check, load, analysis and report, if wanted
 * with a second recording as reference. The record command uses the same helpers in two halves:
 * the setup is checked before the valve is recorded, and the figures are taken afterwards. Each
 * stage returns an Outcome, and the first one that is not ok ends the command with its message and
 * exit code. Limits apply to the first recording; the reference is only shown beside it.
 */
#include "AnalyzeCommand.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "ProjectStore.h"
#include "ShownText.h"
#include "analysis/StepAnalysis.h"
#include "analysis/StepLimits.h"
#include "session/ValveSession.h"
#include "text/TextIds.h"
#include "values/ValueRules.h"

namespace pl::cli {

namespace {

using analysis::Figure;
using analysis::FigureInfo;
namespace step_analysis = analysis::step_analysis;
using analysis::StepFigures;
namespace step_limits = analysis::step_limits;
using analysis::StepProblem;
using analysis::StepResult;
using Json = Report::Json;

// The table, the JSON and the failure message all take a figure's format from here, so they show
// it with the same number of decimals.
const char* formatOf(Figure f)
{
    switch (f) {
        case Figure::Overshoot:
            return "%.1f";
        case Figure::Deviation:
            return "%.2f";
        default:
            return "%.3f";
    }
}

// The switch has no default, so a figure without a case here gets an empty description in the
// help.
std::string describeFigure(Figure f)
{
    switch (f) {
        case Figure::DeadTime:
            return "from the step until the feedback has moved 2 % of the step";
        case Figure::RiseTime:
            return "from 10 % to 90 % of the step";
        case Figure::T63:
            return "to 63.2 % of the step (dead time + 1 time constant)";
        case Figure::T86:
            return "to 86.5 % of the step (dead time + 2 time constants)";
        case Figure::T98:
            return "to 98 % of the step";
        case Figure::Overshoot:
            return "peak beyond the new setpoint";
        case Figure::SettlingTime:
            return "until the feedback stays within the band (--band) around the new setpoint";
        case Figure::Deviation:
            return "setpoint minus feedback, mean over the last tenth of the recording";
    }
    return {};
}

std::string figuresHelp()
{
    std::string out = "Figures (names for --limits and keys of --json):\n";
    for (const FigureInfo& info : analysis::figureTable()) {
        std::string line = "  " + std::string(info.name);
        // Pads the name to column 13 and the unit to column 25. resize also cuts, so with the
        // indent of two a name has room for 11 characters and a unit for 12.
        line.resize(13, ' ');
        line += std::string(info.unit);
        line.resize(25, ' ');
        out += line + describeFigure(info.figure) + "\n";
    }
    out +=
        "Times count from the step, in seconds. The step runs from the feedback's level before it\n"
        "to the setpoint after it. A level the feedback never reaches and holds shows \"not reached\"\n"
        "and fails every limit on it.\n"
        "Limits: NAME<=NUMBER (or <, >=, >), comma-separated, an optional unit (s or %) after the\n"
        "number, e.g. \"t63<=0.8,overshoot<=5,deviation<=1\"; the deviation is compared by its size.\n"
        "Channels: the setpoint is Analog Channel 1 showing Setpoint, the feedback Analog Channel 2\n"
        "showing Internal Sensor (as the valve confirmed them, else as set up); --setpoint-channel and\n"
        "--feedback-channel name others, such as a channel showing Analog Input 2.\n"
        "Exit codes: 7 a figure outside its limit, 8 the recording holds no step to analyse.";
    return out;
}

std::string cell(const std::optional<double>& value, Figure f)
{
    return value ? values::format(formatOf(f), *value) : text::Texts::builtIn(text::id::LongTermNotReached);
}

// A figure that was not reached becomes null, which a reader of the JSON can tell from a measured
// 0.
Json jsonValue(const std::optional<double>& value, const char* format)
{
    return value ? Json(values::displayed(*value, format)) : Json(nullptr);
}

// Pads to the width and adds two spaces, so columns never touch: pad("s", 9) is 11 characters
// long. Text longer than the width is kept whole and pushes its line to the right.
std::string pad(std::string s, std::size_t width)
{
    if (s.size() < width) s.resize(width, ' ');
    return s + "  ";
}

// The channel counts from 0 and must be 0 to 3, as it indexes both arrays. The name relies on the
// four channel texts having consecutive numbers: channel 1 takes the text after AnalogChannel1. A
// signal without a known text leaves the channel name alone.
std::string channelText(const Workspace& ws, int channel)
{
    using List = blocks::ScopeSignalNames::List;
    const std::array<std::int32_t, 4> signals = step_analysis::recordedSignals(ws.scopeSetup);
    const List lists[4] = {List::AnalogChannel1, List::AnalogChannel2, List::AnalogChannel3,
                           List::AnalogChannel4};
    const auto c = static_cast<std::size_t>(channel);
    std::string name = text::Texts::builtIn(text::id::AnalogChannel1 + static_cast<unsigned>(channel));
    if (const auto number = ws.scopeSignalNames.textNumber(lists[c], signals[c])) {
        name += " (" + text::Texts::builtIn(static_cast<unsigned>(*number)) + ")";
    }
    return name;
}

// One analysed recording: its name for the table and its figures.
struct Analysed {
    std::string name;
    StepFigures figures;
    // Built during the analysis because it needs the recording's workspace; the reference's
    // workspace is gone by the time report() runs.
    Json json;
};

Json figuresJson(const Workspace& ws, const std::string& name, const StepFigures& f)
{
    Json j = Json::object();
    j["Project"] = name;
    // Channels count from 0 inside and from 1 for the user, as in the options.
    j["SetpointChannel"] = f.setpointChannel + 1;
    j["FeedbackChannel"] = f.feedbackChannel + 1;
    j["Setpoint"] = channelText(ws, f.setpointChannel);
    j["Feedback"] = channelText(ws, f.feedbackChannel);
    j["SampleCount"] = f.sampleCount;
    j["StepTime"] = values::displayed(f.stepTime, "%.3f");
    j["SetpointBefore"] = values::displayed(f.setpointBefore, "%.2f");
    j["SetpointAfter"] = values::displayed(f.setpointAfter, "%.2f");
    j["FeedbackBefore"] = values::displayed(f.feedbackBefore, "%.2f");
    j["Step"] = values::displayed(f.step, "%.2f");
    j["Noise"] = values::displayed(f.noise, "%.3f");
    j["Band"] = f.bandPercent;
    // The keys come from the same table as the help, so both use the same names for the figures.
    for (const FigureInfo& info : analysis::figureTable()) {
        j[std::string(info.name)] = jsonValue(analysis::figureValue(f, info.figure), formatOf(info.figure));
    }
    const analysis::StepMarkers m = analysis::markersOf(f);
    j["Markers"] = {{"Step", values::displayed(m.step, "%.3f")},
                    {"DeadTime", jsonValue(m.deadTime, "%.3f")},
                    {"T63", jsonValue(m.t63, "%.3f")},
                    {"Settling", jsonValue(m.settling, "%.3f")},
                    {"BandLow", values::displayed(m.bandLow, "%.2f")},
                    {"BandHigh", values::displayed(m.bandHigh, "%.2f")}};
    return j;
}

// Without --limits this is an empty result, which report() takes as nothing to judge. An option
// given with empty text still goes through the parser.
step_limits::Parsed parseLimits(const analyze_command::Options& options)
{
    if (!options.limits) return {};
    return step_limits::parse(*options.limits);
}

// Checks what can be judged without a recording and hands the parsed limits back through the last
// parameter.
Outcome checkOptions(const analyze_command::Options& options, const std::string& command,
                     step_limits::Parsed& limits)
{
    limits = parseLimits(options);
    if (!limits.ok()) return Outcome::fail(ExitUsage, command + ": --limits: " + limits.error);
    // 0 means the channel was not named, so two unnamed channels are no conflict. A named channel
    // is not compared here with the one the analysis would pick by itself.
    if (options.setpointChannel != 0 && options.setpointChannel == options.feedbackChannel) {
        return Outcome::fail(ExitUsage,
                             command + ": --setpoint-channel and --feedback-channel name the same channel");
    }
    return Outcome::done();
}

// Turns channels 1 to 4 into 0 to 3, so 2 becomes 1. A channel not named keeps the default of
// StepOptions, which leaves the choice to the analysis.
analysis::StepOptions stepOptions(const analyze_command::Options& options)
{
    analysis::StepOptions o;
    o.bandPercent = options.band;
    if (options.setpointChannel != 0) o.setpointChannel = options.setpointChannel - 1;
    if (options.feedbackChannel != 0) o.feedbackChannel = options.feedbackChannel - 1;
    return o;
}

// Adds the option that helps when a channel was not found, since the shared description knows
// nothing of the command line.
std::string problemText(const StepResult& r)
{
    std::string message = step_analysis::describe(r, text::Texts::builtIn);
    if (r.problem == StepProblem::NoSetpointChannel) message += "; name one with --setpoint-channel";
    if (r.problem == StepProblem::NoFeedbackChannel) message += "; name one with --feedback-channel";
    return message;
}

// Fills out only on success. The path appears in the error message, but only the file name goes
// into the table and the JSON.
Outcome analyse(const Workspace& ws, const analyze_command::Options& options, const std::string& command,
                const std::string& path, Analysed& out)
{
    const StepResult r = step_analysis::analyze(ws.sampleStore, ws.scopeSetup, stepOptions(options));
    if (!r.ok())
        return Outcome::fail(ExitNotAnalysable,
                             command + ": " + shown_text::value(path) + ": " + problemText(r));
    out.name = std::filesystem::path(path).filename().string();
    out.figures = r.figures;
    out.json = figuresJson(ws, out.name, r.figures);
    return Outcome::done();
}

// The figures as a table (one column per recording, then the limits) and as JSON; with
// limits, the verdict and its exit code.
Outcome report(CliContext& ctx, const std::vector<Analysed>& recordings, const step_limits::Parsed& limits,
               const std::string& command)
{
    Report& r = ctx.report;
    // The list must not be empty: its first entry is the recording that is judged, and a second
    // one is the reference.
    const Analysed& main = recordings.front();
    r.section("Analysis");
    r.addJson("Figures", main.json, {});
    if (recordings.size() > 1) r.addJson("Reference", recordings[1].json, {});

    const std::vector<step_limits::Check> checks = step_limits::evaluate(limits.limits, main.figures);
    std::vector<std::string> lines;
    // All value columns share one width, that of the longest shown name but at least 10. Names of
    // 8 and 14 characters give 14, so each column takes 16 with its gap.
    std::size_t width = 10;
    for (const Analysed& a : recordings) width = std::max(width, shown_text::value(a.name).size());
    // Builds one line from its cells. The limit and result columns appear only when limits were
    // given, and trailing spaces are cut. The lines are collected first and noted together after
    // the last figure.
    const auto row = [&](const std::string& name, const std::string& unit,
                         const std::vector<std::string>& cells, const std::string& limit,
                         const std::string& result) {
        std::string line = pad(name, 10) + pad(unit, 9);
        for (const std::string& c : cells) line += pad(c, width);
        if (!limits.limits.empty()) line += pad(limit, 16) + result;
        while (!line.empty() && line.back() == ' ') line.pop_back();
        lines.push_back(line);
    };
    std::vector<std::string> header;
    for (const Analysed& a : recordings) header.push_back(shown_text::value(a.name));
    row("figure", "unit", header, "limit", "result");
    // Rows that describe the step itself; no limit can be set on them, so their last two cells
    // stay empty.
    const auto context = [&](const char* name, const char* unit, auto value) {
        std::vector<std::string> cells;
        for (const Analysed& a : recordings) cells.push_back(value(a.figures));
        row(name, unit, cells, "", "");
    };
    context("step at", "s", [](const StepFigures& f) { return values::format("%.3f", f.stepTime); });
    context("setpoint", "%", [](const StepFigures& f) {
        return values::format("%.1f", f.setpointBefore) + "->" + values::format("%.1f", f.setpointAfter);
    });
    context("feedback", "%", [](const StepFigures& f) { return values::format("%.1f", f.feedbackBefore); });
    for (const FigureInfo& info : analysis::figureTable()) {
        std::vector<std::string> cells;
        for (const Analysed& a : recordings)
            cells.push_back(cell(analysis::figureValue(a.figures, info.figure), info.figure));
        std::string limitText;
        std::string result;
        // A figure may have several limits; their texts are joined and one failure decides. With
        // t63>=0.2,t63<=0.8 and a t63 of 0.9 the cell reads ">=0.2,<=0.8" and the result goes from
        // "ok" to "outside".
        for (const step_limits::Check& c : checks) {
            if (c.limit.figure != info.figure) continue;
            limitText += (limitText.empty() ? "" : ",") + std::string(step_limits::opText(c.limit.op)) +
                         values::format("%g", c.limit.bound);
            // Once "outside", it stays so, even if a later limit on the same figure passes.
            result = result == "outside" || !c.passed ? "outside" : "ok";
        }
        row(std::string(info.name), std::string(info.unit), cells, limitText, result);
    }
    for (std::string& line : lines) r.note(std::move(line));
    r.section("");
    // Without limits the command succeeds whatever the figures are, also when some were not
    // reached.
    if (limits.limits.empty()) return Outcome::done();

    Json verdict = Json::array();
    std::string outside;
    // Goes through all checks and does not stop at the first failure, so the message names every
    // limit that was missed, each with the measured value.
    for (const step_limits::Check& c : checks) {
        const Figure f = c.limit.figure;
        verdict.push_back(
            {{"Limit", c.limit.text}, {"Value", jsonValue(c.value, formatOf(f))}, {"Passed", c.passed}});
        if (!c.passed) {
            outside += (outside.empty() ? "" : ", ") + c.limit.text + " (" + cell(c.value, f) + ")";
        }
    }
    const bool passed = step_limits::allPassed(checks);
    r.addJson("Limits", verdict, {});
    r.add("Verdict", passed ? "pass" : "fail", passed ? "pass" : "fail");
    if (passed) return Outcome::done();
    // By now the figures and the verdict are in the report, so a script that gets this exit code
    // can still read them.
    return Outcome::fail(ExitOutsideLimits, command + ": outside the limits: " + outside);
}

}  // namespace

// Shared by both commands. For record it adds --analyze, and the help says that --limits implies
// it.
void analyze_command::addOptions(CLI::App& command, Options& options, bool forRecord)
{
    if (forRecord) {
        command.add_flag("--analyze", options.analyze,
                         "print the step figures of the new recording (step mode)");
    }
    command.add_option(
        "--limits", options.limits,
        "accept or reject: e.g. \"t63<=0.8,overshoot<=5,deviation<=1\" (exit code 7 when outside)" +
            std::string(forRecord ? "; implies --analyze" : ""));
    command.add_option("--band", options.band, "settling band, +/- percent of the step (default 2)")
        ->check(CLI::Range(0.1, 49.9));
    // The range is checked only on a value the user gives, so 0 can stand for a channel not named.
    command
        .add_option("--setpoint-channel", options.setpointChannel, "analog channel 1..4 holding the setpoint")
        ->check(CLI::Range(1, 4));
    command
        .add_option("--feedback-channel", options.feedbackChannel,
                    "analog channel 1..4 holding the measured pressure")
        ->check(CLI::Range(1, 4));
    command.footer(figuresHelp());
}

Outcome analyze_command::run(CliContext& ctx, const Options& options)
{
    const std::string command = "analyze";
    step_limits::Parsed limits;
    // The options and the reference path are checked before the first project is loaded, so a
    // mistake there is reported without that work.
    if (Outcome o = checkOptions(options, command, limits); !o.ok()) return o;
    if (!options.reference.empty()) {
        if (Outcome o = project_store::check(command, options.reference); !o.ok()) return o;
    }
    if (Outcome o = project_store::load(ctx, ctx.ws, command, options.path); !o.ok()) return o;
    std::vector<Analysed> recordings(1);
    if (Outcome o = analyse(ctx.ws, options, command, options.path, recordings[0]); !o.ok()) return o;
    if (!options.reference.empty()) {
        // The reference needs a workspace of its own, because ctx.ws holds the first recording. It
        // ends with this block; report() uses only what analyse() copied out.
        auto other = std::make_unique<Workspace>();
        if (Outcome o = project_store::load(ctx, *other, command, options.reference); !o.ok()) return o;
        recordings.emplace_back();
        if (Outcome o = analyse(*other, options, command, options.reference, recordings[1]); !o.ok())
            return o;
    }
    return report(ctx, recordings, limits, command);
}

// Finds a setup that could not be analysed before the valve is made to step. There are no samples
// yet, so only the scope setup and the options are looked at, and a problem counts as wrong usage.
// If no analysis is wanted, nothing is checked.
Outcome analyze_command::checkBeforeRecording(const Workspace& ws, const Options& options,
                                              const std::string& command)
{
    if (!options.wanted()) return Outcome::done();
    step_limits::Parsed limits;
    if (Outcome o = checkOptions(options, command, limits); !o.ok()) return o;
    const StepResult r = step_analysis::checkSetup(ws.scopeSetup, stepOptions(options));
    if (!r.ok()) {
        // The wrong mode is the one problem here that another option of the record command solves,
        // so that option is named.
        std::string hint = r.problem == StepProblem::NotStepMode ? "; give --mode step" : "";
        return Outcome::fail(ExitUsage, command + ": --analyze: " + problemText(r) + hint);
    }
    return Outcome::done();
}

Outcome analyze_command::afterRecording(CliContext& ctx, const Options& options, const std::string& path,
                                        session::ValveSession& valve)
{
    const std::string command = "record";
    // Parsed again because the check before the recording keeps its limits to itself. wanted() is
    // not asked here, so the caller decides whether an analysis takes place.
    step_limits::Parsed limits;
    if (Outcome o = checkOptions(options, command, limits); !o.ok()) return o;
    std::vector<Analysed> recordings(1);
    if (Outcome o = analyse(ctx.ws, options, command, path, recordings[0]); !o.ok()) {
        // The recording exists although its analysis failed; without this remark the error would
        // read as if it were lost.
        o.message += " (the recording is saved)";
        return o;
    }
    // The valve's history keeps the figures of every analysed step recording.
    valve.stepAnalysed(recordings[0].figures);
    // Comes after the figures have been handed to the valve's session, so a step outside its
    // limits is passed on there too, although the command then fails.
    return report(ctx, recordings, limits, command);
}

}  // namespace pl::cli
