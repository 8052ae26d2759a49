/*
 * Starts new projects and loads the two settings files, each as a fixed order of steps. The
 * session form of startNewProject wraps the workspace form: it cancels first and resets the link
 * selection last. Both loaders read, write back if asked, and only then put the result to use,
 * handing the read's problem to the caller.
 */
#include "session/ProjectSession.h"

#include "files/ParameterProfile.h"
#include "files/ProjectFile.h"
#include "session/ProjectWorkspace.h"

namespace pl::session {

void startNewProject(Workspace& ws, ValveSession& session, std::string_view unknownName,
                     files::ProjectFileHooks& hooks)
{
    // Every record is reset below: the engine must have left its last step first.
    session.cancelAndWait();
    startNewProject(ws, unknownName, hooks);
    session.link().startOver();
}

void startNewProject(Workspace& ws, std::string_view unknownName, files::ProjectFileHooks& hooks)
{
    files::ProjectData data = projectDataOf(ws);
    files::resetProjectData(data, hooks);
    files::setDefaultProjectNames(data, unknownName);
    ws.writeEnable = false;
    ws.calibrationCopyDone = false;
    // Has to follow the reset, which works on this same parameterSet.
    ws.parameterSet = ws.profileDefaults;
}

files::ProfileProblem loadLinkSettings(ValveSession& session, const std::string& directory, bool writeBack)
{
    files::LinkSettings settings;
    settings.read(directory);
    if (writeBack) settings.write(directory);
    session.link().apply(settings);
    // Noted after the optional rewrite, so that the next request does not take this program's own
    // write for a change.
    session.link().noteWritten(directory);
    session.followLinkSettings(directory);
    return settings.problem;
}

files::ProfileProblem loadParameterProfile(blocks::ProjectRecords& records, const std::string& directory,
                                           bool writeBack)
{
    // Both records start from their built-in values, so nothing of an earlier profile survives
    // where the read sets nothing.
    records.showFlags = blocks::ShowFlags{};
    records.profileDefaults = blocks::ParameterSet{};
    files::ProfileProblem problem =
        files::parameter_profile::read(directory, records.showFlags, records.profileDefaults);
    if (writeBack) files::parameter_profile::write(directory, records.showFlags, records.profileDefaults);
    records.parameterSet = records.profileDefaults;
    return problem;
}

}  // namespace pl::session
