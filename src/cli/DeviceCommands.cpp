/*
 * Runs the commands that exchange data with the valve. Each checks what it can of its input first,
 * then opens a DeviceSession, sets request bits and waits for the matching notification before it
 * reads the records in ctx.ws or the session's echo. The order matters: a project is loaded before
 * the session opens, and a record is filled before the request that sends it. Parameter, set and
 * test function writes are checked against a read-back and end with ExitMismatch when it differs.
 * The setpoint and calibration writes end at the notification that the data was sent or written.
 */
#include "DeviceCommands.h"

#include <algorithm>
#include <iostream>
#include <vector>

#include "BlockReport.h"
#include "DeviceSession.h"
#include "FieldCatalog.h"
#include "ProjectStore.h"
#include "ShownText.h"
#include "session/Requests.h"
#include "session/TransferReport.h"
#include "values/RangeCheck.h"
#include "values/ValueRules.h"

namespace pl::cli {

namespace {

// Indexed by the mode number, so the order is fixed: 0 is off and 3 is multistep.
const char* const kTestFunctionNames[] = {"off", "ramp", "step", "multistep"};

// The mode may be an echo from the valve and not just a checked argument, so a number outside 0 to
// 3, such as 7, gives "unknown" instead of an index past the table.
std::string testFunctionName(int mode)
{
    return mode >= 0 && mode <= 3 ? kTestFunctionNames[mode] : "unknown";
}

// Shared by the parameter and calibration writes, both for their own range check before the port
// opens and for a value that the session's write call hands back.
Outcome refused(const std::string& command, const std::string& path, const values::OutOfRange& bad)
{
    return Outcome::fail(ExitBadValue, command + ": " + shown_text::value(path) + ": " + bad.describe() +
                                           "; nothing was sent to the valve");
}

}  // namespace

Outcome device_commands::readParameters(CliContext& ctx, const std::string& into)
{
    const std::string command = "read-parameters";
    Workspace& ws = ctx.ws;
    if (!into.empty()) {
        // Loading first means that an unreadable project ends the command before the port is
        // touched.
        if (Outcome loaded = project_store::load(ctx, ws, command, into); !loaded.ok()) return loaded;
    }
    DeviceSession session(ctx, command);
    if (Outcome o = session.open(ctx.options, ctx.directory); !o.ok()) return o;
    if (Outcome o = session.perform(session::ReqReadParameters, session::NotifyParametersRead); !o.ok())
        return o;

    // Reported before the save, so the values read are still in the report when the project cannot
    // be written.
    field_catalog::reportDeviceParameters(ctx.report, ws.deviceParameterSet);
    if (!into.empty()) {
        // Needed only as the third argument of the copy; its content is dropped afterwards.
        blocks::ParameterSet working;
        blocks::copyFromDevice(ws.deviceParameterSet, ws.parameterSet, working);
        if (Outcome saved = project_store::save(ctx, ws, command, into); !saved.ok()) return saved;
    }
    return Outcome::done();
}

Outcome device_commands::writeParameters(CliContext& ctx, const std::string& path)
{
    const std::string command = "write-parameters";
    Workspace& ws = ctx.ws;
    if (Outcome loaded = project_store::load(ctx, ws, command, path); !loaded.ok()) return loaded;
    // A damaged value would reach the valve as 0 or a wrapped byte, and the read-back would
    // compare only what was sent: refuse before the port is even opened.
    if (const auto bad = values::firstOutOfRange(ws.parameterSet)) return refused(command, path, *bad);
    DeviceSession session(ctx, command);
    if (Outcome o = session.open(ctx.options, ctx.directory); !o.ok()) return o;

    // Not run here but handed to the session with the write. It acts on the device copy, the same
    // set that the comparison below takes as the read-back.
    const auto markUntaken = [&ws] { session::transfer_report::markUntaken(ws.deviceParameterSet); };
    // The dispatcher runs the write before the read.
    if (const auto bad = session.valve().writeParameters(session::ReqReadParameters, markUntaken))
        return refused(command, path, *bad);
    // One deadline covers both waits, so write and read-back together get 180 seconds, not 180
    // each.
    const auto deadline = std::chrono::steady_clock::now() + DeviceSession::kDefaultTimeout;
    // The waits must follow the order of the notifications. waitFor drops one it was not asked
    // for, so waiting for the read first would swallow the written notification and leave the
    // second wait to run into the deadline.
    if (Outcome o = session.waitFor(session::NotifyParametersWritten, deadline); !o.ok()) return o;
    if (Outcome o = session.waitFor(session::NotifyParametersRead, deadline); !o.ok()) return o;

    // Sets what was sent, the project's set and the session's test function mode, against what
    // came back, the device copy and the echoed mode.
    const session::transfer_report::WriteCheck check = session::transfer_report::compareWrite(
        ws.parameterSet, session.valve().testFunctionMode(), ws.deviceParameterSet,
        session.valve().testFunctionEcho().mode);
    const int telegrams = check.telegrams;
    Report::Json mismatches = Report::Json::array();
    std::vector<std::string> lines;
    std::string names;
    for (const session::transfer_report::WriteMismatch& m : check.mismatches) {
        Report::Json entry{
            {"Telegram", m.telegram}, {"ReadBack", m.readBack}, {"Field", m.field}, {"Sent", m.sent}};
        // A mismatch without a received number becomes null in the JSON and "a value out of range"
        // in the text line, so it cannot be mistaken for a real 0.
        entry["Received"] = m.received ? Report::Json(*m.received) : Report::Json(nullptr);
        mismatches.push_back(std::move(entry));
        lines.push_back("MISMATCH " + m.telegram + "/" + m.readBack + " " + m.field + ": sent " +
                        std::to_string(m.sent) + ", read back " +
                        (m.received ? std::to_string(*m.received) : std::string("a value out of range")));
        names += (names.empty() ? "" : ", ") + m.telegram;
    }
    ctx.report.addInt("Telegrams", telegrams);
    // Taken before the list is moved into the report, since its size cannot be relied on after
    // that.
    const std::size_t count = mismatches.size();
    ctx.report.addJson("Mismatches", std::move(mismatches), std::move(lines));
    if (count != 0) {
        return Outcome::fail(ExitMismatch,
                             command + ": " + std::to_string(count) + " of " + std::to_string(telegrams) +
                                 " telegrams read back differently on " + session.portName() + ": " + names);
    }
    return Outcome::done();
}

Outcome device_commands::selectSet(CliContext& ctx, bool factory)
{
    const std::string command = "select-set";
    Workspace& ws = ctx.ws;
    DeviceSession session(ctx, command);
    if (Outcome o = session.open(ctx.options, ctx.directory); !o.ok()) return o;
    // The send builds its whole CA byte from the current set; start from the valve's own
    // values so only the choice changes.
    if (Outcome o = session.perform(session::ReqReadParameters, session::NotifyParametersRead); !o.ok())
        return o;
    // PARAMETER_SETTING holds 1 for the factory set and 0 for the custom set.
    const std::int32_t wanted = factory ? 1 : 0;
    // When the valve already reports the wanted set, nothing is sent and the values just read are
    // reported.
    if (ws.deviceParameterSet.PARAMETER_SETTING != wanted) {
        blocks::ParameterSet working;
        blocks::copyFromDevice(ws.deviceParameterSet, ws.parameterSet, working);
        // Has to come after the copy, which would put the valve's old choice back, and before the
        // request, which sends it.
        ws.parameterSet.PARAMETER_SETTING = wanted;
        // The one request leads to both the send and a fresh read, hence the two waits below in
        // that order under a shared deadline.
        session.request(factory ? session::kFactoryButtonBits : session::kCustomButtonBits);
        const auto deadline = std::chrono::steady_clock::now() + DeviceSession::kDefaultTimeout;
        if (Outcome o = session.waitFor(session::NotifyCustomFactorySent, deadline); !o.ok()) return o;
        if (Outcome o = session.waitFor(session::NotifyParametersRead, deadline); !o.ok()) return o;
    }
    // Comes before the check, so a valve that kept its old set still has its actual values
    // reported.
    field_catalog::reportDeviceParameters(ctx.report, ws.deviceParameterSet);
    if (ws.deviceParameterSet.PARAMETER_SETTING != wanted) {
        return Outcome::fail(ExitMismatch, command + ": the valve on " + session.portName() +
                                               " still reports the " + (factory ? "custom" : "factory") +
                                               " set");
    }
    return Outcome::done();
}

Outcome device_commands::deviceInfo(CliContext& ctx)
{
    DeviceSession session(ctx, "device-info");
    if (Outcome o = session.open(ctx.options, ctx.directory); !o.ok()) return o;
    if (Outcome o = session.perform(session::ReqReadDeviceInfo, session::NotifyDeviceInfoRead); !o.ok())
        return o;
    block_report::deviceInfo(ctx.report, ctx.ws.deviceInfo);
    return Outcome::done();
}

Outcome device_commands::status(CliContext& ctx)
{
    DeviceSession session(ctx, "status");
    if (Outcome o = session.open(ctx.options, ctx.directory); !o.ok()) return o;
    // Emptied before the request so that the report can show only what this read stores, not
    // entries left from before.
    ctx.ws.statusInfo.clear();
    if (Outcome o = session.perform(session::ReqReadStatus, session::NotifyStatusRead); !o.ok()) return o;
    block_report::statusInfo(ctx.report, ctx.ws.statusInfo);
    return Outcome::done();
}

Outcome device_commands::setpoint(CliContext& ctx, const std::string& value)
{
    const std::string command = "setpoint";
    Workspace& ws = ctx.ws;
    blocks::OperatingValues& ov = ws.operatingValues;
    if (value == "off") {
        // Only the switch changes; the setpoint value in the record stays as it was.
        ov.SerialSetpointActive = 0;
    } else {
        const std::optional<double> typed = values::parseNumber(value);
        if (!typed)
            return Outcome::fail(ExitUsage,
                                 command + ": '" + shown_text::value(value) + "' is not a number or off");
        // Adding 0.0 turns a negative zero into a plain one: clamp lets -0.0 through because it
        // does not compare below 0.0, and it would then print as "-0.0".
        const float clamped = static_cast<float>(std::clamp(*typed, 0.0, 100.0) + 0.0);
        // An entry of 42.7 becomes 42.5, and 120 is first limited to 100.
        ov.SerialSetpoint = values::halfPercentBelow(clamped);
        ov.SerialSetpointActive = 1;
        // Compares the one-decimal texts, so 42.50 passes silently while 42.7, sent as 42.5, is
        // announced. The notice goes to stderr and stays out of the report.
        if (values::format("%1.1f", double{ov.SerialSetpoint}) != values::format("%1.1f", *typed)) {
            std::cerr << command << ": " << shown_text::value(value) << " sent as "
                      << values::format("%1.1f", ov.SerialSetpoint) << '\n';
        }
    }
    DeviceSession session(ctx, command);
    if (Outcome o = session.open(ctx.options, ctx.directory); !o.ok()) return o;
    if (Outcome o = session.perform(session::ReqSerialSetpoint, session::NotifySetpointSent); !o.ok())
        return o;
    // Shows the record as it was filled above; the setpoint is not read back from the valve.
    block_report::operatingValues(ctx.report, ov);
    return Outcome::done();
}

Outcome device_commands::testFunctionRead(CliContext& ctx)
{
    DeviceSession session(ctx, "test-function read");
    if (Outcome o = session.open(ctx.options, ctx.directory); !o.ok()) return o;
    if (Outcome o = session.perform(session::ReqReadTestFunction, session::NotifyTestFunctionRead); !o.ok())
        return o;
    const session::TestFunctionEcho got = session.valve().testFunctionEcho();
    const int echo = got.mode;
    // Gives the number and its name together, for example "2 (step)". The mode is reported even
    // when the echo is not valid, so the flag on the next line has to be read with it.
    ctx.report.add("TestFunctionModeEcho", echo, std::to_string(echo) + " (" + testFunctionName(echo) + ")");
    ctx.report.addInt("TestFunctionEchoValid", got.valid ? 1 : 0);
    return Outcome::done();
}

Outcome device_commands::testFunctionWrite(CliContext& ctx, int mode, const std::string& seconds)
{
    const std::string command = "test-function write";
    Workspace& ws = ctx.ws;
    // Stays in force when no seconds are given.
    float value = 1.0f;
    if (!seconds.empty()) {
        const std::optional<double> typed = values::parseNumber(seconds);
        if (!typed)
            return Outcome::fail(ExitUsage,
                                 command + ": '" + shown_text::value(seconds) + "' is not a number");
        value = values::decimalValue(*typed, 0.0, 20.0, "%1.1f");
        // Compares texts because the value is a float: 2.3 as a float differs from 2.3 as a
        // double, yet both print as "2.3" and need no notice.
        if (values::format("%1.1f", double{value}) != values::format("%1.1f", *typed)) {
            std::cerr << command << ": " << shown_text::value(seconds) << " s sent as "
                      << values::format("%1.1f", double{value}) << " s (0.0 .. 20.0)\n";
        }
    }
    DeviceSession session(ctx, command);
    if (Outcome o = session.open(ctx.options, ctx.directory); !o.ok()) return o;
    // The write carries the controller structure, range detection and auto zero bits in the
    // same byte as the mode: take them from the valve so that only the mode changes.
    if (Outcome o = session.perform(session::ReqReadTestFunction, session::NotifyTestFunctionRead); !o.ok())
        return o;
    // The read above has filled these three in the device copy. The rest of the parameter set is
    // left alone.
    ws.parameterSet.CONTROLLER_STRUCTURE = ws.deviceParameterSet.CONTROLLER_STRUCTURE;
    ws.parameterSet.SETPOINT_RANGE_DETECTION = ws.deviceParameterSet.SETPOINT_RANGE_DETECTION;
    ws.parameterSet.AUTO_ZERO_FEEDBACK = ws.deviceParameterSet.AUTO_ZERO_FEEDBACK;
    // Mode and value must be in the session before the request bits are set, because the engine
    // may act on them at once from its own thread.
    session.valve().setTestFunction(mode, value);
    if (Outcome o = session.perform(session::ReqWriteTestFunction, session::NotifyTestFunctionWritten);
        !o.ok()) {
        return o;
    }
    // Without this second read the echo would still be the one fetched before the write, and the
    // check would judge the old mode.
    if (Outcome o = session.perform(session::ReqReadTestFunction, session::NotifyTestFunctionRead); !o.ok())
        return o;
    const int echo = session.valve().testFunctionEcho().mode;
    ctx.report.add("TestFunctionMode", mode, std::to_string(mode) + " (" + testFunctionName(mode) + ")");
    // This is the value that was sent. The check below covers the mode alone.
    ctx.report.addFloat("TestFunctionValue", value, "%1.1f");
    ctx.report.add("TestFunctionModeEcho", echo, std::to_string(echo) + " (" + testFunctionName(echo) + ")");
    if (echo != mode) {
        return Outcome::fail(ExitMismatch, command + ": the valve on " + session.portName() + " reports " +
                                               testFunctionName(echo) + " instead of " +
                                               testFunctionName(mode));
    }
    return Outcome::done();
}

Outcome device_commands::calibration(CliContext& ctx, bool write, const std::string& path)
{
    const std::string command = write ? "calibration write" : "calibration read";
    Workspace& ws = ctx.ws;
    // Needed in both directions: a write takes its targets from the project, and a read saves its
    // echoes into it.
    if (Outcome loaded = project_store::load(ctx, ws, command, path); !loaded.ok()) return loaded;
    // A reference, not a copy, so after the read at the end it shows the echoes that the engine
    // has stored meanwhile.
    const blocks::CalibrationData& c = ws.calibrationData;
    if (write) {
        // The same guard as the Calibration dialog's Write: only a project that allows it
        // (factory project files do) may replace the valve's calibration.
        if (!c.matrixWriteEnable()) {
            return Outcome::fail(ExitNotEnabled,
                                 command + ": " + shown_text::value(path) +
                                     " does not allow a calibration write (its MatrixWriteEnable is not set; "
                                     "factory project files set it); nothing was sent");
        }
        // Checked for a write only, where the targets go out to the valve. A read sends none of
        // them and may start from a project with values out of range.
        if (const auto bad = values::firstOutOfRange(c)) return refused(command, path, *bad);
    }
    DeviceSession session(ctx, command);
    if (Outcome o = session.open(ctx.options, ctx.directory); !o.ok()) return o;
    if (write) {
        const std::vector<int> rows = session::transfer_report::calibrationRows();
        std::string rowList;
        for (const int row : rows) rowList += (rowList.empty() ? "" : ",") + std::to_string(row);
        // Announced on stderr before anything is sent, so the user sees which rows and targets go
        // to which port even if the write then fails.
        std::cerr << command << ": writing " << rows.size() << " matrix rows (" << rowList << "), offset DAC "
                  << c.OffsetDacTarget << ", span DAC " << c.SpanDacTarget << " and outside temperature "
                  << c.OutsideTemperatureTarget << " °C to " << session.portName() << '\n';
        if (const auto bad = session.valve().writeCalibration()) return refused(command, path, *bad);
        const auto deadline = std::chrono::steady_clock::now() + DeviceSession::kDefaultTimeout;
        if (Outcome o = session.waitFor(session::NotifyMatrixWritten, deadline); !o.ok()) {
            // waitFor does not withdraw a request that ran out of time; perform does so itself,
            // but this write was started through the session directly and has to be cancelled
            // here.
            session.valve().cancel();
            return o;
        }
        ctx.report.addJson("MatrixRowsWritten", rows, {"MatrixRowsWritten=" + rowList});
        // These three are the project's targets as sent, not values read back; "calibration read"
        // fetches the echoes.
        ctx.report.addInt("OffsetDacTarget", c.OffsetDacTarget);
        ctx.report.addInt("SpanDacTarget", c.SpanDacTarget);
        ctx.report.addInt("OutsideTemperatureTarget", c.OutsideTemperatureTarget);
        return Outcome::done();
    }
    if (Outcome o = session.perform(session::ReqReadMatrix, session::NotifyMatrixRead); !o.ok()) return o;
    // Saved before anything is reported, so a failed save ends the command without echo values in
    // the report.
    if (Outcome saved = project_store::save(ctx, ws, command, path); !saved.ok()) return saved;
    // Rows without a valid echo do not fail the command. They show only as a count below the
    // number of rows.
    int validRows = 0;
    for (std::size_t row = 0; row < blocks::CalibrationData::Rows; ++row)
        validRows += c.echoRowValid(row) ? 1 : 0;
    ctx.report.addInt("OffsetDacEcho", c.OffsetDacEcho);
    ctx.report.addInt("SpanDacEcho", c.SpanDacEcho);
    ctx.report.addInt("OutsideTemperatureEcho", c.OutsideTemperatureEcho);
    ctx.report.addInt("ValidEchoRows", validRows);
    return Outcome::done();
}

}  // namespace pl::cli
