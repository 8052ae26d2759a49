/*
 * Describes the scope set-up's fields in one constant table, so that code can list, look up,
 * range-check or print a field without naming it. Each row ties a name to a member pointer, a
 * range and a printf format. Exactly one of the three member pointers is set per row, and that one
 * gives the storage type. The kind alone does not, because echo rows cover integers, floats and
 * flag bytes. Echo rows carry 0 for both limits, which is a filler and not a range to clamp to.
 */
#include "ScopeSetupField.h"

namespace pl::blocks {

namespace {

using SK = ScopeSetupField::Kind;

// clang-format off
// Ranges of the Scope Setup dialog. The binary lists hold eight signals, so their positions
// are 0..7 (a ninth position would name a bit the sample byte does not have).
constexpr ScopeSetupField Fields[] = {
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

}  // namespace

// The span views the static table itself, so it stays valid for the whole run and costs no copy.
// Reserved bytes have no row, so walking the span does not cover the full 512-byte record.
std::span<const ScopeSetupField> scopeSetupFields()
{
    return Fields;
}

// Scans the table from the top and returns a pointer into it, which the caller must not free. The
// match is exact and case-sensitive: "RampTime" finds the row with range 0 to 20, while "ramptime"
// and "Reserved74" give nullptr.
const ScopeSetupField* findScopeSetupField(std::string_view name)
{
    for (const ScopeSetupField& f : Fields) {
        // Compares characters and length, not addresses, so the name may be a slice of a longer
        // text without a terminating zero.
        if (name == f.name) return &f;
    }
    return nullptr;
}

}  // namespace pl::blocks
