/*
 * Turns a field name and typed text into a stored value in the workspace, and reports stored
 * fields in the same display format. A name is looked up first among the parameter fields, then
 * among the scope set-up fields. The table entry found carries the member pointer and format
 * behind storing and reporting alike, and the limits for storing, so a plain new field needs a
 * table entry rather than code here. Storing does not run the Master/Slave rule, because that rule
 * spans a parameter and a scope field; it has to be applied after both are set.
 */
#include "FieldCatalog.h"

#include <array>
#include <cmath>

#include "blocks/ScopeSetupField.h"
#include "files/ParameterProfile.h"
#include "values/ValueRules.h"

namespace pl::cli {

namespace {

using blocks::ParameterField;
using blocks::ScopeSetup;

using ScopeField = blocks::ScopeSetupField;
using SK = ScopeField::Kind;

// The tolerance is 1e-9 up to a typed size of 1 and grows with the number above that, so 1000
// allows 1e-6. Rounding noise therefore does not count as a correction.
bool differs(double typed, double stored)
{
    return std::fabs(typed - stored) > 1e-9 * std::fmax(1.0, std::fabs(typed));
}

Outcome notANumber(std::string_view name, std::string_view text)
{
    return Outcome::fail(ExitUsage, std::string(name) + ": '" + std::string(text) + "' is not a number");
}

// Both refusals come before the first write to the set, which is what keeps it unchanged on bad
// input.
Outcome assignParameter(Workspace& ws, const ParameterField& f, std::string_view text,
                        field_catalog::Assigned& r)
{
    if (f.kind == ParameterField::Kind::ReadOnly) {
        return Outcome::fail(ExitUsage, std::string(f.name) + " is reported by the valve and cannot be set");
    }
    const std::optional<double> typed = values::parseNumber(text);
    if (!typed) return notANumber(f.name, text);
    blocks::ParameterSet& set = ws.parameterSet;
    if (f.isFloat()) {
        float value = values::decimalValue(*typed, f.min, f.max, f.format);
        // Snapping follows the limits and rounding, and the comparison below sees its result, so a
        // value moved only by the snap is reported as corrected too.
        if (f.snaps) value = values::snapToTwentieths(value);
        set.*f.floatField = value;
        r.stored = values::format(f.format, double{value});
        r.json = values::displayed(value, f.format);
        // Compared as displayed, not as the raw float: 0.1 held in a float is off by about 1.5e-9,
        // which differs() would take for a correction.
        r.corrected = differs(*typed, values::displayed(value, f.format));
    } else {
        const std::int32_t value = values::integerValue(*typed, f.min, f.max);
        set.*f.intField = value;
        r.stored = std::to_string(value);
        r.json = value;
        r.corrected = differs(*typed, value);
    }
    return Outcome::done();
}

Outcome assignScope(Workspace& ws, const ScopeField& f, std::string_view text, field_catalog::Assigned& r)
{
    if (f.kind == SK::Echo) {
        return Outcome::fail(ExitUsage, std::string(f.name) + " is reported by the valve and cannot be set");
    }
    const std::optional<double> typed = values::parseNumber(text);
    if (!typed) return notANumber(f.name, text);
    ScopeSetup& setup = ws.scopeSetup;
    r.scopeField = true;
    if (f.kind == SK::Decimal) {
        const float value = values::decimalValue(*typed, f.min, f.max, f.format);
        setup.*f.floatField = value;
        r.stored = values::format(f.format, double{value});
        r.json = values::displayed(value, f.format);
        r.corrected = differs(*typed, values::displayed(value, f.format));
    } else {
        // Fixed channels have min == max: whatever is typed, they keep their signal.
        const std::int32_t value = values::integerValue(*typed, f.min, f.max);
        setup.*f.intField = value;
        r.stored = std::to_string(value);
        r.json = value;
        r.corrected = differs(*typed, value);
    }
    return Outcome::done();
}

// The flag pointer is used without a test, so a table entry with neither a float nor an integer
// pointer must carry one.
void reportScopeField(Report& report, const ScopeField& f, const ScopeSetup& s)
{
    if (f.floatField != nullptr) {
        report.addFloat(f.name, s.*f.floatField, f.format);
    } else if (f.intField != nullptr) {
        report.addInt(f.name, s.*f.intField);
    } else {
        report.addInt(f.name, s.*f.flagField);
    }
}

}  // namespace

// The result is cleared first, so one object can serve several calls. After a failure it still
// holds the name and the typed text, but no stored value.
Outcome field_catalog::assign(Workspace& ws, std::string_view name, std::string_view text, Assigned& result)
{
    result = Assigned{};
    result.name = std::string(name);
    result.typed = std::string(text);
    if (const ParameterField* f = blocks::findParameterField(name))
        return assignParameter(ws, *f, text, result);
    if (const ScopeField* f = blocks::findScopeSetupField(name)) return assignScope(ws, *f, text, result);
    if (name == "READ_VALID") {
        return Outcome::fail(ExitUsage, "READ_VALID is set only by a read from the valve");
    }
    return Outcome::fail(ExitUsage, "unknown field '" + std::string(name) + "'");
}

// With structure 3 and MasterSlave 1 the choice becomes 0 and the result is true; with structure 6
// it stays 1 and the result is false. A second call in a row changes nothing.
bool field_catalog::applyMasterSlaveRule(Workspace& ws)
{
    constexpr std::int32_t kCascadedControl = 6;
    if (ws.parameterSet.CONTROLLER_STRUCTURE == kCascadedControl || ws.scopeSetup.MasterSlave == 0)
        return false;
    ws.scopeSetup.MasterSlave = 0;
    return true;
}

void field_catalog::reportParameter(Report& report, const ParameterField& f, const blocks::ParameterSet& set)
{
    if (f.isFloat()) {
        report.addFloat(f.name, set.*f.floatField, f.format);
    } else {
        report.addInt(f.name, set.*f.intField);
    }
}

void field_catalog::reportParameterSet(Report& report, const blocks::ParameterSet& set)
{
    report.addInt("READ_VALID", set.READ_VALID);
    for (const ParameterField& f : blocks::parameterFields()) reportParameter(report, f, set);
}

void field_catalog::reportDeviceParameters(Report& report, const blocks::ParameterSet& set)
{
    // A profile key that names no parameter field is passed over without a message.
    for (int i = 0; i < files::parameter_profile::kParameterCount; ++i) {
        if (const ParameterField* f = blocks::findParameterField(files::parameter_profile::key(i))) {
            reportParameter(report, *f, set);
        }
    }
    report.addInt("READ_VALID", set.READ_VALID);
    // These two names must stay in the parameter table, as the lookup result is used directly.
    reportParameter(report, *blocks::findParameterField("PARAMETER_SETTING"), set);
    reportParameter(report, *blocks::findParameterField("AUTO_ZERO_VALUE"), set);
}

void field_catalog::reportScopeSetup(Report& report, const ScopeSetup& setup)
{
    for (const ScopeField& f : blocks::scopeSetupFields()) reportScopeField(report, f, setup);
}

}  // namespace pl::cli
