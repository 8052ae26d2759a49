#pragma once
#include "blocks/CalibrationData.h"
#include "blocks/DeviceInfo.h"
#include "blocks/OperatingValues.h"
#include "blocks/ParameterSet.h"
#include "blocks/ProjectInfo.h"
#include "blocks/SampleStore.h"
#include "blocks/ScopeSetup.h"
#include "blocks/ScopeSignalNames.h"
#include "blocks/ShowFlags.h"
#include "blocks/StatusInfo.h"

namespace pl::blocks {

// The records that the project files, the pages, the report and the actions fill and read.
// Plain data: the user-interface thread and the action engine take turns on them, ordered by
// the atomic request word, so none needs to be atomic itself; the two the engine fills while a
// window draws them (samples, status) have atomic elements.
struct ProjectRecords {
    // Stored in a project file, in this order.
    ProjectInfo projectInfo;
    OperatingValues operatingValues;
    ParameterSet parameterSet;  // the current set: what Write sends and a project stores
    ScopeSetup scopeSetup;
    CalibrationData calibrationData;
    DeviceInfo deviceInfo;
    SampleStore sampleStore;

    // Further parameter copies.
    ParameterSet deviceParameterSet;  // as last read from the valve (READ_VALID)
    ParameterSet profileDefaults;     // from the parameter profile
    ShowFlags showFlags;              // from the parameter profile

    // Read from the valve, not stored in a project.
    StatusInfo statusInfo;
    ScopeSignalNames scopeSignalNames;  // channel labels, master or slave texts
};

}  // namespace pl::blocks
