/*
 * Creates, shows and edits project files through the command context's workspace. Creating fills
 * the workspace with a new project and saves it; showing loads one; editing loads one, applies
 * NAME=VALUE assignments in order and saves it to the same path. Each puts its results in the
 * report only after the load or save has succeeded, while corrections and other remarks go to
 * standard error. An early failure returns its outcome at once, so nothing is saved after it.
 */
#include "ProjectCommands.h"

#include <cstring>
#include <filesystem>
#include <iostream>

#include "BlockReport.h"
#include "FieldCatalog.h"
#include "ProjectStore.h"
#include "ShownText.h"
#include "files/ParameterProfile.h"
#include "files/ProjectFile.h"
#include "session/ProjectSession.h"
#include "session/ProjectWorkspace.h"
#include "text/TextIds.h"

namespace pl::cli {

namespace {

void reportAllBlocks(CliContext& ctx)
{
    Workspace& ws = ctx.ws;
    Report& r = ctx.report;
    r.section("ProjectInfo");
    block_report::projectInfo(r, ws.projectInfo);
    r.section("OperatingValues");
    block_report::operatingValues(r, ws.operatingValues);
    r.section("ParameterSet");
    field_catalog::reportParameterSet(r, ws.parameterSet);
    r.section("ScopeSetup");
    field_catalog::reportScopeSetup(r, ws.scopeSetup);
    r.section("CalibrationData");
    block_report::calibrationData(r, ws.calibrationData);
    r.section("DeviceInfo");
    block_report::deviceInfo(r, ws.deviceInfo);
    r.section("");
    // Calculated from the scope set-up, not counted from the samples the project holds.
    r.addInt("SampleCount", static_cast<std::int64_t>(blocks::recordLength(ws.scopeSetup)));
}

}  // namespace

Outcome project_commands::create(CliContext& ctx, const std::string& path, const std::string& name,
                                 bool overwrite)
{
    const std::string command = "project new";
    std::error_code ec;
    // The link itself is looked at, not its target, so a symbolic link that points nowhere also
    // counts as existing and needs --force.
    if (!overwrite && std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
        return Outcome::fail(ExitFile, command + ": " + path + " exists (--force replaces it)");
    }
    Workspace& ws = ctx.ws;
    if (!name.empty()) {
        // The name is tried on a scratch block first, so a refused one ends the command before the
        // workspace is touched.
        blocks::ProjectInfo probe;
        if (!probe.setText(blocks::ProjectInfo::Text::ProjectName, name)) {
            return Outcome::fail(
                ExitUsage,
                command + ": project name '" + name + "' is longer than " +
                    std::to_string(blocks::ProjectInfo::maxChars(blocks::ProjectInfo::Text::ProjectName)) +
                    " characters or not storable");
        }
    }

    files::ProjectFileHooks noHooks;
    session::startNewProject(ws, text::Texts::builtIn(text::id::UnknownName), noHooks);
    // The command-line tool never rewrites the settings files.
    if (const files::ProfileProblem problem = session::loadParameterProfile(ws, ctx.directory, false)) {
        std::cerr << command << ": " << problem.describe() << '\n';
    }
    if (!name.empty()) {
        // The result needs no check here: the same name already passed on the scratch block.
        ws.projectInfo.setText(blocks::ProjectInfo::Text::ProjectName, name);
        // A project keeps Windows-1252 only; say so when a character became '?'.
        const std::string stored = ws.projectInfo.text(blocks::ProjectInfo::Text::ProjectName);
        if (stored != name)
            std::cerr << command << ": project name stored as '" << shown_text::escaped(stored)
                      << "': a project keeps Windows-1252 characters only\n";
    }

    if (Outcome saved = project_store::save(ctx, ws, command, path); !saved.ok()) return saved;
    reportAllBlocks(ctx);
    return Outcome::done();
}

Outcome project_commands::show(CliContext& ctx, const std::string& path)
{
    if (Outcome loaded = project_store::load(ctx, ctx.ws, "project show", path); !loaded.ok()) return loaded;
    reportAllBlocks(ctx);
    return Outcome::done();
}

Outcome project_commands::set(CliContext& ctx, const std::string& path,
                              const std::vector<std::string>& assignments)
{
    const std::string command = "project set";
    Workspace& ws = ctx.ws;
    if (Outcome loaded = project_store::load(ctx, ws, command, path); !loaded.ok()) return loaded;

    // Kept from before the first assignment, to tell at the end whether the set-up really changed.
    const blocks::ScopeSetup before = ws.scopeSetup;
    bool masterSlaveNamed = false;
    std::vector<field_catalog::Assigned> results;
    for (const std::string& assignment : assignments) {
        const std::size_t eq = assignment.find('=');
        // Only the first '=' splits, so A=b=c assigns "b=c" to A; an empty name is refused, while
        // an empty value is left for the assignment to judge.
        if (eq == std::string::npos || eq == 0) {
            return Outcome::fail(ExitUsage, command + ": '" + assignment + "' is not NAME=VALUE");
        }
        field_catalog::Assigned result;
        const std::string name = assignment.substr(0, eq);
        // Values go straight into the workspace, so earlier assignments are already in it when a
        // later one fails; returning before the save keeps them out of the file.
        if (Outcome o = field_catalog::assign(ws, name, assignment.substr(eq + 1), result); !o.ok()) {
            return Outcome::fail(o.code, command + ": " + o.message);
        }
        masterSlaveNamed = masterSlaveNamed || name == "MasterSlave";
        results.push_back(std::move(result));
    }
    // Runs after all assignments, so MasterSlave may be given before or after the
    // CONTROLLER_STRUCTURE it depends on.
    if (masterSlaveNamed && field_catalog::applyMasterSlaveRule(ws)) {
        // The results were recorded before the rule ran, so every MasterSlave entry, repeated ones
        // too, is brought in line with what is stored.
        for (field_catalog::Assigned& r : results) {
            if (r.name == "MasterSlave") {
                r.stored = "0";
                r.json = 0;
                r.corrected = true;
            }
        }
        std::cerr << command
                  << ": MasterSlave needs CONTROLLER_STRUCTURE 6 (cascaded control); Master kept\n";
    }
    // A changed set-up no longer describes the stored samples, as after the Scope Setup dialog.
    const bool scopeChanged = std::memcmp(&before, &ws.scopeSetup, sizeof before) != 0;
    // The comparison comes after the MasterSlave rule and looks at the final bytes: assigning a
    // value the set-up already had keeps the samples.
    if (scopeChanged) {
        ws.sampleStore.clear();
        ws.scopeSignalNames.select(ws.scopeSetup.MasterSlave);
    }

    if (Outcome saved = project_store::save(ctx, ws, command, path); !saved.ok()) return saved;
    // Reached only once the file is saved, so no value is reported as stored when the save failed.
    for (const field_catalog::Assigned& r : results) {
        if (r.corrected)
            std::cerr << command << ": " << r.name << " " << r.typed << " stored as " << r.stored << '\n';
        ctx.report.add(r.name, r.json, r.stored);
    }
    if (scopeChanged) std::cerr << command << ": scope set-up changed, recorded samples cleared\n";
    return Outcome::done();
}

}  // namespace pl::cli
