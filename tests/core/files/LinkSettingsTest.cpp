/*
 * Reads and writes the serial port choice and the device path of each port slot in an INI file
 * inside a temporary directory. Reading starts from defaults and lets recognised entries override
 * them; writing puts the port and all eight devices into the file while keeping foreign lines.
 * Most tests check a write by reading it back with a second object, so no value can survive merely
 * in memory. The rest cover refusals, where the file or directory must stay as it was.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "files/LinkSettings.h"

namespace pl::files {
namespace {

namespace fs = std::filesystem;

// Each test gets its own directory, and the settings are given that directory, not the file name;
// file() repeats the name they use inside it.
class LinkSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "pl-com-XXXXXX").string();
        dir = mkdtemp(pattern.data());
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string file() const { return (dir / "RGL_com.ini").string(); }
    void put(const std::string& text) const { std::ofstream(file(), std::ios::binary) << text; }
    // Yields the exact bytes, so line endings can be compared; a missing file gives an empty
    // string.
    std::string content() const
    {
        std::ifstream in(file(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path dir;
};

// The slot index is one less than the port number, so COM8 gives 7. A missing file, key or match
// falls back to 0, and read still returns true.
TEST_F(LinkSettingsTest, PortValueSelectsTheSlotOnlyWhenItMatchesExactly)
{
    struct Case {
        const char* file;  // nullptr: no file
        int index;
    };
    const std::vector<Case> cases = {
        {nullptr, 0},
        {"[SERIAL-PORT]\r\nPORT=COM8\r\n", 7},
        {"[SERIAL-PORT]\r\nPORT=COM1\r\n", 0},
        {"[serial-port]\nport = COM5 \n", 4},   // names without case, value trimmed
        {"[SERIAL-PORT]\r\nPORT=com3\r\n", 0},  // the value is compared case-sensitively
        {"[SERIAL-PORT]\r\nPORT=COM9\r\n", 0},
        {"[SERIAL-PORT]\r\nPORT=COM0\r\n", 0},
        {"[SERIAL-PORT]\r\nPORT=COM33\r\n", 0},  // as a whole, not by prefix
        {"[SERIAL-PORT]\r\nPORT=\r\n", 0},
        {"[SERIAL-PORT]\r\nBAUD=57600\r\n", 0},
        {"[OTHER]\r\nPORT=COM4\r\n", 0},
    };
    for (const auto& c : cases) {
        fs::remove(file());
        if (c.file) put(c.file);
        LinkSettings s;
        // No case expects 5, so a value left over from before the read would show up as a failure.
        s.comPortIndex = 5;  // every read starts over
        ASSERT_TRUE(s.read(dir.string()));
        EXPECT_EQ(s.comPortIndex, c.index) << (c.file ? c.file : "no file");
    }
}

TEST_F(LinkSettingsTest, DevicesDefaultToTheSerialPortsAndFileEntriesOverrideThem)
{
    // COM2 is overridden, com8 is matched without regard to case and its value trimmed, and the
    // empty COM3 keeps its default.
    put("[PORT-DEVICES]\r\nCOM2=/dev/ttyUSB0\r\ncom8 = /dev/serial/by-id/usb-x \r\nCOM3=\r\n");
    LinkSettings s;
    ASSERT_TRUE(s.read(dir.string()));
    const std::array<std::string, 8> expected = {
        "/dev/ttyS0", "/dev/ttyUSB0", "/dev/ttyS2", "/dev/ttyS3",
        "/dev/ttyS4", "/dev/ttyS5",   "/dev/ttyS6", "/dev/serial/by-id/usb-x",
    };
    EXPECT_EQ(s.portDevices, expected);
}

// A new file gets CRLF line ends and an entry for each of the eight slots, including those still
// at their default.
TEST_F(LinkSettingsTest, WriteCreatesTheFileWithPortAndDevices)
{
    LinkSettings s;
    s.comPortIndex = 7;
    s.portDevices[0] = "/dev/ttyUSB1";
    ASSERT_TRUE(s.write(dir.string()));
    EXPECT_EQ(
        content(),
        "[SERIAL-PORT]\r\nPORT=COM8\r\n"
        "[PORT-DEVICES]\r\nCOM1=/dev/ttyUSB1\r\nCOM2=/dev/ttyS1\r\nCOM3=/dev/ttyS2\r\nCOM4=/dev/ttyS3\r\n"
        "COM5=/dev/ttyS4\r\nCOM6=/dev/ttyS5\r\nCOM7=/dev/ttyS6\r\nCOM8=/dev/ttyS7\r\n");

    LinkSettings back;
    ASSERT_TRUE(back.read(dir.string()));
    EXPECT_EQ(back.comPortIndex, 7);
    EXPECT_EQ(back.portDevices, s.portDevices);
}

TEST_F(LinkSettingsTest, UnrecognisedValueIsReplacedByCom1AndOtherContentSurvives)
{
    // The file uses bare LF, and the section added at its end must do the same instead of mixing
    // in CRLF.
    put("; chosen by the site\n[SERIAL-PORT]\nPORT=com3\nPARITY=none\n[EXTRA]\nk=v\n");
    LinkSettings s;
    ASSERT_TRUE(s.read(dir.string()));
    ASSERT_TRUE(s.write(dir.string()));
    const std::string text = content();
    // rfind with position 0 tests for a prefix. It shows that PORT was changed where it stood and
    // that the new section follows the existing ones.
    EXPECT_EQ(text.rfind("; chosen by the site\n[SERIAL-PORT]\nPORT=COM1\nPARITY=none\n[EXTRA]\nk=v\n"
                         "[PORT-DEVICES]\nCOM1=/dev/ttyS0\n",
                         0),
              0u)
        << text;
}

TEST_F(LinkSettingsTest, IndexOutsideTheSlotsIsWrittenAsCom1)
{
    // Valid indexes run from 0 to 7, so -1 and 8 are the nearest values outside on either side.
    for (int index : {-1, 8, 1000}) {
        LinkSettings s;
        s.comPortIndex = index;
        ASSERT_TRUE(s.write(dir.string()));
        LinkSettings back;
        back.read(dir.string());
        EXPECT_EQ(back.comPortIndex, 0) << index;
        EXPECT_NE(content().find("PORT=COM1\r\n"), std::string::npos);
    }
}

TEST_F(LinkSettingsTest, OverlongDirectoryIsRefusedNotCut)
{
    // The path would end in a directory name that is a prefix of the real one.
    const std::string longDir = dir.string() + "/" + std::string(5000, 'x');
    LinkSettings s;
    s.comPortIndex = 3;
    EXPECT_FALSE(s.read(longDir));
    // A refused read still resets the object, so the 3 set before does not remain.
    EXPECT_EQ(s.comPortIndex, 0);
    s.comPortIndex = 3;
    EXPECT_FALSE(s.write(longDir));
    EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(LinkSettingsTest, DevicePathWithLineBreakIsNotWritten)
{
    LinkSettings s;
    // Written as it stands, the value would end its own line and add a second PORT entry, which is
    // why a line break makes write fail.
    s.portDevices[1] = "/dev/ttyUSB0\r\n[SERIAL-PORT]\r\nPORT=COM8";
    EXPECT_FALSE(s.write(dir.string()));
    // The refused write created no file, so this read finds the defaults.
    LinkSettings back;
    back.read(dir.string());
    EXPECT_EQ(back.comPortIndex, 0);
    EXPECT_EQ(back.portDevices[1], "/dev/ttyS1");

    // A refused value changes nothing, not even the slots that were fine.
    put("[PORT-DEVICES]\r\nCOM3=/dev/ttyUSB3\r\n");
    LinkSettings mixed;
    mixed.read(dir.string());
    // Slot 0 is valid and comes before the bad one. Its absence from the file shows that the
    // values are checked before anything is written.
    mixed.portDevices[0] = "/dev/ttyACM0";
    mixed.portDevices[1] = "a\nb";
    EXPECT_FALSE(mixed.write(dir.string()));
    EXPECT_EQ(content(), "[PORT-DEVICES]\r\nCOM3=/dev/ttyUSB3\r\n");
}

TEST_F(LinkSettingsTest, ALinkedFileIsRewrittenThroughTheLink)
{
    fs::create_directory(dir / "site");
    std::ofstream(dir / "site" / "com.ini", std::ios::binary) << "[SERIAL-PORT]\r\nPORT=COM4\r\n";
    fs::create_symlink("site/com.ini", file());
    LinkSettings settings;
    ASSERT_TRUE(settings.read(dir.string()));
    EXPECT_EQ(settings.comPortIndex, 3);
    settings.comPortIndex = 6;
    ASSERT_TRUE(settings.write(dir.string()));

    // Still a link, so the write went to the target and did not put a regular file in the link's
    // place.
    EXPECT_TRUE(fs::is_symlink(file()));
    LinkSettings back;
    back.read(dir.string());
    EXPECT_EQ(back.comPortIndex, 6);
}

TEST_F(LinkSettingsTest, AFileThatCannotBeUsedGivesTheDefaultsAndIsNotWritten)
{
    fs::create_directory(file());
    LinkSettings settings;
    // True although nothing was read: a caller learns of the unusable file from problem, not from
    // the return value. Only the overlong path above makes read return false.
    EXPECT_TRUE(settings.read(dir.string()));
    EXPECT_EQ(settings.problem.kind, ProfileProblem::Kind::NotRegular);
    EXPECT_EQ(settings.problem.describe(), file() + ": not a regular file; the defaults are used");
    EXPECT_EQ(settings.comPortIndex, 0);
    EXPECT_EQ(settings.portDevices[0], "/dev/ttyS0");
    settings.comPortIndex = 2;
    EXPECT_FALSE(settings.write(dir.string()));
    EXPECT_TRUE(fs::is_directory(file()));
}

}  // namespace
}  // namespace pl::files
