/*
 * Compares the set of one project with that of a second project or of the valve, and reports the
 * differing parameters as JSON and as a padded text table. Both sources pass through the one
 * workspace in ctx, so each set is copied out before the next step can overwrite it. The copies
 * are then compared, and the values of each differing parameter are checked against its field's
 * range so that damage stands apart from a changed setting. The report is filled before the
 * outcome is chosen, so a run that ends with ExitDiffers still carries the full list.
 */
#include "CompareCommand.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "DeviceSession.h"
#include "ProjectStore.h"
#include "ShownText.h"
#include "blocks/ParameterField.h"
#include "session/Requests.h"
#include "values/ParameterDiff.h"
#include "values/ValueRules.h"

namespace pl::cli {

namespace {

const char* const kCommand = "compare";

// The rows of the text table, columns padded to their widest cell.
std::vector<std::string> table(const std::vector<std::array<std::string, 4>>& rows)
{
    // Starts at zero and grows to the longest cell of each column. The heading row counts too, so
    // a heading longer than its values sets the width.
    std::array<std::size_t, 4> width{};
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) width[i] = std::max(width[i], row[i].size());
    }
    std::vector<std::string> lines;
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t i = 0; i < row.size(); ++i) {
            line += row[i];
            // Pads to the column width plus two blanks: in a column 10 wide, a 4-character cell
            // gets 8. The width is a maximum over these same cells, so the unsigned subtraction
            // cannot wrap. The last column gets no padding, which avoids trailing blanks.
            if (i + 1 < row.size()) line += std::string(width[i] - row[i].size() + 2, ' ');
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

// A value no page could have stored: not a number, or outside the field's range (bounds as
// the stored type holds them). Such a value is damage in the file, not a setting.
bool compareDamaged(const blocks::ParameterField& field, const blocks::ParameterSet& set)
{
    const double value = field.value(set);
    // Narrowing matters at the edge: 0.1 as a float is slightly above 0.1 as a double, so a stored
    // value exactly at a maximum of 0.1 would otherwise count as outside.
    const double lo = field.isFloat() ? double{static_cast<float>(field.min)} : field.min;
    const double hi = field.isFloat() ? double{static_cast<float>(field.max)} : field.max;
    // NaN compares false with both bounds, so the range tests alone would let it through.
    return !std::isfinite(value) || value < lo || value > hi;
}

// Leaves a value in range as it is and appends the allowed range to a damaged one, for example "
// (damaged: outside 0..100)".
std::string compareShown(const values::ParameterDifference& d, const std::string& shown,
                         const blocks::ParameterSet& set)
{
    const blocks::ParameterField& f = d.parameter->field();
    if (!compareDamaged(f, set)) return shown;
    // Whole-number fields use %.0f because %g would print a bound of 1000000 as 1e+06.
    return shown + " (damaged: outside " + values::format(f.isFloat() ? "%g" : "%.0f", f.min) + ".." +
           values::format(f.isFloat() ? "%g" : "%.0f", f.max) + ")";
}

}  // namespace

Outcome compare_command::run(CliContext& ctx, const std::string& first, const std::string& second)
{
    const std::string command = kCommand;
    Workspace& ws = ctx.ws;
    // A second file is checked before anything is loaded, so a typo fails at once.
    if (!second.empty()) {
        if (Outcome o = project_store::check(command, second); !o.ok()) return o;
    }
    if (Outcome o = project_store::load(ctx, ws, command, first); !o.ok()) return o;
    // Must be a copy: loading a second project replaces ws.parameterSet, and a reference would
    // then compare the second set with itself.
    const blocks::ParameterSet a = ws.parameterSet;
    blocks::ParameterSet b;
    std::string secondName = second;
    if (second.empty()) {
        // The session lives only in this branch. Its destructor stops the engine host before the
        // comparison starts, and b is copied out before that.
        DeviceSession session(ctx, command);
        if (Outcome o = session.open(ctx.options, ctx.directory); !o.ok()) return o;
        if (Outcome o = session.perform(session::ReqReadParameters, session::NotifyParametersRead); !o.ok())
            return o;
        b = ws.deviceParameterSet;
        // Stands in for the missing file name in the report, the table heading and the closing
        // message.
        secondName = "valve";
        ctx.report.addText("First", first);
        ctx.report.addText("Second", secondName);
        ctx.report.addText("Port", session.portName());
    } else {
        if (Outcome o = project_store::load(ctx, ws, command, second); !o.ok()) return o;
        b = ws.parameterSet;
        ctx.report.addText("First", first);
        ctx.report.addText("Second", secondName);
    }

    const auto text = [&ws](unsigned n) { return ws.texts.get(n); };
    const std::vector<values::ParameterDifference> found = values::parameterDifferences(a, b, text);
    Report::Json list = Report::Json::array();
    std::vector<std::array<std::string, 4>> rows{
        {"Page", "Parameter", shown_text::value(first), shown_text::value(secondName)}};
    std::size_t damaged = 0;
    for (const values::ParameterDifference& d : found) {
        const std::string page = text(d.parameter->pageTitle);
        const bool firstDamaged = compareDamaged(d.parameter->field(), a);
        const bool secondDamaged = compareDamaged(d.parameter->field(), b);
        // Counts parameters, not values: one that is damaged on both sides adds 1. Only parameters
        // in the list of differences are looked at.
        damaged += (firstDamaged || secondDamaged) ? 1 : 0;
        // The JSON keeps the value texts unchanged and carries the damage as two flags, while the
        // table row below has it written into the cell.
        list.push_back({{"Page", page},
                        {"Parameter", d.parameter->name},
                        {"First", d.first},
                        {"Second", d.second},
                        {"FirstDamaged", firstDamaged},
                        {"SecondDamaged", secondDamaged}});
        rows.push_back({page, d.parameter->name, compareShown(d, d.first, a), compareShown(d, d.second, b)});
    }
    // Without differences the text output is empty rather than a lone heading row.
    std::vector<std::string> lines = found.empty() ? std::vector<std::string>{} : table(rows);
    ctx.report.addJson("Differences", std::move(list), std::move(lines));
    ctx.report.addInt("Count", static_cast<std::int64_t>(found.size()));
    ctx.report.addInt("Damaged", static_cast<std::int64_t>(damaged));
    if (found.empty()) return Outcome::done();
    std::string message = command + ": " + std::to_string(found.size()) + " of " +
                          std::to_string(values::displayedParameters().size()) +
                          " parameters differ between " + shown_text::value(first) + " and " +
                          shown_text::value(secondName);
    if (damaged > 0) {
        message += "; " + std::to_string(damaged) +
                   " of them hold a value outside its range (damaged, not a setting any page stores)";
    }
    return Outcome::fail(ExitDiffers, message);
}

}  // namespace pl::cli
