/*
 * Takes parameter defaults and their show flags through an INI file and back, as is done at
 * start-up: clear, read, write. Most tests put a file, call startUp and then compare three things:
 * the fields in memory, the flags, and the text written back. Since writing follows reading on the
 * same file, a value is normalised on the first pass and must stay put from then on. The remaining
 * tests call read and write separately, to see which fields a read leaves alone and what happens
 * when the place cannot be used.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "files/ParameterProfile.h"

namespace pl::files {
namespace {

namespace fs = std::filesystem;
using blocks::ParameterSet;
using blocks::ShowFlags;

// Holds the flags and defaults that startUp fills, next to the directory, so a test can compare
// memory and file after one call.
class ParameterProfileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "pl-para-XXXXXX").string();
        dir = mkdtemp(pattern.data());
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string file() const { return (dir / "RGL_para.ini").string(); }
    void put(const std::string& text) const { std::ofstream(file(), std::ios::binary) << text; }
    std::string content() const
    {
        std::ifstream in(file(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Splits the file at line feeds and drops a trailing carriage return, so expectations can be
    // written without line ends.
    std::vector<std::string> lines() const
    {
        std::vector<std::string> out;
        std::istringstream in(content());
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            out.push_back(line);
        }
        return out;
    }
    // Start-up order: clear, read, write back.
    void startUp()
    {
        // Clearing first matters in the loops: a value from the previous case could otherwise pass
        // for one just read.
        flags = ShowFlags{};
        defaults = ParameterSet{};
        parameter_profile::read(dir.string(), flags, defaults);
        // A failed ASSERT leaves only this helper, so the calling test would carry on with its own
        // checks.
        ASSERT_TRUE(parameter_profile::write(dir.string(), flags, defaults));
    }
    std::string valueLine(const std::string& key) const
    {
        for (const auto& line : lines()) {
            // The 7 stands for "VALUE_" and "=". For PWM_FREQUENCY with its 13 characters the
            // value starts at position 20. The first match counts, and "<absent>" keeps a missing
            // key apart from an empty value.
            if (line.rfind("VALUE_" + key + "=", 0) == 0) return line.substr(key.size() + 7);
        }
        return "<absent>";
    }

    fs::path dir;
    ShowFlags flags;
    ParameterSet defaults;
};

TEST_F(ParameterProfileTest, NoFileGivesBuiltInDefaultsAndWritesEveryKey)
{
    startUp();
    EXPECT_TRUE(blocks::sameBits(defaults, blocks::builtInDefaults()));
    for (std::size_t i = 0; i < ShowFlags::Count; ++i) EXPECT_EQ(flags.Flags[i], 1) << i;

    std::vector<std::string> sections, keys;
    for (const auto& line : lines()) {
        // Anything that is not a section header counts as a key, so a stray blank or comment line
        // would upset the count below.
        if (line.starts_with("[")) {
            sections.push_back(line);
        } else {
            keys.push_back(line);
        }
    }
    EXPECT_EQ(sections, (std::vector<std::string>{"[CONTROL_PARAMETER]", "[SETPOINT_PARAMETER]",
                                                  "[ANALOG_IN_OUT_PARAMETER]", "[AUTOSAFE_PARAMETER]",
                                                  "[DIGITAL_INPUT_PARAMETER]", "[DISPLAY_KEYS_PARAMETER]",
                                                  "[PRESSURE_SWITCH_PARAMETER]", "[ERROR_PARAMETER]"}));
    // 53 parameters with two lines each, the flag and then the value.
    ASSERT_EQ(keys.size(), 106u);
    // The first section in its own writing order, flag key then value key.
    const std::vector<std::string> control = {
        "PROPORTIONAL_GAIN=SHOW",
        "VALUE_PROPORTIONAL_GAIN=1.0",
        "FORWARD_OFFSET=SHOW",
        "VALUE_FORWARD_OFFSET=0",
        "INTEGRATION_TIME=SHOW",
        "VALUE_INTEGRATION_TIME=0.10",
        "FORWARD_GAIN=SHOW",
        "VALUE_FORWARD_GAIN=1.00",
        "DERIVATION_TIME=SHOW",
        "VALUE_DERIVATION_TIME=0",
        "INTEGRATION_LIMIT=SHOW",
        "VALUE_INTEGRATION_LIMIT=0",
        "DEAD_BAND=SHOW",
        "VALUE_DEAD_BAND=0.1",
        "PWM_FREQUENCY=SHOW",
        "VALUE_PWM_FREQUENCY=20",
        "CONTROL_CYCLE_TIME=SHOW",
        "VALUE_CONTROL_CYCLE_TIME=1",
        "CONTROLLER_STRUCTURE=SHOW",
        "VALUE_CONTROLLER_STRUCTURE=0",
        "I_VALUE=SHOW",
        "VALUE_I_VALUE=0",
    };
    // 22 lines are the 11 parameters of this section. They are written in a different order from
    // the one they are read in: PROPORTIONAL_GAIN comes first here, while flag index 0 is
    // FORWARD_OFFSET.
    EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 22), control);
    // The other sections in reading order; spot checks of the written formats.
    EXPECT_EQ(keys[22], "SETPOINT_SIGNAL=SHOW");
    EXPECT_EQ(keys[104], "SETPOINT_RANGE_DETECTION=SHOW");
    for (std::size_t i = 0; i < keys.size(); i += 2) EXPECT_TRUE(keys[i].ends_with("=SHOW")) << keys[i];
    const std::vector<std::pair<std::string, std::string>> values = {
        {"SETPOINT_OFFSET", "-50"}, {"SHUT_OFF_LEVEL", "0.0"},      {"AUTO_ZERO_FEEDBACK", "1"},
        {"DELAY_TIME", "5"},        {"COIL_ON_TIME", "0.5"},        {"COIL_OFF_TIME", "2"},
        {"WINDOW_SIZE", "3.0"},     {"CURRENT_LIMIT_LEVEL", "100"}, {"OVERTEMPERATURE_LIMIT", "50"},
    };
    for (const auto& [key, text] : values) EXPECT_EQ(valueLine(key), text) << key;
}

// Each row: a value in the file, the field it gives, and how it is written back.
TEST_F(ParameterProfileTest, ConversionsOfTheValueKeys)
{
    using Field = double (*)(const ParameterSet&);
    // The field holds a step, not the time itself: 17 is stored as 2 and written as (2 + 1) * 5 =
    // 15. An input between two steps therefore comes back changed.
    const Field delay = [](const ParameterSet& p) -> double { return p.DELAY_TIME; };
    // Steps here are not evenly spaced: 0, 1 and 3 are written as 0.5, 1.0 and 4.0. A value that
    // matches no step, such as 3.0, becomes step 0.
    const Field coilOn = [](const ParameterSet& p) -> double { return p.COIL_ON_TIME; };
    // Step 2 is written as 6, and 7 falls back to the same step.
    const Field coilOff = [](const ParameterSet& p) -> double { return p.COIL_OFF_TIME; };
    const Field gain = [](const ParameterSet& p) -> double { return p.FORWARD_GAIN; };
    const Field pwm = [](const ParameterSet& p) -> double { return p.PWM_FREQUENCY; };
    const Field offset = [](const ParameterSet& p) -> double { return p.SETPOINT_OFFSET; };
    const Field deadBand = [](const ParameterSet& p) -> double { return p.DEAD_BAND; };
    const Field window = [](const ParameterSet& p) -> double { return p.WINDOW_SIZE; };

    struct Case {
        const char* section;
        const char* key;
        const char* text;
        Field field;
        // Compared exactly. A value kept in a float field must therefore be given as a float
        // literal, since 2.456 as a double is a different number from 2.456f.
        double stored;
        const char* written;
    };
    const char* autosafe = "AUTOSAFE_PARAMETER";
    const char* control = "CONTROL_PARAMETER";
    const char* setpoint = "SETPOINT_PARAMETER";
    const char* pressureSwitch = "PRESSURE_SWITCH_PARAMETER";
    // Numbers are read as far as they make sense: text after them is ignored, and no number at all
    // gives 0. An integer too large is held at the 32-bit maximum, while a floating-point overflow
    // gives 0. In the -.25 row the value is exact in binary, so one decimal is a tie and goes to
    // the even digit, -0.2.
    const std::vector<Case> cases = {
        {autosafe, "DELAY_TIME", "17", delay, 2, "15"},
        {autosafe, "DELAY_TIME", "40", delay, 7, "40"},
        {autosafe, "DELAY_TIME", "0", delay, -1, "0"},  // truncation toward zero, no range check
        {autosafe, "COIL_ON_TIME", "3.0", coilOn, 0, "0.5"},
        {autosafe, "COIL_ON_TIME", "4", coilOn, 3, "4.0"},
        {autosafe, "COIL_ON_TIME", "1.00", coilOn, 1, "1.0"},
        {autosafe, "COIL_OFF_TIME", "6", coilOff, 2, "6"},
        {autosafe, "COIL_OFF_TIME", "7", coilOff, 2, "6"},
        {control, "FORWARD_GAIN", "1", gain, 1.0, "1.00"},
        {control, "FORWARD_GAIN", "2.456", gain, 2.456f, "2.46"},
        {control, "PWM_FREQUENCY", "5", pwm, 5, "5"},  // outside the editing range: kept
        {control, "PWM_FREQUENCY", "  +120Hz", pwm, 120, "120"},
        {control, "PWM_FREQUENCY", "abc", pwm, 0, "0"},
        {control, "PWM_FREQUENCY", "99999999999", pwm, 2147483647, "2147483647"},
        {setpoint, "SETPOINT_OFFSET", "-7.9", offset, -7, "-7"},
        {control, "DEAD_BAND", "1,5", deadBand, 1.0, "1.0"},  // a decimal comma ends the number in any locale
        {control, "DEAD_BAND", "2.5e1", deadBand, 25.0, "25.0"},
        {control, "DEAD_BAND", "nan", deadBand, 0.0, "0.0"},
        {control, "DEAD_BAND", "-.25", deadBand, -0.25, "-0.2"},  // printf's rounding of the binary value
        {pressureSwitch, "WINDOW_SIZE", "1e999", window, 0.0, "0.0"},
    };
    for (const auto& c : cases) {
        // The file holds just this one key, so startUp also has to add the missing keys around it.
        put(std::string("[") + c.section + "]\r\nVALUE_" + c.key + "=" + c.text + "\r\n");
        startUp();
        EXPECT_EQ(c.field(defaults), c.stored) << c.key << "=" << c.text;
        EXPECT_EQ(valueLine(c.key), c.written) << c.key << "=" << c.text;
    }
}

// Spaces around the word are trimmed but its case counts. An empty value hides the parameter,
// whereas a key that is missing altogether shows it.
TEST_F(ParameterProfileTest, OnlyExactShowUnlocksAndEveryOtherFlagIsWrittenAsHide)
{
    struct Case {
        const char* text;
        std::uint8_t flag;
        const char* written;
    };
    const std::vector<Case> cases = {
        {"SHOW", 1, "SHOW"},  {"  SHOW  ", 1, "SHOW"}, {"show", 0, "HIDE"}, {"HIDE", 0, "HIDE"},
        {"SHOWN", 0, "HIDE"}, {"", 0, "HIDE"},         {"1", 0, "HIDE"},
    };
    for (const auto& c : cases) {
        put(std::string("[ANALOG_IN_OUT_PARAMETER]\r\nFEEDBACK_SELECT=") + c.text + "\r\n");
        startUp();
        // Index 23 is FEEDBACK_SELECT in reading order; 22 is its neighbour, which the file does
        // not mention.
        EXPECT_EQ(flags.Flags[23], c.flag) << c.text;
        EXPECT_EQ(flags.Flags[22], 1);  // a missing flag key reads as SHOW
        const auto all = lines();
        EXPECT_NE(std::find(all.begin(), all.end(), std::string("FEEDBACK_SELECT=") + c.written), all.end())
            << c.text;
    }
}

TEST_F(ParameterProfileTest, RewriteIsStableAndKeepsForeignContent)
{
    put("; site profile\r\n[CONTROL_PARAMETER]\r\nVALUE_FORWARD_GAIN=1\r\nSITE_NOTE=keep me\r\n"
        "[AUTOSAFE_PARAMETER]\r\nVALUE_DELAY_TIME=17\r\nVALUE_COIL_OFF_TIME=6\r\n[VENDOR]\r\nx=1\r\n");
    startUp();
    const std::string first = content();
    // Existing keys stay in their old places with the value reformatted, and foreign lines keep
    // their position between them. Keys that were missing come after those already in the section.
    EXPECT_TRUE(
        first.starts_with("; site profile\r\n[CONTROL_PARAMETER]\r\nVALUE_FORWARD_GAIN=1.00\r\n"
                          "SITE_NOTE=keep me\r\n"));
    EXPECT_NE(first.find("[VENDOR]\r\nx=1\r\n"), std::string::npos);
    // The second pass reads what the first wrote. The delay went out as 15, which gives step 2
    // again, so the text no longer changes.
    startUp();
    EXPECT_EQ(content(), first);
    EXPECT_EQ(defaults.DELAY_TIME, 2);
    EXPECT_EQ(defaults.COIL_OFF_TIME, 2);
}

TEST_F(ParameterProfileTest, ReadLeavesFieldsWithoutKeysAndSetsCustom)
{
    // These fields get values that a reset to zero would destroy. There is no file, so the
    // defaults are applied, and even then only PARAMETER_SETTING among the fields set here may
    // change.
    ParameterSet d{};
    d.READ_VALID = 1;
    d.PARAMETER_SETTING = 1;
    d.AUTO_ZERO_VALUE = 77;
    d.SLAVE_GAIN = 0.5f;
    ShowFlags f{};
    parameter_profile::read(dir.string(), f, d);
    EXPECT_EQ(d.PARAMETER_SETTING, 0);
    EXPECT_EQ(d.READ_VALID, 1);
    EXPECT_EQ(d.AUTO_ZERO_VALUE, 77);
    EXPECT_EQ(d.SLAVE_GAIN, 0.5f);
}

TEST_F(ParameterProfileTest, UnwritableOrOverlongPlaceKeepsTheValuesRead)
{
    const std::string missingDir = (dir / "absent").string();
    ParameterSet d{};
    ShowFlags f{};
    // A missing directory is treated like a missing file: the built-in defaults apply. Writing
    // then fails without creating the directory, as the check for an empty directory at the end
    // confirms.
    parameter_profile::read(missingDir, f, d);
    EXPECT_TRUE(blocks::sameBits(d, blocks::builtInDefaults()));
    EXPECT_FALSE(parameter_profile::write(missingDir, f, d));

    // 5000 characters are more than a path may have on Linux. Reading and writing must refuse it
    // instead of using a shortened path.
    const std::string longDir = dir.string() + "/" + std::string(5000, 'p');
    ParameterSet e{};
    parameter_profile::read(longDir, f, e);
    EXPECT_TRUE(blocks::sameBits(e, blocks::builtInDefaults()));
    EXPECT_FALSE(parameter_profile::write(longDir, f, e));
    EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(ParameterProfileTest, ALinkedProfileIsRewrittenThroughTheLink)
{
    fs::create_directory(dir / "site");
    std::ofstream(dir / "site" / "para.ini", std::ios::binary)
        << "[CONTROL_PARAMETER]\r\nVALUE_PWM_FREQUENCY=700\r\n";
    // The link target is relative to the directory that holds the link, not to the working
    // directory of the test.
    fs::create_symlink("site/para.ini", file());
    startUp();
    EXPECT_TRUE(fs::is_symlink(file()));
    EXPECT_EQ(defaults.PWM_FREQUENCY, 700);
    EXPECT_EQ(valueLine("PWM_FREQUENCY"), "700");
    EXPECT_EQ(valueLine("FORWARD_GAIN"), "1.00");  // every key written, into the linked file
}

TEST_F(ParameterProfileTest, AProfileThatCannotBeUsedGivesTheDefaultsAndIsNotWritten)
{
    // A FIFO without a writer would make a plain read open wait forever, so read has to notice the
    // file type without getting stuck.
    ASSERT_EQ(::mkfifo(file().c_str(), 0600), 0);
    const ProfileProblem problem = parameter_profile::read(dir.string(), flags, defaults);
    EXPECT_EQ(problem.kind, ProfileProblem::Kind::NotRegular);
    EXPECT_TRUE(blocks::sameBits(defaults, blocks::builtInDefaults()));
    // The flags take their default too, so a parameter is shown when the profile cannot be used.
    EXPECT_EQ(flags.Flags[7], 1);
    // startUp is not used in this test because it insists that the write succeeds.
    EXPECT_FALSE(parameter_profile::write(dir.string(), flags, defaults));
    EXPECT_TRUE(fs::is_fifo(file()));
}

// The index is what ties a key to its place in ShowFlags, so both directions of the lookup are
// checked with the same pairs. Moving a key in the reading order would shift the flags after it.
TEST(ParameterProfileKeys, FlagIndexesFollowTheReadingOrder)
{
    const std::vector<std::pair<int, std::string>> cases = {
        {0, "FORWARD_OFFSET"}, {10, "I_VALUE"},    {23, "FEEDBACK_SELECT"},          {30, "DELAY_TIME"},
        {42, "LED_GREEN"},     {43, "LED_YELLOW"}, {52, "SETPOINT_RANGE_DETECTION"},
    };
    for (const auto& [index, key] : cases) {
        EXPECT_EQ(parameter_profile::key(index), key);
        EXPECT_EQ(parameter_profile::flagIndex(key), index);
    }
    // The last index is 52, so 53 is the first one past the end and gives an empty name.
    // AUTO_ZERO_VALUE is a field of the parameter set without a key in the profile, hence -1.
    EXPECT_EQ(parameter_profile::key(53), "");
    EXPECT_EQ(parameter_profile::flagIndex("AUTO_ZERO_VALUE"), -1);
}

}  // namespace
}  // namespace pl::files
