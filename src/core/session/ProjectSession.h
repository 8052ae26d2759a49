#pragma once
#include <string>
#include <string_view>

#include "Workspace.h"
#include "files/LinkSettings.h"
#include "files/ProjectFileHooks.h"
#include "session/ValveSession.h"

namespace pl::session {

// The sequences both front ends run on a workspace, written once.

// Drops every pending request, resets the project records and the link selection (first slot,
// rate tested again), names the records `unknownName`, and starts from the parameter profile's
// defaults with Write not yet offered.
void startNewProject(Workspace& ws, ValveSession& session, std::string_view unknownName,
                     files::ProjectFileHooks& hooks);
// The same for a program that talks to no valve meanwhile (the command-line tool's project
// commands): the records and the desktop's flags only.
void startNewProject(Workspace& ws, std::string_view unknownName, files::ProjectFileHooks& hooks);

// Reads the link settings of `directory` into the session's link selection, which from then
// on follows a change of the file; `writeBack` rewrites the file (the desktop does, so the
// user finds every key). Returns why the file could not be used, for the caller to report;
// such a file is never rewritten.
files::ProfileProblem loadLinkSettings(ValveSession& session, const std::string& directory, bool writeBack);

// Reads the parameter profile of `directory` into the show flags and defaults and makes the
// defaults the current set; `writeBack` rewrites the file with every key (the desktop does).
// Returns why the file could not be used, as loadLinkSettings does.
files::ProfileProblem loadParameterProfile(blocks::ProjectRecords& records, const std::string& directory,
                                           bool writeBack);

}  // namespace pl::session
