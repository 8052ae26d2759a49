/*
 * Checks the CSV text made from stored scope samples against fixed expected lines. Two equal
 * samples go into one store, and each case renders them with another choice for the two selectable
 * analog channels, splits the text into lines and compares the header and the second row.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "files/SampleCsv.h"

namespace pl::files {
namespace {

std::vector<std::string> csvLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    // getline drops the line end and yields no extra entry for a final newline, so a header and
    // two samples give exactly three lines.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Switched-off analog channels get no column, and the values of the others stay under their
// own headers; every header carries its unit.
TEST(SampleCsvTest, SwitchedOffChannelsHaveNoColumnAndEveryHeaderItsUnit)
{
    auto store = std::make_unique<blocks::SampleStore>();
    blocks::Sample s;
    // Each slot has its own value, so one that slid under a neighbour's header would show: with
    // channel 3 off and channel 4 on, 44 must follow 22 and -33 must be gone.
    s.analog[0] = 11.0f;
    s.analog[1] = 22.0f;
    s.analog[2] = -33.0f;
    s.analog[3] = 44.0f;
    s.binary[0] = 1;
    s.binary[3] = 1;
    ASSERT_TRUE(store->store(0, s));
    ASSERT_TRUE(store->store(1, s));

    struct Case {
        std::int32_t channel3;  // 3 is "none"
        std::int32_t channel4;  // 4 is "none"
        const char* header;
        const char* row;
    };
    const Case cases[] = {
        {3, 4,
         "time [s],Setpoint [%],Internal Sensor [%],Digital Output [0/1],Shut Off [0/1],Autosafe [0/1],"
         "Digital Input [0/1]",
         "0.004,11.000,22.000,1,0,0,1"},
        {0, 4,
         "time [s],Setpoint [%],Internal Sensor [%],Control Deviation [%],Digital Output [0/1],"
         "Shut Off [0/1],Autosafe [0/1],Digital Input [0/1]",
         "0.004,11.000,22.000,-33.000,1,0,0,1"},
        {3, 0,
         "time [s],Setpoint [%],Internal Sensor [%],P-Value [%],Digital Output [0/1],Shut Off [0/1],"
         "Autosafe [0/1],Digital Input [0/1]",
         "0.004,11.000,22.000,44.000,1,0,0,1"},
        {1, 3,
         "time [s],Setpoint [%],Internal Sensor [%],PID-Out [%],Forward Control [%],Digital Output [0/1],"
         "Shut Off [0/1],Autosafe [0/1],Digital Input [0/1]",
         "0.004,11.000,22.000,-33.000,44.000,1,0,0,1"},
    };
    for (const Case& c : cases) {
        blocks::ScopeSetup setup;
        setup.AcquisitionMode = blocks::ScopeSetup::StepMode;
        setup.AnalogChannel3Signal = c.channel3;
        setup.AnalogChannel4Signal = c.channel4;
        setup.BinaryChannel2Signal = 1;
        setup.BinaryChannel3Signal = 2;
        setup.BinaryChannel4Signal = 4;
        const std::vector<std::string> lines = csvLines(sample_csv::text(setup, *store, {}, 2));
        ASSERT_EQ(lines.size(), 3u) << c.channel3 << "/" << c.channel4;
        EXPECT_EQ(lines[0], c.header);
        EXPECT_EQ(sample_csv::header(setup, {}), c.header);
        EXPECT_EQ(lines[2], c.row);
    }
}

}  // namespace
}  // namespace pl::files
