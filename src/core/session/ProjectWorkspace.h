#pragma once
#include "Workspace.h"
#include "files/ProjectData.h"

namespace pl::session {

// The project records of a workspace and its modified flag, for the project file functions.
inline files::ProjectData projectDataOf(Workspace& ws)
{
    return files::ProjectData{ws.projectInfo,     ws.operatingValues, ws.parameterSet, ws.scopeSetup,
                              ws.calibrationData, ws.deviceInfo,      ws.sampleStore,  ws.deviceParameterSet,
                              ws.statusInfo,      ws.projectModified};
}

}  // namespace pl::session
