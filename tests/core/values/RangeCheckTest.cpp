// The check a write makes before anything goes to the valve.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "values/RangeCheck.h"

namespace pl::values {
namespace {

using blocks::ParameterSet;
using blocks::ScopeSetup;

// NaN compares false with every bound, so a plain test for too small or too large would let it
// pass; the check has to look for it separately.
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
// Infinity gets the same words as NaN in the expected message, not an outside-the-range one.
constexpr float kInf = std::numeric_limits<float>::infinity();

// Each case spoils a fresh set of defaults and compares the description of the first bad field,
// which names the field, its value and, for a finite value, the permitted range with its unit if
// it has one.
TEST(RangeCheck, ParameterSetFieldsAWriteSends)
{
    struct Case {
        const char* name;
        std::function<void(ParameterSet&)> damage;
        const char* problem;  // "" when the set may be written
    } cases[] = {
        {"defaults", [](ParameterSet&) {}, ""},
        {"NaN", [](ParameterSet& p) { p.FORWARD_GAIN = kNan; }, "FORWARD_GAIN holds nan, which is no number"},
        {"infinity", [](ParameterSet& p) { p.PROPORTIONAL_GAIN = -kInf; },
         "PROPORTIONAL_GAIN holds -inf, which is no number"},
        {"lowest int", [](ParameterSet& p) { p.PWM_FREQUENCY = std::numeric_limits<std::int32_t>::min(); },
         "PWM_FREQUENCY holds -2147483648, outside 20 .. 2000 Hz"},
        {"above a float range", [](ParameterSet& p) { p.INTEGRATION_TIME = 10.05f; },
         "INTEGRATION_TIME holds 10.05, outside 0.05 .. 10 s"},
        {"list position", [](ParameterSet& p) { p.CONTROLLER_STRUCTURE = 9; },
         "CONTROLLER_STRUCTURE holds 9, outside 0 .. 7"},
        {"timing index", [](ParameterSet& p) { p.COIL_ON_TIME = -1; },
         "COIL_ON_TIME holds -1, outside 0 .. 3"},
        // Bounds as the float fields store them.
        {"float bounds",
         [](ParameterSet& p) {
             // As doubles, 0.1f and 0.05f are about 0.10000000149 and 0.05000000075, so they are
             // not exactly the decimal numbers; a value at its bound must still pass.
             p.DEAD_BAND = 0.1f;
             p.INTEGRATION_TIME = 0.05f;
             p.FORWARD_GAIN = 2.5f;
         },
         ""},
        // Not sent: the auto zero value comes from the valve, the slave gain stays in the project.
        {"not sent",
         [](ParameterSet& p) {
             // NaN would be refused in a field that is sent; here it passes, so a value that stays
             // behind can't block a write.
             p.AUTO_ZERO_VALUE = -999;
             p.SLAVE_GAIN = kNan;
         },
         ""},
        {"first in record order",
         [](ParameterSet& p) {
             // Two fields are bad and LIMIT_SIZE is damaged first, yet the result names
             // FORWARD_OFFSET: the field order of the record decides, and only one problem is
             // reported.
             p.LIMIT_SIZE = 101.0f;
             p.FORWARD_OFFSET = 41;
         },
         "FORWARD_OFFSET holds 41, outside 0 .. 40 %"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew in each pass, so damage from one case doesn't reach the next.
        ParameterSet set = blocks::builtInDefaults();
        c.damage(set);
        const auto bad = firstOutOfRange(set);
        // No finding becomes an empty string, which matches the empty problem text of the cases
        // that may pass.
        EXPECT_EQ(bad ? bad->describe() : std::string(), c.problem);
    }
}

TEST(RangeCheck, ScopeSetupFieldsAnAcquisitionSends)
{
    struct Case {
        const char* name;
        std::function<void(ScopeSetup&)> damage;
        const char* problem;
    } cases[] = {
        {"defaults", [](ScopeSetup&) {}, ""},
        {"no time", [](ScopeSetup& s) { s.AcquisitionTime = 0; }, "AcquisitionTime holds 0, outside 4 .. 20"},
        {"endless", [](ScopeSetup& s) { s.AcquisitionTime = 2147483647; },
         "AcquisitionTime holds 2147483647, outside 4 .. 20"},
        {"NaN setpoint", [](ScopeSetup& s) { s.SetpointEnd = kNan; },
         "SetpointEnd holds nan, which is no number"},
        {"sample rate", [](ScopeSetup& s) { s.SampleRateIndex = 6; },
         "SampleRateIndex holds 6, outside 0 .. 5"},
        // Echoes are the valve's; the fixed binary channels are forced before every sample.
        {"echoes and fixed channels",
         [](ScopeSetup& s) {
             s.AcquisitionTimeEcho = -5;
             s.SetpointBeginEcho = kNan;
             s.BinaryChannel1Signal = 7;
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopeSetup setup;
        // The defaults are written into the existing object, so the damage has to come after this
        // call or it would be overwritten.
        blocks::resetToDefaults(setup);
        c.damage(setup);
        const auto bad = firstOutOfRange(setup);
        EXPECT_EQ(bad ? bad->describe() : std::string(), c.problem);
    }
}

TEST(RangeCheck, CalibrationTargetsAMatrixWriteSends)
{
    struct Case {
        const char* name;
        std::function<void(blocks::CalibrationData&)> damage;
        const char* problem;
    } cases[] = {
        {"zeros", [](blocks::CalibrationData&) {}, ""},
        {"byte bounds",
         [](blocks::CalibrationData& c) {
             // Upper bounds are inclusive: 255 and 40 pass here, while 256 and 41 are refused in
             // the cases below.
             c.MatrixTarget[79][9] = 255;
             c.OffsetDacTarget = 4095;
             c.OutsideTemperatureTarget = 40;
         },
         ""},
        {"a row that is never sent", [](blocks::CalibrationData& c) { c.MatrixTarget[11][0] = 999; }, ""},
        {"matrix value", [](blocks::CalibrationData& c) { c.MatrixTarget[63][4] = 256; },
         "MatrixTarget[63][4] holds 256, outside 0 .. 255"},
        {"span DAC", [](blocks::CalibrationData& c) { c.SpanDacTarget = -1; },
         "SpanDacTarget holds -1, outside 0 .. 4095"},
        {"temperature", [](blocks::CalibrationData& c) { c.OutsideTemperatureTarget = 41; },
         "OutsideTemperatureTarget holds 41, outside 0 .. 40 °C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No reset call is made, so the case named zeros tests the data as default construction
        // leaves it.
        blocks::CalibrationData data;
        c.damage(data);
        const auto bad = firstOutOfRange(data);
        EXPECT_EQ(bad ? bad->describe() : std::string(), c.problem);
    }
}

}  // namespace
}  // namespace pl::values
