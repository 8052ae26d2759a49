#pragma once
#include <string>

#include "Report.h"
#include "Workspace.h"

namespace pl::cli {

// The records that are not parameter or scope fields, in readable form: field names as in
// the records, values as the dialogs show them.
namespace block_report {
void projectInfo(Report& report, const blocks::ProjectInfo& info);
void operatingValues(Report& report, const blocks::OperatingValues& values);
void calibrationData(Report& report, const blocks::CalibrationData& data);
void deviceInfo(Report& report, const blocks::DeviceInfo& info);
void statusInfo(Report& report, const blocks::StatusInfo& info);
}  // namespace block_report

}  // namespace pl::cli
