#pragma once
#include "Workspace.h"
#include "files/ProjectData.h"

namespace pl::files {

// The project records of a workspace, for the project file functions.
inline ProjectData projectDataOf(Workspace& ws)
{
    return ProjectData{ws.projectInfo,     ws.operatingValues,   ws.parameterSet,       ws.scopeSetup,
                       ws.calibrationData, ws.deviceInfo,        ws.sampleStore,        ws.deviceParameterSet,
                       ws.statusInfo,      ws.link.ComPortIndex, ws.link.BaudRateIndex, ws.projectModified};
}

}  // namespace pl::files
