#pragma once
#include <string>

#include "Report.h"
#include "Workspace.h"

namespace pl::cli {

// The records that are not parameter or scope fields, in readable form: field names as in
// the records, values as the dialogs show them.
class BlockReport {
public:
    static void projectInfo(Report& report, const blocks::ProjectInfo& info);
    static void operatingValues(Report& report, const blocks::OperatingValues& values);
    static void calibrationData(Report& report, const blocks::CalibrationData& data);
    static void deviceInfo(Report& report, const blocks::DeviceInfo& info);
    static void statusInfo(Report& report, const blocks::StatusInfo& info);
};

}  // namespace pl::cli
