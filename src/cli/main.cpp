// pneumalink-cli: the valve tool without windows, for scripts and production lines.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <vector>

#include "AnalyzeCommand.h"
#include "CliContext.h"
#include "CliManPage.h"
#include "CompareCommand.h"
#include "DeviceCommands.h"
#include "ExitCode.h"
#include "HistoryCommand.h"
#include "LogCommand.h"
#include "PortList.h"
#include "ProjectCommands.h"
#include "RecordCommand.h"
#ifdef PL_CLI_REPORT
#include "ReportCommand.h"
#endif
#include "ShownText.h"
#include "Workspace.h"
#include "engine/Device.h"
#include "session/TraceRecord.h"
#include "text/TextIds.h"

namespace {

using namespace pl::cli;

#ifndef PL_VERSION
// Used when the build passes no PL_VERSION. A build that does must pass a quoted string, because
// the value is appended to a std::string for --version and handed to the manual page.
#define PL_VERSION "0"
#endif

// These three texts are written once and used in several places: the footer of --help, the manual
// page, the HTML manual and the help command. The two-space indent is part of the text, so keep it
// when adding a line.
const char* const kExamples =
    "  pneumalink-cli ports\n"
    "  pneumalink-cli --port /dev/ttyUSB0 device-info\n"
    "  pneumalink-cli --testsio read-parameters --into job.RGL\n";
const char* const kFiles =
    "RGL_com.ini (port slots COM1..COM8 and their devices), RGL_para.ini (parameter defaults) and "
    "debug.txt (--log) are kept in the working directory; projects (.RGL) where FILE says.\n";
// Plain text that nothing here ties to the Exit constants: a code added or renumbered there needs
// its line changed here too, or the help and the manual will tell scripts the wrong number.
const char* const kExitStatus =
    "  0  done\n"
    "  1  bad arguments\n"
    "  2  communication failed, or the port cannot be opened\n"
    "  3  no valve answered\n"
    "  4  a file is missing, unreadable or not writable\n"
    "  5  the valve did not store what was written\n"
    "  6  compare: the parameter sets differ\n"
    "  7  analyze: a step figure is outside its limit\n"
    "  8  analyze: the recording holds no step to analyse, or one with damaged samples\n"
    "  9  interrupted (SIGINT, SIGTERM); the message says what the valve may now hold\n"
    "  10 the project does not allow this write (calibration write without MatrixWriteEnable)\n"
    "  11 the project holds a value that is no number or outside its range; nothing was sent\n"
    "  12 the valve's values could not be backed up before a write; nothing was written\n"
    "  13 the valve history cannot be opened, read or written; the message names it and says why\n"
    "  14 history: no such event, or the event holds no such set\n";

// Each command's help ends with an example.
std::string example(const std::string& command)
{
    return "Example:\n  " + command;
}

// Prints the outcome: the report on standard output (text or one JSON object), an error as
// one line on standard error (and, with --json, as an object on standard output too). A
// report that cannot be written is an error of its own: scripts must not take silence for
// success.
int finish(const CliContext& ctx, Outcome outcome)
{
    // Shortened before the branches, so that the JSON object and the line on standard error carry
    // the same message. Control characters are left alone until the terminal output at the end; in
    // JSON the library's own escaping deals with them.
    if (!outcome.ok()) outcome.message = shown_text::cut(outcome.message, shown_text::kMessageLimit);
    if (ctx.options.json) {
        Report::Json out = ctx.report.json();
        if (!outcome.ok()) {
            // Added to whatever the command had already reported, so results gathered before the
            // failure still go out beside the error.
            out["Error"] = outcome.message;
            out["ExitCode"] = outcome.code;
        }
        // Texts from files need not be UTF-8; the report still goes out.
        std::cout << out.dump(2, ' ', false, Report::Json::error_handler_t::replace) << '\n';
    } else {
        ctx.report.write(std::cout);
    }
    // Buffered output can fail as late as the flush, so the stream is tested only after it.
    // Without the flush, a full disk behind a redirect could go unnoticed and the run would still
    // exit as a success.
    std::cout.flush();
    // Only a success is replaced. A command that has already failed keeps its own code and
    // message, so a script still learns the first cause.
    if (!std::cout && outcome.ok()) {
        // Copied first, because building the message allocates memory and may change errno.
        const int error = errno;
        outcome = Outcome::fail(ExitFile,
                                std::string("the command completed, but its report could not be written to "
                                            "standard output: ") +
                                    std::strerror(error));
    }
    // Values in a message are escaped where they are put in; what else reaches the terminal
    // carries no control character but the message's own line breaks.
    if (!outcome.ok()) std::cerr << "pneumalink-cli: " << shown_text::terminalSafe(outcome.message) << '\n';
    return outcome.code;
}

}  // namespace

int main(int argc, char** argv)
{
    // The workspace is created first and so destroyed last, after the device that was built with
    // its testMode flag. Both exist before the options are parsed, which is why the choice of the
    // simulator is put into the flag only later on.
    auto ws = std::make_unique<pl::Workspace>();
    auto device = std::make_unique<pl::engine::Device>(ws->flags.testMode);
    std::error_code ec;
    // With an error code, current_path does not throw: if the working directory cannot be
    // determined, the directory is an empty string and the program goes on.
    CliContext ctx{*ws, *device, {}, std::filesystem::current_path(ec).string(), {}};
    // A reference, so the options parsed below land directly in ctx, where the commands and
    // finish() read them.
    CliOptions& opt = ctx.options;

    CLI::App app{"Configures and diagnoses a pressure regulator valve on a serial line.", "pneumalink-cli"};
    // Subcommands take this setting over when they are created, so it has to come before the first
    // add_subcommand. It lets the general options follow the command too: "status --port
    // /dev/ttyUSB0" works like "--port /dev/ttyUSB0 status".
    app.fallthrough();
    app.require_subcommand(1);
    auto* port =
        app.add_option("--port", opt.port, "serial device of the valve, e.g. /dev/ttyUSB0")
            ->check([](const std::string& path) {
                // For CLI11 an empty return means accepted, and other text is the error message.
                // This catches, for example, a script whose variable for the device is unset.
                return path.empty() ? std::string("needs a device path, not an empty text") : std::string();
            });
    // Together with the excludes on --testsio, at most one of the three ways to reach a valve can
    // be given; two of them are a parse error. Giving none is accepted here, since commands such
    // as analyze or project show work on files.
    auto* com = app.add_option("--com", opt.com, "port slot 1..8, its device as RGL_com.ini maps it")
                    ->check(CLI::Range(1, 8))
                    ->excludes(port);
    app.add_flag("--testsio", opt.testsio, "use the built-in device simulator instead of a port")
        ->excludes(port)
        ->excludes(com);
    app.add_flag("--log", opt.log, "write every telegram and event to debug.txt");
    app.add_flag("--json", opt.json, "print one JSON object on standard output");
    app.add_flag("--quiet", opt.quiet, "show no progress line");
    app.add_flag("--no-backup", opt.noBackup,
                 "write without storing the valve's values in the valve history first (the history says so)");
    app.add_option("--history", opt.history,
                   "the valve history, a SQLite file or a postgresql:// URL (default: RGL_com.ini's, else "
                   "$XDG_DATA_HOME/pneumalink/history.sqlite, made on the first write). Commands that talk "
                   "to a valve record into it and back the valve up there before a write; history commands "
                   "read it");
    // The flag makes parse() throw CallForVersion, so it works without a command beside it.
    app.set_version_flag("--version", std::string("pneumalink-cli ") + PL_VERSION,
                         "print the version and exit");
    app.footer(std::string("Examples:\n") + kExamples + "\nFiles:\n  " + kFiles + "\nExit status:\n" +
               kExitStatus + "\nMore in the manual: pneumalink-cli help TOPIC\n");
    const man_page::Notes notes{kExamples, kFiles, kExitStatus};

    // Set by the chosen command's callback and called only near the end of main. The callbacks run
    // inside parse(), before the simulator flag is set and debug.txt is opened, so they must only
    // store the work, not do it. The stored lambdas hold references to main's variables, so the
    // option variables have to be declared at this level and not in an inner block.
    std::function<Outcome()> action;

    // A vector, so one call can assign several slots, e.g. --assign COM1=/dev/ttyUSB0
    // COM2=/dev/ttyUSB1.
    std::vector<std::string> portAssignments;
    auto* portsCmd = app.add_subcommand(
        "ports", "list the serial devices (stable name, description, USB ids) and the port slots");
    portsCmd->add_option("--assign", portAssignments,
                         "give a slot a device in RGL_com.ini first, e.g. COM1=DEVICE");
    portsCmd->footer(example("pneumalink-cli ports --assign COM2=/dev/serial/by-id/usb-...-if00-port0"));
    portsCmd->callback([&] { action = [&] { return port_list::list(ctx, portAssignments); }; });

    // Stays empty without --into, and is handed to the command like that.
    std::string into;
    auto* readCmd = app.add_subcommand("read-parameters", "read and print the valve's parameter set");
    readCmd->footer(example("pneumalink-cli --port /dev/ttyUSB0 read-parameters --into job.RGL"));
    readCmd->add_option("--into", into, "copy the set into this project (.RGL) and save it");
    readCmd->callback([&] { action = [&] { return device_commands::readParameters(ctx, into); }; });

    std::string writeFile;
    auto* writeCmd = app.add_subcommand("write-parameters", "write a project's parameter set and verify it");
    writeCmd->footer(example("pneumalink-cli --com 2 write-parameters job.RGL"));
    writeCmd->add_option("FILE", writeFile, "project file (.RGL)")->required();
    writeCmd->callback([&] { action = [&] { return device_commands::writeParameters(ctx, writeFile); }; });

    std::string setName;
    auto* selectCmd = app.add_subcommand("select-set", "switch the valve to its factory or custom set");
    selectCmd->footer(example("pneumalink-cli --port /dev/ttyUSB0 select-set custom"));
    selectCmd->add_option("SET", setName, "factory or custom")
        ->required()
        ->check(CLI::IsMember({"factory", "custom"}));
    // The command takes a yes or no for factory. The IsMember check has already refused other
    // words, so false can only mean custom.
    selectCmd->callback(
        [&] { action = [&] { return device_commands::selectSet(ctx, setName == "factory"); }; });

    auto* infoCmd = app.add_subcommand("device-info", "read and print the valve's identity and counters");
    infoCmd->footer(example("pneumalink-cli --port /dev/ttyUSB0 device-info"));
    infoCmd->callback([&] { action = [&] { return device_commands::deviceInfo(ctx); }; });
    auto* statusCmd = app.add_subcommand("status", "read and print the valve's status and LEDs");
    statusCmd->footer(example("pneumalink-cli --com 1 --json status"));
    statusCmd->callback([&] { action = [&] { return device_commands::status(ctx); }; });

    // Kept as text because the argument may also be the word off. No range check is attached here,
    // so the command receives exactly what was typed.
    std::string setpointValue;
    auto* setpointCmd = app.add_subcommand("setpoint", "send a serial setpoint, or switch it off");
    setpointCmd->footer(example("pneumalink-cli --port /dev/ttyUSB0 setpoint 42.5"));
    setpointCmd->add_option("PERCENT", setpointValue, "0..100 (cut to the half percent below), or off")
        ->required();
    setpointCmd->callback([&] { action = [&] { return device_commands::setpoint(ctx, setpointValue); }; });

    auto* testCmd = app.add_subcommand("test-function", "read or write the valve's test function");
    testCmd->footer(example("pneumalink-cli --port /dev/ttyUSB0 test-function read"));
    // The parent has no callback of its own; read or write sets the action. Without this line a
    // bare test-function would parse, leave the action empty and end without any message.
    testCmd->require_subcommand(1);
    auto* testRead = testCmd->add_subcommand("read", "read which test function the valve runs");
    testRead->footer(example("pneumalink-cli --port /dev/ttyUSB0 test-function read"));
    testRead->callback([&] { action = [&] { return device_commands::testFunctionRead(ctx); }; });
    std::string testMode;
    std::string testSeconds;
    auto* testWrite = testCmd->add_subcommand("write", "start or stop a test function");
    testWrite->footer(example("pneumalink-cli --port /dev/ttyUSB0 test-function write ramp 2.5"));
    testWrite->add_option("MODE", testMode, "off, ramp, step or multistep")
        ->required()
        ->check(CLI::IsMember({"off", "ramp", "step", "multistep"}));
    testWrite->add_option("SECONDS", testSeconds, "ramp or step time 0..20 s (default 1.0)");
    testWrite->callback([&] {
        // The words off, ramp, step and multistep become 0, 1, 2 and 3. The check above leaves off
        // as the one word that can reach the final 0.
        const int mode = testMode == "ramp" ? 1 : testMode == "step" ? 2 : testMode == "multistep" ? 3 : 0;
        // The variable mode lives only as long as this callback, while the action runs after
        // parsing. It is therefore captured by value; a reference to it would dangle.
        action = [&, mode] { return device_commands::testFunctionWrite(ctx, mode, testSeconds); };
    });

    record_command::Options record;
    auto* recordCmd = app.add_subcommand("record", "record one acquisition into a project");
    recordCmd->add_option("FILE", record.path, "project file (.RGL) with the scope set-up")->required();
    recordCmd->add_option("--mode", record.mode, "step, ramp or trigger (overrides the project's mode)")
        ->check(CLI::IsMember({"step", "ramp", "trigger"}));
    recordCmd->add_option("--csv", record.csv, "also write the samples to this CSV file");
    recordCmd->add_option("--timeout", record.timeout, "seconds to wait (a roll recording records this long)")
        ->check(CLI::PositiveNumber);
    // The same function gives analyze its options; here they are stored in record.analysis and the
    // last argument is true, there it is false.
    analyze_command::addOptions(*recordCmd, record.analysis, true);
    // After the analysis options, whose notes come first.
    recordCmd->footer(recordCmd->get_footer() + "\n\n" +
                      "A step or ramp sample spoiled on the line is a gap (empty CSV fields; the analysis "
                      "skips it); up to 1 % of the samples may be gaps, and their count goes to standard "
                      "error. Ctrl-C or SIGTERM stops the recording (exit 9); a valve that has gone silent "
                      "is given up on after a second, and a second Ctrl-C ends at once.\n\n" +
                      example("pneumalink-cli --port /dev/ttyUSB0 record job.RGL --mode step --csv job.csv"));
    recordCmd->callback([&] { action = [&] { return record_command::run(ctx, record); }; });

    log_command::Options logOptions;
    auto* logCmd = app.add_subcommand(
        "log",
        "record the valve's roll stream into a log file for hours (until --duration, Ctrl-C or SIGTERM)");
    logCmd
        ->add_option("--rate", logOptions.rate,
                     "sample period: 4ms, 10ms, 20ms, 40ms, 100ms or 200ms (default 4ms)")
        ->check(CLI::IsMember({"4ms", "10ms", "20ms", "40ms", "100ms", "200ms"}));
    logCmd->add_option(
        "--channels", logOptions.channels,
        "the signal each analog channel shows, by its number in the scope set-up: four numbers, "
        "e.g. 1,0,0,4");
    logCmd->add_option("--duration", logOptions.duration, "how long to log, e.g. 12h, 90m, 45s");
    // Not marked as required: log export is parsed through this same command, and a required --out
    // would make it fail. The action below checks for it instead.
    logCmd->add_option("--out", logOptions.out, "log file to write");
    logCmd->add_flag("--force", logOptions.force, "replace an existing log file");
    logCmd->footer(
        "A spoiled sample, a lost stream or a device that vanished and came back restart the stream; the "
        "time without samples is recorded as a gap. The file stays readable after Ctrl-C, SIGTERM or a full "
        "disk, and may be read (log export, the desktop's long-term view) while it is written.\n\n" +
        example("pneumalink-cli --port /dev/ttyUSB0 log --rate 4ms --duration 12h --out night.pllog"));
    log_command::ExportOptions logExport;
    // An optional subcommand, as log sets no require_subcommand: log on its own records, while log
    // export converts an existing file.
    auto* logExportCmd = logCmd->add_subcommand("export", "write a log's samples and gaps as CSV or JSON");
    logExportCmd->add_option("FILE", logExport.path, "log file")->required();
    logExportCmd->add_option("--csv", logExport.csv, "CSV file to write");
    // Inside log export this name hides the general --json flag and needs a file name. To get the
    // report as JSON as well, put the flag before the command: pneumalink-cli --json log export
    // night.pllog --json night.json.
    logExportCmd->add_option("--json", logExport.json, "JSON file to write");
    logExportCmd->add_option("--from", logExport.from,
                             "start: time from the log's start (90s, 2h) or UTC time");
    logExportCmd->add_option("--to", logExport.to, "end: time from the log's start or UTC time");
    logExportCmd->footer(
        example("pneumalink-cli log export night.pllog --csv night.csv --from 2h --to 2h5m"));
    logExportCmd->callback([&] { action = [&] { return log_command::exportLog(ctx, logExport); }; });
    logCmd->callback([&] {
        // This callback runs for log export as well, after the one of export itself. Returning
        // here keeps it from replacing the export's action with a recording.
        if (logExportCmd->parsed()) return;
        action = [&] {
            // Returned as an outcome, so it passes through finish() like other command errors and
            // with --json also appears in the JSON object.
            if (logOptions.out.empty()) return Outcome::fail(ExitUsage, "log: give --out FILE");
            return log_command::run(ctx, logOptions);
        };
    });

    analyze_command::Options analyze;
    auto* analyzeCmd = app.add_subcommand("analyze", "print the step figures of a project's step recording");
    analyzeCmd->add_option("FILE", analyze.path, "project file (.RGL) with a step recording")->required();
    analyzeCmd->add_option("--reference", analyze.reference,
                           "a second project whose figures are shown beside");
    analyze_command::addOptions(*analyzeCmd, analyze, false);
    // A call of footer() replaces the old text, so the notes that addOptions left there are read
    // back and put first.
    analyzeCmd->footer(analyzeCmd->get_footer() + "\n\n" +
                       example("pneumalink-cli analyze job.RGL --reference good.RGL"));
    analyzeCmd->callback([&] { action = [&] { return analyze_command::run(ctx, analyze); }; });

    // One variable serves both read and write, since a run can choose only one of them. The bool
    // passed to calibration() tells the directions apart: false reads from the valve, true writes
    // to it.
    std::string calibrationFile;
    auto* calCmd = app.add_subcommand("calibration", "transfer the calibration matrices");
    calCmd->footer(example("pneumalink-cli --port /dev/ttyUSB0 calibration read job.RGL"));
    calCmd->require_subcommand(1);
    auto* calRead = calCmd->add_subcommand("read", "read the matrices into the project's echoes");
    calRead->footer(example("pneumalink-cli --port /dev/ttyUSB0 calibration read job.RGL"));
    calRead->add_option("FILE", calibrationFile, "project file (.RGL)")->required();
    calRead->callback(
        [&] { action = [&] { return device_commands::calibration(ctx, false, calibrationFile); }; });
    auto* calWrite = calCmd->add_subcommand("write", "write the project's target matrices to the valve");
    calWrite->footer(example("pneumalink-cli --port /dev/ttyUSB0 calibration write job.RGL"));
    calWrite->add_option("FILE", calibrationFile, "project file (.RGL)")->required();
    calWrite->callback(
        [&] { action = [&] { return device_commands::calibration(ctx, true, calibrationFile); }; });

    auto* projectCmd = app.add_subcommand("project", "create, show or edit a project file");
    projectCmd->footer(example("pneumalink-cli project show job.RGL"));
    projectCmd->require_subcommand(1);
    // The subcommands new, show and set bind FILE to this same variable, which works because
    // require_subcommand(1) admits just one of them in a run.
    std::string projectFile;
    std::string projectName;
    bool force = false;
    auto* newCmd = projectCmd->add_subcommand("new", "create a project with the defaults of RGL_para.ini");
    newCmd->footer(example("pneumalink-cli project new job.RGL --name \"Line 4\""));
    newCmd->add_option("FILE", projectFile, "project file to create")->required();
    newCmd->add_option("--name", projectName, "project name (at most 24 characters)");
    newCmd->add_flag("--force", force, "replace an existing file");
    newCmd->callback(
        [&] { action = [&] { return project_commands::create(ctx, projectFile, projectName, force); }; });
    auto* showCmd = projectCmd->add_subcommand("show", "print every block of a project");
    showCmd->footer(example("pneumalink-cli project show job.RGL"));
    showCmd->add_option("FILE", projectFile, "project file (.RGL)")->required();
    showCmd->callback([&] { action = [&] { return project_commands::show(ctx, projectFile); }; });
    std::vector<std::string> assignments;
    auto* setCmd = projectCmd->add_subcommand("set", "set parameter and scope set-up fields");
    setCmd->footer(example("pneumalink-cli project set job.RGL PROPORTIONAL_GAIN=2.5 AcquisitionTime=2"));
    // Positionals are filled in the order of their declaration, so FILE must stay ahead of
    // ASSIGNMENTS: the first word is the project, the words after it are the NAME=VALUE pairs.
    setCmd->add_option("FILE", projectFile, "project file (.RGL)")->required();
    setCmd->add_option("ASSIGNMENTS", assignments, "NAME=VALUE, e.g. PROPORTIONAL_GAIN=2.5")->required();
    setCmd->callback([&] { action = [&] { return project_commands::set(ctx, projectFile, assignments); }; });

    std::string compareFirst;
    // Left empty when OTHER is not given, which is how the command can tell a comparison with the
    // valve from one of two files.
    std::string compareSecond;
    auto* compareCmd = app.add_subcommand(
        "compare",
        "list the parameters two sets hold differently: two projects, or a project and the valve (exit code "
        "6 when any differs)");
    compareCmd->add_option("FILE", compareFirst, "project file (.RGL)")->required();
    compareCmd->add_option("OTHER", compareSecond, "a second project file; without it, the valve's set");
    compareCmd->footer(
        "Values are shown as the Parameters dialog shows them. Exit code 0: every parameter is the same; 6: "
        "some differ (listed); the other codes as for every command.\n\n" +
        example("pneumalink-cli --port /dev/ttyUSB0 compare job.RGL"));
    compareCmd->callback(
        [&] { action = [&] { return compare_command::run(ctx, compareFirst, compareSecond); }; });

#ifdef PL_CLI_REPORT
    // Without PL_CLI_REPORT neither report nor plot is defined: the parser refuses both names, and
    // the help and manual made from app do not list them.
    report_command::Options reportOptions;
    auto* reportCmd = app.add_subcommand("report", "draw a project's printed report into a PDF file");
    reportCmd->add_option("FILE", reportOptions.project, "project file (.RGL)")->required();
    // This list is what stops a mistyped word: report() recognises parameters and scope and treats
    // anything else as all pages. A new word therefore has to be added in both places.
    reportCmd->add_option("--pages", reportOptions.pages, "all, parameters or scope (default all)")
        ->check(CLI::IsMember({"all", "parameters", "scope"}));
    reportCmd->add_option("--pdf", reportOptions.pdf, "PDF file to write (replaced when it exists)")
        ->required();
    reportCmd->footer(example("pneumalink-cli report job.RGL --pages parameters --pdf job.pdf"));
    reportCmd->callback([&] { action = [&] { return report_command::report(ctx, reportOptions); }; });
    std::string plotProject;
    std::string plotPng;
    auto* plotCmd =
        app.add_subcommand("plot", "draw the scope picture of a project's recording into a PNG file");
    plotCmd->add_option("FILE", plotProject, "project file (.RGL)")->required();
    plotCmd->add_option("--png", plotPng, "PNG file to write (replaced when it exists)")->required();
    plotCmd->footer(example("pneumalink-cli plot job.RGL --png job.png"));
    plotCmd->callback([&] { action = [&] { return report_command::plot(ctx, plotProject, plotPng); }; });
#endif

    // Gets the same app and the same action variable as the commands above. It has to stay ahead
    // of the --man and --manual-html branches, which render app as it is defined by then.
    history_command::add(app, ctx, action);

    std::string helpTopic;
    auto* helpCmd = app.add_subcommand(
        "help", "show the manual's part on a command, or on options, exit-codes, files or serial-access");
    helpCmd->add_option("TOPIC", helpTopic, "a command's name, options, exit-codes, files or serial-access");
    helpCmd->footer(example("pneumalink-cli help record"));
    helpCmd->callback([&] {
        action = [&] {
            std::string out;
            // Whatever text was put into out is reported even if the topic is unknown, and the
            // usage error follows it.
            const bool known = help_topic::print(app, helpTopic, notes, out);
            // Through the report, so --json prints one JSON object here as everywhere.
            std::vector<std::string> lines;
            // Splits the text at its line breaks. "a\n\nb" gives "a", "" and "b": the last search
            // finds nothing, so min() ends that line at the size, and start then moves past the
            // end and stops the loop. A final line break adds no empty line.
            for (std::size_t start = 0; start < out.size();) {
                const std::size_t end = std::min(out.find('\n', start), out.size());
                lines.push_back(out.substr(start, end - start));
                start = end + 1;
            }
            ctx.report.addJson("Help", out, std::move(lines));
            return known ? Outcome::done() : Outcome::fail(ExitUsage, "no help topic " + helpTopic);
        };
    });

    // The build makes the manual page and the manual's reference from this very definition; not
    // for users, so not in --help.
    if (argc == 2 && std::string(argv[1]) == "--man") {
        std::cout << man_page::render(app, PL_VERSION, notes);
        return ExitDone;
    }
    // Like --man, this is recognised only as the sole argument and ahead of parse(), which does
    // not know it; with another argument beside it, the parser refuses it.
    if (argc == 2 && std::string(argv[1]) == "--manual-html") {
        std::cout << man_page::html(app, notes);
        return ExitDone;
    }
    // CLI11 signals --help and --version with exceptions that derive from ParseError, so their
    // handlers must come before the general one. Caught there, a request for help would end with
    // ExitUsage instead of success.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        // Prints the error and returns CLI11's own number, which is dropped so that every parse
        // error ends with the one documented code for bad arguments.
        app.exit(e);
        return ExitUsage;
    }
    // Calling an empty std::function would throw, so a run in which no callback has set an action
    // ends here as a usage error.
    if (!action) return ExitUsage;

    // Sets the lowest bit and leaves the others as they are. This has to happen before action()
    // runs, since that is where the commands work with the device.
    if (opt.testsio) ws->flags.testMode.fetch_or(1);
    if (opt.log) {
        std::string title = pl::text::Texts::builtIn(pl::text::id::ProgramTitle);
        if (opt.testsio) title += " TESTMODE ";
        // Set ahead of open(), which is given these flags.
        ws->flags.traceEnabled = true;
        // A trace that cannot be opened does not stop the command. The notice goes to standard
        // error, so with --json standard output still holds a single object.
        if (!pl::session::trace_record::open(*device, ws->flags, ctx.directory, title)) {
            std::cerr << "pneumalink-cli: cannot open debug.txt in " << ctx.directory
                      << "; continuing without it\n";
        }
    }
    // The action has completed before finish() starts, so the report it filled in ctx is whole
    // when it is printed. The code is kept in a variable so that the trace can be closed before
    // main returns.
    const int code = finish(ctx, action());
    // Reached without --log as well. It has to stay ahead of the return, which destroys the
    // device.
    pl::session::trace_record::close(*device);
    return code;
}
