#pragma once
#include "blocks/CalibrationData.h"
#include "blocks/DeviceInfo.h"
#include "blocks/OperatingValues.h"
#include "blocks/ParameterSet.h"
#include "blocks/ProjectInfo.h"
#include "blocks/SampleStore.h"
#include "blocks/ScopeSetup.h"
#include "blocks/StatusInfo.h"

namespace pl::files {

// The workspace records that a project load, save or reset touches, by reference, so the
// project file needs nothing of the link or the engine. session/ProjectWorkspace.h builds one
// from the Workspace.
struct ProjectData {
    // The seven stored blocks, in file order.
    blocks::ProjectInfo& projectInfo;
    blocks::OperatingValues& operatingValues;
    blocks::ParameterSet& parameterSet;
    blocks::ScopeSetup& scopeSetup;
    blocks::CalibrationData& calibrationData;
    blocks::DeviceInfo& deviceInfo;
    blocks::SampleStore& sampleStore;

    // Further state a project reset clears.
    blocks::ParameterSet& deviceParameterSet;
    blocks::StatusInfo& statusInfo;
    bool& projectModified;
};

}  // namespace pl::files
