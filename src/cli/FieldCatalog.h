#pragma once
#include <string>
#include <string_view>

#include "ExitCode.h"
#include "Report.h"
#include "Workspace.h"
#include "blocks/ParameterField.h"

namespace pl::cli {

// The fields a user may name: the parameter fields and the scope set-up fields, by their
// record names. Setting one applies the clamp-and-round rule of the dialog that edits it;
// reporting one shows it in its display format.
namespace field_catalog {
struct Assigned {
    std::string name;
    std::string typed;
    std::string stored;  // the stored value in its display format
    Report::Json json;   // the same for JSON output
    bool corrected = false;
    bool scopeField = false;
};

// Stores `text` into the named field of the project records. Unknown or read-only names
// and text that is no number give a usage outcome and change nothing.
Outcome assign(Workspace& ws, std::string_view name, std::string_view text, Assigned& result);

// The Master/Slave choice exists only for cascaded control; otherwise Master is stored.
// Returns true when the stored value had to change.
bool applyMasterSlaveRule(Workspace& ws);

void reportParameter(Report& report, const blocks::ParameterField& field, const blocks::ParameterSet& set);
// Every field in record order, READ_VALID first (a project's set).
void reportParameterSet(Report& report, const blocks::ParameterSet& set);
// The profile's order, then READ_VALID, PARAMETER_SETTING and AUTO_ZERO_VALUE (a set read
// from the valve).
void reportDeviceParameters(Report& report, const blocks::ParameterSet& set);
void reportScopeSetup(Report& report, const blocks::ScopeSetup& setup);
}  // namespace field_catalog

}  // namespace pl::cli
