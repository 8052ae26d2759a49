#include "FieldCatalog.h"

#include <array>
#include <cmath>

#include "values/ValueRules.h"
#include "files/ParameterProfile.h"

namespace pl::cli {

namespace {

using blocks::ParameterField;
using blocks::ScopeSetup;

struct ScopeField {
    enum class Kind { Integer, Decimal, Enum, Fixed, Echo };
    const char* name;
    Kind kind;
    std::int32_t ScopeSetup::*intField;
    float ScopeSetup::*floatField;
    std::uint8_t ScopeSetup::*flagField;
    double min;
    double max;
    const char* format;
};

using SK = ScopeField::Kind;

// clang-format off
// Ranges of the Scope Setup dialog. The binary lists hold eight signals, so their positions
// are 0..7 (a ninth position would name a bit the sample byte does not have).
const ScopeField ScopeFields[] = {
    {"AcquisitionMode", SK::Enum, &ScopeSetup::AcquisitionMode, nullptr, nullptr, 0, 2, "%d"},
    {"AcquisitionTime", SK::Integer, &ScopeSetup::AcquisitionTime, nullptr, nullptr, 4, 20, "%d"},
    {"AcquisitionTimeEcho", SK::Echo, &ScopeSetup::AcquisitionTimeEcho, nullptr, nullptr, 0, 0, "%d"},
    {"AcquisitionTimeEchoValid", SK::Echo, nullptr, nullptr, &ScopeSetup::AcquisitionTimeEchoValid, 0, 0, "%d"},
    {"SetpointBegin", SK::Decimal, nullptr, &ScopeSetup::SetpointBegin, nullptr, 0.0, 100.0, "%1.1f"},
    {"SetpointBeginEcho", SK::Echo, nullptr, &ScopeSetup::SetpointBeginEcho, nullptr, 0, 0, "%1.1f"},
    {"SetpointBeginEchoValid", SK::Echo, nullptr, nullptr, &ScopeSetup::SetpointBeginEchoValid, 0, 0, "%d"},
    {"SetpointEnd", SK::Decimal, nullptr, &ScopeSetup::SetpointEnd, nullptr, 0.0, 100.0, "%1.1f"},
    {"SetpointEndEcho", SK::Echo, nullptr, &ScopeSetup::SetpointEndEcho, nullptr, 0, 0, "%1.1f"},
    {"SetpointEndEchoValid", SK::Echo, nullptr, nullptr, &ScopeSetup::SetpointEndEchoValid, 0, 0, "%d"},
    {"RampTime", SK::Decimal, nullptr, &ScopeSetup::RampTime, nullptr, 0.0, 20.0, "%1.1f"},
    {"TriggerChannel", SK::Enum, &ScopeSetup::TriggerChannel, nullptr, nullptr, 0, 8, "%d"},
    {"TriggerSlope", SK::Enum, &ScopeSetup::TriggerSlope, nullptr, nullptr, 0, 1, "%d"},
    {"TriggerValue", SK::Integer, &ScopeSetup::TriggerValue, nullptr, nullptr, -100, 100, "%d"},
    {"SampleRateIndex", SK::Enum, &ScopeSetup::SampleRateIndex, nullptr, nullptr, 0, 5, "%d"},
    {"AnalogChannel1Signal", SK::Enum, &ScopeSetup::AnalogChannel1Signal, nullptr, nullptr, 0, 1, "%d"},
    {"AnalogChannel1Echo", SK::Echo, &ScopeSetup::AnalogChannel1Echo, nullptr, nullptr, 0, 0, "%d"},
    {"AnalogChannel2Signal", SK::Enum, &ScopeSetup::AnalogChannel2Signal, nullptr, nullptr, 0, 3, "%d"},
    {"AnalogChannel2Echo", SK::Echo, &ScopeSetup::AnalogChannel2Echo, nullptr, nullptr, 0, 0, "%d"},
    {"AnalogChannel3Signal", SK::Enum, &ScopeSetup::AnalogChannel3Signal, nullptr, nullptr, 0, 3, "%d"},
    {"AnalogChannel3Echo", SK::Echo, &ScopeSetup::AnalogChannel3Echo, nullptr, nullptr, 0, 0, "%d"},
    {"AnalogChannel4Signal", SK::Enum, &ScopeSetup::AnalogChannel4Signal, nullptr, nullptr, 0, 4, "%d"},
    {"AnalogChannel4Echo", SK::Echo, &ScopeSetup::AnalogChannel4Echo, nullptr, nullptr, 0, 0, "%d"},
    {"ChannelEchoValid", SK::Echo, nullptr, nullptr, &ScopeSetup::ChannelEchoValid, 0, 0, "%d"},
    {"BinaryChannel1Signal", SK::Fixed, &ScopeSetup::BinaryChannel1Signal, nullptr, nullptr, 0, 0, "%d"},
    {"BinaryChannel2Signal", SK::Enum, &ScopeSetup::BinaryChannel2Signal, nullptr, nullptr, 0, 7, "%d"},
    {"BinaryChannel3Signal", SK::Enum, &ScopeSetup::BinaryChannel3Signal, nullptr, nullptr, 0, 7, "%d"},
    {"BinaryChannel4Signal", SK::Fixed, &ScopeSetup::BinaryChannel4Signal, nullptr, nullptr, 4, 4, "%d"},
    {"MasterSlave", SK::Enum, &ScopeSetup::MasterSlave, nullptr, nullptr, 0, 1, "%d"},
};
// clang-format on

const ScopeField* findScopeField(std::string_view name)
{
    for (const ScopeField& f : ScopeFields) {
        if (name == f.name) return &f;
    }
    return nullptr;
}

bool differs(double typed, double stored)
{
    return std::fabs(typed - stored) > 1e-9 * std::fmax(1.0, std::fabs(typed));
}

Outcome notANumber(std::string_view name, std::string_view text)
{
    return Outcome::fail(ExitUsage, std::string(name) + ": '" + std::string(text) + "' is not a number");
}

Outcome assignParameter(Workspace& ws, const ParameterField& f, std::string_view text,
                        FieldCatalog::Assigned& r)
{
    if (f.kind == ParameterField::Kind::ReadOnly) {
        return Outcome::fail(ExitUsage, std::string(f.name) + " is reported by the valve and cannot be set");
    }
    const std::optional<double> typed = values::parseNumber(text);
    if (!typed) return notANumber(f.name, text);
    blocks::ParameterSet& set = ws.parameterSet;
    if (f.isFloat()) {
        float value = values::decimalValue(*typed, f.min, f.max, f.format);
        if (f.floatField == &blocks::ParameterSet::INTEGRATION_TIME)
            value = values::snapToTwentieths(value);
        set.*f.floatField = value;
        r.stored = values::format(f.format, double{value});
        r.json = values::displayed(value, f.format);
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

Outcome assignScope(Workspace& ws, const ScopeField& f, std::string_view text, FieldCatalog::Assigned& r)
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

Outcome FieldCatalog::assign(Workspace& ws, std::string_view name, std::string_view text, Assigned& result)
{
    result = Assigned{};
    result.name = std::string(name);
    result.typed = std::string(text);
    if (const ParameterField* f = blocks::findParameterField(name))
        return assignParameter(ws, *f, text, result);
    if (const ScopeField* f = findScopeField(name)) return assignScope(ws, *f, text, result);
    if (name == "READ_VALID") {
        return Outcome::fail(ExitUsage, "READ_VALID is set only by a read from the valve");
    }
    return Outcome::fail(ExitUsage, "unknown field '" + std::string(name) + "'");
}

bool FieldCatalog::applyMasterSlaveRule(Workspace& ws)
{
    constexpr std::int32_t kCascadedControl = 6;
    if (ws.parameterSet.CONTROLLER_STRUCTURE == kCascadedControl || ws.scopeSetup.MasterSlave == 0)
        return false;
    ws.scopeSetup.MasterSlave = 0;
    return true;
}

void FieldCatalog::reportParameter(Report& report, const ParameterField& f, const blocks::ParameterSet& set)
{
    if (f.isFloat()) {
        report.addFloat(f.name, set.*f.floatField, f.format);
    } else {
        report.addInt(f.name, set.*f.intField);
    }
}

void FieldCatalog::reportParameterSet(Report& report, const blocks::ParameterSet& set)
{
    report.addInt("READ_VALID", set.READ_VALID);
    for (const ParameterField& f : blocks::parameterFields()) reportParameter(report, f, set);
}

void FieldCatalog::reportDeviceParameters(Report& report, const blocks::ParameterSet& set)
{
    for (int i = 0; i < files::ParameterProfile::kParameterCount; ++i) {
        if (const ParameterField* f = blocks::findParameterField(files::ParameterProfile::key(i))) {
            reportParameter(report, *f, set);
        }
    }
    report.addInt("READ_VALID", set.READ_VALID);
    reportParameter(report, *blocks::findParameterField("PARAMETER_SETTING"), set);
    reportParameter(report, *blocks::findParameterField("AUTO_ZERO_VALUE"), set);
}

void FieldCatalog::reportScopeSetup(Report& report, const ScopeSetup& setup)
{
    for (const ScopeField& f : ScopeFields) reportScopeField(report, f, setup);
}

}  // namespace pl::cli
