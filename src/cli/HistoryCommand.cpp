/*
 * Adds the history command, whose subcommands answer from the store of past valve events. Parsing
 * only fills one shared HistoryArgs and leaves a guarded call in the caller's action; the store is
 * opened when that action runs. A runner then opens the store, fills ctx.report and returns an
 * Outcome, while a HistoryError thrown on the way is turned into an exit code by the guard. Export
 * and restore build a project in ctx.ws from an event's set, replacing what the workspace held,
 * and restore passes it on to the ordinary write command.
 */
#include "HistoryCommand.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <limits>
#include <memory>

#include "BlockReport.h"
#include "DeviceCommands.h"
#include "FieldCatalog.h"
#include "ProjectStore.h"
#include "ShownText.h"
#include "analysis/StepFigures.h"
#include "history/HistoryError.h"
#include "history/HistorySetting.h"
#include "history/HistoryStore.h"
#include "history/StepTrend.h"
#include "session/ProjectSession.h"
#include "text/TextIds.h"
#include "values/ParameterDiff.h"
#include "values/ValueRules.h"

namespace pl::cli {

namespace {

// One struct serves all the subcommands. They can share fields because exactly one subcommand is
// accepted per run.
struct HistoryArgs {
    std::int64_t serial = -1;    // --valve; -1: every valve
    std::int64_t limit = 10000;  // --limit: the newest events shown; 0: all
    // An event id, except for trend, which puts the valve's serial number here.
    std::int64_t first = 0;
    // The second event of diff; 0 stands for none given and selects the comparison within a single
    // write.
    std::int64_t second = 0;
    bool written = false;
    std::string project;
};

// A location given on the command line wins over the one looked up from the settings in
// ctx.directory.
std::string historyLocation(const CliContext& ctx)
{
    return ctx.options.history.empty() ? history::history_setting::location(ctx.directory)
                                       : ctx.options.history;
}

// Opens the history for reading; a missing default file is an empty history.
std::unique_ptr<history::HistoryStore> historyOpen(const CliContext& ctx)
{
    history::HistoryStore::Options reading;
    // Looking something up must not leave a new, empty history behind.
    reading.create = false;
    return history::HistoryStore::open(historyLocation(ctx), reading);
}

// An event that does not exist gets its own exit code, so a script can tell a wrong id (14) from a
// history that cannot be used (13).
Outcome historyFailure(const std::string& command, const history::HistoryError& e)
{
    const int code = e.kind() == history::HistoryError::Kind::NotFound ? ExitNoEvent : ExitHistory;
    return Outcome::fail(code, command + ": valve history " + shown_text::value(e.what()));
}

// Padded columns, as `compare` prints its table. `cells(i, row)` fills row i's cells, the header
// first. Each row is made twice, once for the widths and once for its line, so that a long
// list never holds every cell of it at once.
template <class Cells>
std::vector<std::string> historyTableOf(std::size_t count, const Cells& cells)
{
    std::vector<std::size_t> width;
    // The same row object is handed to `cells` each time and is not cleared in between, so `cells`
    // must assign it whole; appending would carry the previous row's cells along.
    std::vector<std::string> row;
    for (std::size_t r = 0; r < count; ++r) {
        cells(r, row);
        // Rows may differ in length. The width list only grows, so a short row does not drop
        // columns found earlier.
        width.resize(std::max(width.size(), row.size()));
        for (std::size_t i = 0; i < row.size(); ++i) width[i] = std::max(width[i], row[i].size());
    }
    // Counts a gap after the last column too, so this is an upper bound that spares the line from
    // growing while it is filled.
    std::size_t lineWidth = 0;
    for (const std::size_t w : width) lineWidth += w + 2;
    std::vector<std::string> lines;
    lines.reserve(count);
    for (std::size_t r = 0; r < count; ++r) {
        // This pass must yield the same cells as the first. A longer cell would make the unsigned
        // subtraction below wrap round to a huge padding.
        cells(r, row);
        std::string line;
        line.reserve(lineWidth);
        for (std::size_t i = 0; i < row.size(); ++i) {
            line += row[i];
            // Pads to the column width plus a gap of two: "42" in a column 4 wide gets 4 - 2 + 2 =
            // 4 blanks. The last cell gets none.
            if (i + 1 < row.size()) line.append(width[i] - row[i].size() + 2, ' ');
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        lines.push_back(std::move(line));
    }
    return lines;
}

// For tables already held in memory; each row is copied when its turn comes, so the caller's rows
// stay as they are.
std::vector<std::string> historyTable(const std::vector<std::vector<std::string>>& rows)
{
    return historyTableOf(rows.size(),
                          [&rows](std::size_t r, std::vector<std::string>& row) { row = rows[r]; });
}

// What an event's state column says: how a write ended and whether it was backed up.
std::string historyStateText(const history::EventSummary& s)
{
    // Only the two kinds of write have an ending and a backup to tell of; for the others the
    // column stays blank.
    if (s.kind != history::EventKind::ParametersWrite && s.kind != history::EventKind::CalibrationWrite)
        return "";
    std::string text(history::stateName(s.state));
    // Only the table uses this word. The JSON form, and `show`, which is built from it, keep the
    // name stateName gives.
    if (s.state == history::WriteState::Pending) text = "unfinished";
    return text + (s.backedUp ? ", backed up" : ", no backup (opted out)");
}

// `show` walks these keys as well and picks out "Time" by name, so a renamed key has to be changed
// there too. Text goes in as stored here, while the table row passes it through shown_text.
Report::Json historySummaryJson(const history::EventSummary& s)
{
    return {{"Id", s.id},
            {"Time", history::isoTime(s.timeMs)},
            {"Serial", s.valve.serial},
            {"Type", s.valve.type},
            {"Event", history::kindName(s.kind)},
            {"State", history::stateName(s.state)},
            {"BackedUp", s.backedUp},
            {"User", s.origin.user},
            {"Station", s.origin.station},
            {"Program", s.origin.program},
            {"Version", s.origin.version}};
}

// The eight cells must keep the order of the header row in historyList, since nothing else ties
// them together.
std::vector<std::string> historySummaryRow(const history::EventSummary& s)
{
    return {std::to_string(s.id),
            history::timeText(s.timeMs),
            std::to_string(s.valve.serial),
            shown_text::value(s.valve.type),
            std::string(history::kindName(s.kind)),
            historyStateText(s),
            shown_text::value(s.origin.user) + "@" + shown_text::value(s.origin.station),
            shown_text::value(s.origin.program) + " " + shown_text::value(s.origin.version)};
}

Outcome historyList(CliContext& ctx, const HistoryArgs& args)
{
    auto store = historyOpen(ctx);
    // Any negative serial selects every valve, not just the default -1.
    const std::optional<std::int64_t> serial =
        args.serial >= 0 ? std::optional<std::int64_t>(args.serial) : std::nullopt;
    // One event more than shown says whether there are older ones; only then are they
    // counted, which reads the whole history.
    const bool limited = args.limit > 0 && args.limit < std::numeric_limits<std::int64_t>::max();
    // A count of 0 asks for all events. With --limit 3 and five events stored, four are fetched,
    // which proves there are older ones; one is dropped, count() gives 5, and the closing line
    // speaks of 2 older events.
    auto events = store->events(serial, limited ? static_cast<std::size_t>(args.limit) + 1 : 0);
    const bool older = limited && static_cast<std::int64_t>(events.size()) > args.limit;
    // The events run oldest first, so the surplus one is at the front.
    if (older) events.erase(events.begin());
    const std::int64_t total = older ? store->count(serial) : static_cast<std::int64_t>(events.size());
    ctx.report.addText("History", store->name());
    Report::Json list = Report::Json::array();
    std::vector<std::string> lines;
    // Only the form that is printed: a long history makes many rows.
    if (ctx.options.json) {
        for (const history::EventSummary& s : events) list.push_back(historySummaryJson(s));
    } else if (!events.empty()) {
        // One row more than there are events, for the header, hence the index r - 1. Without
        // events no header is made either.
        lines = historyTableOf(events.size() + 1, [&events](std::size_t r, std::vector<std::string>& row) {
            if (r == 0) {
                row = {"Id", "Time (UTC)", "Serial", "Type", "Event", "Write", "User@Station", "Program"};
            } else {
                row = historySummaryRow(events[r - 1]);
            }
        });
    }
    // Count is what is listed and Total what the history holds for the chosen valves. JSON readers
    // learn of left-out events by comparing the two.
    ctx.report.addInt("Count", static_cast<std::int64_t>(events.size()));
    ctx.report.addInt("Total", total);
    if (total > static_cast<std::int64_t>(events.size())) {
        lines.push_back(std::to_string(total - static_cast<std::int64_t>(events.size())) +
                        " older events not shown (--limit 0 shows all)");
    }
    ctx.report.addJson("Events", std::move(list), std::move(lines));
    return Outcome::done();
}

// A figure without a value is reported as null, or "not reached" in text, rather than left out, so
// each report carries the same set of keys.
void historyFigures(Report& report, const analysis::StepFigures& f)
{
    for (const analysis::FigureInfo& info : analysis::figureTable()) {
        const auto v = analysis::figureValue(f, info.figure);
        if (v) {
            report.add(std::string(info.name), *v, values::format("%.4g", *v) + " " + std::string(info.unit));
        } else {
            report.add(std::string(info.name), nullptr, "not reached");
        }
    }
}

// Prints a section only for what the event holds. For a write, the values held before come ahead
// of the written ones, so the text reads as before and after.
Outcome historyShow(CliContext& ctx, const HistoryArgs& args)
{
    auto store = historyOpen(ctx);
    const history::HistoryEvent e = store->event(args.first);
    ctx.report.addText("History", store->name());
    ctx.report.section("Event");
    const Report::Json summary = historySummaryJson(e.summary);
    for (const auto& [key, value] : summary.items()) {
        // JSON keeps the ISO time of the summary; only the text form gets the readable time with
        // its zone.
        if (key == "Time") {
            ctx.report.add(key, value, history::timeText(e.summary.timeMs) + " UTC");
        } else if (value.is_string()) {
            // dump() would put quotes round a string, so only numbers and booleans go that way:
            // BackedUp prints as true or false.
            ctx.report.addText(key, value.get<std::string>());
        } else {
            ctx.report.add(key, value, value.dump());
        }
    }
    if (e.valveInfo) {
        ctx.report.section("DeviceInfo");
        block_report::deviceInfo(ctx.report, *e.valveInfo);
    }
    if (e.heldParameters) {
        ctx.report.section("HeldParameters");
        field_catalog::reportDeviceParameters(ctx.report, *e.heldParameters);
    }
    if (e.parameters) {
        // The same member means different things by kind: the set sent for a write, the set read
        // otherwise. The heading tells them apart.
        ctx.report.section(e.summary.kind == history::EventKind::ParametersWrite ? "WrittenParameters"
                                                                                 : "Parameters");
        field_catalog::reportDeviceParameters(ctx.report, *e.parameters);
    }
    if (e.heldCalibration) {
        ctx.report.section("HeldCalibration");
        block_report::calibrationData(ctx.report, *e.heldCalibration);
    }
    if (e.calibration) {
        ctx.report.section(e.summary.kind == history::EventKind::CalibrationWrite ? "WrittenCalibration"
                                                                                  : "Calibration");
        block_report::calibrationData(ctx.report, *e.calibration);
    }
    if (e.figures) {
        ctx.report.section("StepFigures");
        historyFigures(ctx.report, *e.figures);
    }
    ctx.report.section("");
    return Outcome::done();
}

// The parameter set an event stands for: the set read, or of a write the set the valve held
// before it (the backup), or with `written` the set written.
std::optional<blocks::ParameterSet> historySetOf(const history::HistoryEvent& e, bool written)
{
    // For other kinds `written` makes no difference. A write without a backup yields an empty
    // result, which callers must report through historyNoSet; falling back to the written set
    // would let a restore send the very values it was meant to undo.
    if (e.summary.kind == history::EventKind::ParametersWrite && !written) return e.heldParameters;
    return e.parameters;
}

// Meant for use right after historySetOf came back empty, with the same event and flag. It does
// not look at the sets again, so other arguments would give a wrong reason.
Outcome historyNoSet(const std::string& command, const history::HistoryEvent& e, bool written)
{
    std::string why = "holds no parameter set";
    if (e.summary.kind == history::EventKind::ParametersWrite && !written) {
        why = "is a write without a backup (opted out): it holds no set the valve held before";
    }
    return Outcome::fail(ExitNoEvent, command + ": event " + std::to_string(e.summary.id) + " " + why);
}

// With one id it compares the two sets inside a write, with two ids the sets the events stand for.
// Either way the first name and set belong to the left column.
Outcome historyDiff(CliContext& ctx, const HistoryArgs& args)
{
    const std::string command = "history diff";
    auto store = historyOpen(ctx);
    const history::HistoryEvent a = store->event(args.first);
    std::optional<blocks::ParameterSet> first;
    std::optional<blocks::ParameterSet> second;
    std::string firstName;
    std::string secondName;
    if (args.second == 0) {
        // One write: what the valve held against what was written.
        if (a.summary.kind != history::EventKind::ParametersWrite) {
            return Outcome::fail(ExitUsage,
                                 command + ": event " + std::to_string(args.first) +
                                     " is no parameter write; name a second event to compare with");
        }
        first = a.heldParameters;
        second = a.parameters;
        if (!first) return historyNoSet(command, a, false);
        firstName = "held before " + std::to_string(args.first);
        secondName = "written by " + std::to_string(args.first);
    } else {
        const history::HistoryEvent b = store->event(args.second);
        first = historySetOf(a, false);
        // Always the held set for a write: `diff 40 42`, with 42 a write, compares event 40 with
        // what the valve held before 42, not with what 42 wrote.
        second = historySetOf(b, false);
        if (!first) return historyNoSet(command, a, false);
        if (!second) return historyNoSet(command, b, false);
        firstName = "event " + std::to_string(args.first);
        secondName = "event " + std::to_string(args.second);
    }
    const auto text = [&ctx](unsigned n) { return ctx.ws.texts.get(n); };
    // The differences name their page by a text number, so the lookup goes through the workspace's
    // texts, both here and for the page column below.
    const auto found = values::parameterDifferences(*first, *second, text);
    ctx.report.addText("First", firstName);
    ctx.report.addText("Second", secondName);
    Report::Json list = Report::Json::array();
    std::vector<std::vector<std::string>> rows{{"Page", "Parameter", firstName, secondName}};
    for (const values::ParameterDifference& d : found) {
        const std::string page = text(d.parameter->pageTitle);
        list.push_back(
            {{"Page", page}, {"Parameter", d.parameter->name}, {"First", d.first}, {"Second", d.second}});
        rows.push_back({page, d.parameter->name, d.first, d.second});
    }
    // With no differences the lines stay empty, so the text form does not show a header over
    // nothing.
    ctx.report.addJson("Differences", std::move(list),
                       found.empty() ? std::vector<std::string>{} : historyTable(rows));
    ctx.report.addInt("Count", static_cast<std::int64_t>(found.size()));
    if (found.empty()) return Outcome::done();
    // By now the report is complete. The failing outcome only carries the answer to the exit code,
    // so a script can test for differences without reading the output.
    return Outcome::fail(ExitDiffers, command + ": " + std::to_string(found.size()) + " of " +
                                          std::to_string(values::displayedParameters().size()) +
                                          " parameters differ between " + firstName + " and " + secondName);
}

// Here args.first is a serial number, not an event id. The steps of that valve are turned into
// points, each holding its values and their changes against the first recording.
Outcome historyTrend(CliContext& ctx, const HistoryArgs& args)
{
    auto store = historyOpen(ctx);
    const std::vector<history::TrendPoint> trend = history::step_trend::of(store->steps(args.first));
    ctx.report.addText("History", store->name());
    ctx.report.addInt("Serial", args.first);
    const auto& table = analysis::figureTable();
    Report::Json list = Report::Json::array();
    std::vector<std::string> header{"Id", "Time (UTC)"};
    for (const analysis::FigureInfo& info : table) {
        header.push_back(std::string(info.name) + " [" + std::string(info.unit) + "]");
    }
    std::vector<std::vector<std::string>> rows{header};
    for (std::size_t n = 0; n < trend.size(); ++n) {
        const history::TrendPoint& p = trend[n];
        Report::Json figures = Report::Json::object();
        std::vector<std::string> row{std::to_string(p.event.id), history::timeText(p.event.timeMs)};
        // The values and changes of a point are read by position in figureTable, as is the header,
        // so all three must keep the same order.
        for (std::size_t i = 0; i < table.size(); ++i) {
            const std::string name(table[i].name);
            figures[name] = {{"Value", p.value[i] ? Report::Json(*p.value[i]) : Report::Json(nullptr)},
                             {"Change", p.change[i] ? Report::Json(*p.change[i]) : Report::Json(nullptr)}};
            std::string cell = p.value[i] ? values::format("%.4g", *p.value[i]) : std::string("-");
            // The baseline row shows no change, as it would be compared with itself. A later value
            // of 2.5 that rose by 0.25 reads "2.5 (+0.25)", the sign being printed for rises as
            // well.
            if (n > 0 && p.change[i]) cell += " (" + values::format("%+.3g", *p.change[i]) + ")";
            row.push_back(std::move(cell));
        }
        list.push_back({{"Id", p.event.id},
                        {"Time", history::isoTime(p.event.timeMs)},
                        {"Baseline", n == 0},
                        {"Figures", std::move(figures)}});
        rows.push_back(std::move(row));
    }
    ctx.report.addInt("Count", static_cast<std::int64_t>(trend.size()));
    std::vector<std::string> lines;
    if (!trend.empty()) {
        lines = historyTable(rows);
        lines.push_back("The first recording is the baseline; changes against it in brackets.");
    }
    ctx.report.addJson("Recordings", std::move(list), std::move(lines));
    // Checked after the report is filled, so a valve without recordings still yields a Count of 0
    // and an empty list along with the exit code.
    if (trend.empty()) {
        return Outcome::fail(ExitNoEvent, "history trend: no step recording of valve " +
                                              std::to_string(args.first) + " in " +
                                              shown_text::value(store->name()));
    }
    return Outcome::done();
}

// A project with the profile's defaults holding the event's set and the valve's identity.
Outcome historyIntoProject(CliContext& ctx, const std::string& command, const history::HistoryEvent& e,
                           const blocks::ParameterSet& set)
{
    Workspace& ws = ctx.ws;
    files::ProjectFileHooks noHooks;
    session::startNewProject(ws, text::Texts::builtIn(text::id::UnknownName), noHooks);
    // A profile problem is only a warning on standard error and does not stop the command, because
    // the parameter set is replaced by the event's own below.
    if (const files::ProfileProblem problem = session::loadParameterProfile(ws, ctx.directory, false)) {
        std::cerr << command << ": " << problem.describe() << '\n';
    }
    // Must come after the new project and the profile are set up, or their defaults would
    // overwrite the event's values.
    ws.parameterSet = set;
    // The mark belongs to a set just read from the valve. This one comes from the history, so it
    // must not pass for a fresh read.
    ws.parameterSet.READ_VALID = 0;
    // An event without valve information leaves the identity as the new project set it.
    if (e.valveInfo) ws.deviceInfo = *e.valveInfo;
    return Outcome::done();
}

// The set is looked up before the workspace or the project file is touched, so an event without
// one leaves an existing file alone. The report is filled only once the save has succeeded.
Outcome historyExport(CliContext& ctx, const HistoryArgs& args)
{
    const std::string command = "history export";
    auto store = historyOpen(ctx);
    const history::HistoryEvent e = store->event(args.first);
    const auto set = historySetOf(e, args.written);
    if (!set) return historyNoSet(command, e, args.written);
    if (Outcome o = historyIntoProject(ctx, command, e, *set); !o.ok()) return o;
    if (Outcome o = project_store::save(ctx, ctx.ws, command, args.project); !o.ok()) return o;
    ctx.report.addInt("Event", args.first);
    ctx.report.addText("Project", args.project);
    return Outcome::done();
}

// Looks up the set, saves it as a temporary project and hands that file to the write command. Each
// step runs only if the one before it succeeded, and the first failure becomes the result.
Outcome historyRestore(CliContext& ctx, const HistoryArgs& args)
{
    const std::string command = "history restore";
    std::optional<blocks::ParameterSet> set;
    // Declared outside the block below because the event and its set are needed after the store is
    // gone. Closing the store there means it is not held open during the exchange with the valve.
    history::HistoryEvent e;
    {
        auto store = historyOpen(ctx);
        e = store->event(args.first);
        set = historySetOf(e, args.written);
    }
    if (!set) return historyNoSet(command, e, args.written);
    // Through a project, so the set goes the way of every write: checked, backed up, sent and
    // read back.
    std::string folder = (std::filesystem::temp_directory_path() / "pneumalink-restore-XXXXXX").string();
    // mkdtemp replaces the six X in place, so `folder` holds the real path afterwards. Each run
    // gets a folder of its own, and two restores of the same event do not share a file.
    if (::mkdtemp(folder.data()) == nullptr) {
        return Outcome::fail(ExitFile, command + ": cannot make a temporary folder: " + std::strerror(errno));
    }
    const std::string project = folder + "/history-" + std::to_string(args.first) + ".RGL";
    Outcome o = historyIntoProject(ctx, command, e, *set);
    if (o.ok()) o = project_store::save(ctx, ctx.ws, command, project);
    // Added before the write, so the report names the event even when the valve refuses or the
    // exchange fails.
    ctx.report.addInt("Event", args.first);
    if (o.ok()) o = device_commands::writeParameters(ctx, project);
    std::error_code ec;
    // A failed step comes through here as well, so the folder does not stay behind. The error goes
    // into `ec` and is ignored: failing to delete a temporary folder must not hide how the write
    // ended.
    std::filesystem::remove_all(folder, ec);
    return o;
}

// The returned call runs after parsing, when `command` may be gone, so that one is copied. `ctx`
// and `args` are held by reference and must still exist then. Only HistoryError is handled; other
// exceptions pass through to the caller.
std::function<Outcome()> historyGuarded(CliContext& ctx, const std::string& command,
                                        Outcome (*run)(CliContext&, const HistoryArgs&),
                                        const HistoryArgs& args)
{
    return [&ctx, command, run, &args] {
        try {
            return run(ctx, args);
        } catch (const history::HistoryError& e) {
            return historyFailure(command, e);
        }
    };
}

}  // namespace

// `ctx` and `action` are captured by reference and must outlive the parsing. The arguments live as
// long as the app's callbacks do, so the action has to run before the app is destroyed.
void history_command::add(CLI::App& app, CliContext& ctx, std::function<Outcome()>& action)
{
    // Shared by the callbacks, which the app keeps as long as it lives.
    auto args = std::make_shared<HistoryArgs>();
    auto* cmd = app.add_subcommand("history",
                                   "the valve history: every valve's reads, writes with their backups, "
                                   "calibrations and step recordings");
    // Exactly one subcommand is required; a bare `history` is refused by the parser and sets no
    // action.
    cmd->require_subcommand(1);
    cmd->footer(
        "The history is the file or server --history names, else the one RGL_com.ini names (LOCATION "
        "in section VALVE-HISTORY), else $XDG_DATA_HOME/pneumalink/history.sqlite. Exit codes: " +
        std::to_string(ExitHistory) +
        " the history cannot be opened or read (the message names it and says why); " +
        std::to_string(ExitNoEvent) + " no such event, or it holds no such set; " +
        std::to_string(ExitDiffers) +
        " diff: the sets differ.\n\nExample:\n  pneumalink-cli history list --valve 123456");
    // The callback runs once the options are parsed and only stores the call, so errors in the
    // rest of the command line surface before any history is opened.
    const auto bind = [&ctx, &action, args](CLI::App* sub, const char* command,
                                            Outcome (*run)(CliContext&, const HistoryArgs&)) {
        sub->callback(
            [&ctx, &action, args, command, run] { action = historyGuarded(ctx, command, run, *args); });
    };

    auto* list = cmd->add_subcommand("list", "list the events, oldest first");
    list->add_option("--valve", args->serial, "only the valve with this serial number");
    // Negative limits are refused while parsing, which leaves historyList with 0 for all or a
    // positive count.
    list->add_option("--limit", args->limit, "the newest events shown (default 10000; 0: all)")
        ->check(CLI::NonNegativeNumber);
    list->footer("Example:\n  pneumalink-cli history list --valve 123456 --json");
    bind(list, "history list", historyList);

    auto* show = cmd->add_subcommand("show", "print one event with every set it holds");
    show->add_option("ID", args->first, "the event's id, as list shows it")->required();
    show->footer("Example:\n  pneumalink-cli history show 42");
    bind(show, "history show", historyShow);

    auto* diff = cmd->add_subcommand("diff",
                                     "list the parameters two events' sets hold differently, as compare does "
                                     "(exit code 6 when any differs)");
    diff->add_option("ID1", args->first, "an event's id")->required();
    // Not required: when left out, `second` keeps its 0 and historyDiff takes the form for a
    // single write.
    diff->add_option("ID2", args->second,
                     "a second event's id; without it, ID1's backup against what it wrote");
    diff->footer(
        "An event stands for the set read, or of a write for the set the valve held before it.\n\nExample:\n "
        " "
        "pneumalink-cli history diff 40 42");
    bind(diff, "history diff", historyDiff);

    auto* restore = cmd->add_subcommand(
        "restore", "write an event's backed-up set back to the valve, as write-parameters does");
    restore->add_option("ID", args->first, "the event's id")->required();
    // Without the flag a restore undoes a write, with it the write is repeated. For an event that
    // is a read both give the set read.
    restore->add_flag("--written", args->written,
                      "the set the write wrote, not the one the valve held before");
    restore->footer(
        "Needs --port, --com or --testsio.\n\nExample:\n  pneumalink-cli --port /dev/ttyUSB0 history restore "
        "42");
    bind(restore, "history restore", historyRestore);

    auto* exportCmd = cmd->add_subcommand("export", "save an event's set into a new project file");
    exportCmd->add_option("ID", args->first, "the event's id")->required();
    exportCmd
        ->add_option("--project", args->project, "project file (.RGL) to write (replaced when it exists)")
        ->required();
    exportCmd->add_flag("--written", args->written,
                        "the set the write wrote, not the one the valve held before");
    exportCmd->footer("Example:\n  pneumalink-cli history export 42 --project before.RGL");
    bind(exportCmd, "history export", historyExport);

    auto* trend = cmd->add_subcommand(
        "trend", "the step figures of each recording of a valve against its first one, the baseline");
    // Stored in the field the other subcommands use for an event id; historyTrend reads it as the
    // serial number.
    trend->add_option("SERIAL", args->first, "the valve's serial number")->required();
    trend->footer("Example:\n  pneumalink-cli history trend 123456");
    bind(trend, "history trend", historyTrend);
}

}  // namespace pl::cli
