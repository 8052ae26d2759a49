/*
 * Checks saving and loading of project files, a fixed binary layout of seven blocks totalling
 * 173624 bytes. The fixture owns the blocks and hands them to writeProjectFile and readProjectFile
 * through one ProjectData, so tests fill the blocks, call a function and inspect the same objects
 * or the bytes on disk. RecordingHooks logs the callbacks, which shows both which ones ran and in
 * what order. Offsets are written out as numbers, so a shift in the layout makes tests fail. The
 * failure tests look at what is left behind: the data, the modified mark, the old file and any
 * temporary files. The last tests cover the file name helpers, which work on strings alone.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "files/ProjectFile.h"

namespace pl::files {
namespace {

namespace fs = std::filesystem;
using blocks::ProjectInfo;
using Status = ProjectFileResult::Status;

// Stands in for the real callbacks and appends one entry per call to a single list, so the order
// across different hooks can be compared with one expected vector.
class RecordingHooks : public ProjectFileHooks {
public:
    std::vector<std::string> calls;
    // The text is appended without a separator; the load's trace text brings its own leading
    // space.
    void traceInfo(const std::string& text) override { calls.push_back("trace" + text); }
    void resetStatusSnapshot() override { calls.push_back("snapshot"); }
    void saveLinkSettings() override { calls.push_back("save-link"); }
    void reloadLinkSettings() override { calls.push_back("reload-link"); }
};

// A file that cannot be opened gives an empty vector, so the size checks or at() in le32 catch it.
std::vector<std::uint8_t> readBytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream closes on return, so the bytes are on disk before the caller loads the file.
void writeBytes(const fs::path& p, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Bytes AE 47 81 3F give 0x3F8147AE. Widening to 32 bits before the shift keeps a top byte of 0x80
// or more out of a signed int, and at() throws if the file is too short.
std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t off)
{
    return std::uint32_t{b.at(off)} | std::uint32_t{b.at(off + 1)} << 8 | std::uint32_t{b.at(off + 2)} << 16 |
           std::uint32_t{b.at(off + 3)} << 24;
}

// The inverse of le32: byte i takes bits 8*i to 8*i+7. It overwrites in place and does not grow
// the vector.
void putLe32(std::vector<std::uint8_t>& b, std::size_t off, std::uint32_t v)
{
    for (std::size_t i = 0; i < 4; ++i) b.at(off + i) = static_cast<std::uint8_t>(v >> (8 * i));
}

// Fills the rest of the field with zeros. A text as long as the field or longer is cut and leaves
// no terminating zero.
void putText(std::vector<std::uint8_t>& b, std::size_t off, std::size_t field, const std::string& s)
{
    for (std::size_t i = 0; i < field; ++i)
        b.at(off + i) = i < s.size() ? static_cast<std::uint8_t>(s[i]) : 0;
}

// File offsets of a few fields, from the block offsets and the fields' offsets in their block.
constexpr std::size_t FileNameAt = 25;
// The file name takes 30 bytes from 25, and the path 260 bytes from here to 314.
constexpr std::size_t FilePathAt = 55;
// Also the size of the project info, so this is the first word of the second block.
constexpr std::size_t SerialSetpointAt = 872;
// The first word of the parameter set, which starts where the operating values end.
constexpr std::size_t ReadValidAt = 1280;
constexpr std::size_t AcquisitionModeAt = 1900;
constexpr std::size_t BinaryChannel1At = 1900 + 0x60;
// The four binary channel settings are 4 bytes apart, so the fourth lies 12 bytes after the first.
constexpr std::size_t BinaryChannel4At = 1900 + 0x6c;
constexpr std::size_t FileFormatVersionAt = 9544;
constexpr std::size_t DeviceInfoValidAt = 9944 + 0x4c;
// The start of the sample store, the last and by far the largest block: 173624 - 10424 = 163200
// bytes.
constexpr std::size_t FirstSampleAt = 10424;

class ProjectFileTest : public ::testing::Test {
protected:
    blocks::ProjectInfo projectInfo;
    blocks::OperatingValues operatingValues;
    blocks::ParameterSet parameterSet;
    blocks::ScopeSetup scopeSetup;
    blocks::CalibrationData calibrationData;
    blocks::DeviceInfo deviceInfo;
    blocks::SampleStore sampleStore;
    blocks::ParameterSet deviceParameterSet;
    blocks::StatusInfo statusInfo;
    // Starts as true, so a save or load that clears it can be told from one that leaves it alone.
    bool projectModified = true;
    // Changes made through data show up in the members above, which the tests read directly. It
    // has to be declared after them, as members are initialised in order of declaration.
    ProjectData data{projectInfo, operatingValues, parameterSet,       scopeSetup, calibrationData,
                     deviceInfo,  sampleStore,     deviceParameterSet, statusInfo, projectModified};
    RecordingHooks hooks;
    fs::path dir;

    void SetUp() override
    {
        std::string tmpl = (fs::temp_directory_path() / "pl-project-XXXXXX").string();
        // A fatal failure here makes gtest skip the test body, so no test runs with an empty dir.
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string path(const std::string& name) const { return (dir / name).string(); }

    // A project with something in every block.
    void fillProject()
    {
        // Has to come first, since it clears everything set below.
        resetProjectData(data, hooks);
        // Leaves "UNKNOWN.RGL" as file name and path. The project name is replaced on the next
        // line.
        setDefaultProjectNames(data, "UNKNOWN");
        projectInfo.setText(ProjectInfo::Text::ProjectName, "Line 4");
        projectInfo.ProjectVersion = 12;
        operatingValues.SerialSetpoint = 42.5f;
        // Replaces the whole parameter set, so READ_VALID can be set only afterwards.
        parameterSet = blocks::builtInDefaults();
        parameterSet.READ_VALID = 1;
        scopeSetup.AcquisitionMode = blocks::ScopeSetup::StepMode;
        calibrationData.MatrixTarget[63][4] = 200;
        // Differs from the 1.01 a save writes, so the test can see that the save sets it.
        calibrationData.FileFormatVersion = 0.5f;
        deviceInfo.DeviceInfoValid = 1;
        blocks::Sample s;
        s.analog[0] = 99.61f;
        s.binary[3] = 1;
        // Slots 0 and 5099 are the first and last of the store, so a shift or a short copy at
        // either end shows up.
        sampleStore.store(0, s);
        sampleStore.store(5099, s);
        // Drops the entries the reset above made; the tests begin with an empty log.
        hooks.calls.clear();
    }

    // Looks in the target's directory, not below it, for files ending in ".tmp", the leftovers of
    // an unfinished save.
    std::vector<std::string> tempFilesLeft() const
    {
        std::vector<std::string> left;
        for (const auto& e : fs::directory_iterator(dir)) {
            if (e.path().filename().string().ends_with(".tmp")) left.push_back(e.path().filename().string());
        }
        return left;
    }
};

TEST_F(ProjectFileTest, SavedFileHoldsTheSevenBlocksInOrder)
{
    fillProject();
    const std::string target = path("LINE4.RGL");
    const ProjectFileResult r = writeProjectFile(data, target, hooks);
    ASSERT_TRUE(r.ok()) << r.detail;
    EXPECT_FALSE(projectModified);
    // The link settings are the sole callback of a save; unlike a load, it records no trace.
    EXPECT_EQ(hooks.calls, std::vector<std::string>{"save-link"});

    const auto bytes = readBytes(target);
    // A literal and not ProjectFileSize, so a change of the constant cannot pass along with the
    // layout.
    ASSERT_EQ(bytes.size(), 173624u);
    EXPECT_EQ(r.bytes, 173624u);
    // 1.01 as a little-endian single, whatever the project held before.
    EXPECT_EQ(le32(bytes, FileFormatVersionAt), std::bit_cast<std::uint32_t>(1.01f));
    EXPECT_EQ(le32(bytes, FileFormatVersionAt), 0x3F8147AEu);
    EXPECT_EQ(calibrationData.FileFormatVersion, 1.01f);

    // Reading up to the first NUL works because the text fields are padded with zeros.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[0])), "Line 4");
    // Name and path come from the save target; fillProject had left "UNKNOWN.RGL" in both.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[FileNameAt])), "LINE4.RGL");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[FilePathAt])), target);
    EXPECT_EQ(le32(bytes, 316), 12u);
    EXPECT_EQ(le32(bytes, SerialSetpointAt), std::bit_cast<std::uint32_t>(42.5f));
    EXPECT_EQ(bytes[ReadValidAt], 1);  // READ_VALID travels with the parameter set
    // Negative numbers are stored in two's complement, so -50 is compared as 0xFFFFFFCE.
    EXPECT_EQ(le32(bytes, ReadValidAt + 0x44), static_cast<std::uint32_t>(-50));  // SETPOINT_OFFSET
    EXPECT_EQ(le32(bytes, AcquisitionModeAt), 0u);
    EXPECT_EQ(le32(bytes, AcquisitionModeAt + 4), 8u);
    // The matrix has 11 columns of 4-byte cells stored row by row. Row 63, column 4 is cell 697,
    // which lies 2788 bytes into the matrix, at file offset 5260.
    EXPECT_EQ(le32(bytes, 2412 + 0x3c + (63 * 11 + 4) * 4), 200u);
    EXPECT_EQ(bytes[DeviceInfoValidAt], 1);
    EXPECT_EQ(le32(bytes, FirstSampleAt), std::bit_cast<std::uint32_t>(99.61f));
    // 142800 is 7 channels of 5100 slots of 4 bytes, so this is the eighth channel. Its last slot
    // is at 10424 + 142800 + 20396 = 173620, four bytes before the end.
    EXPECT_EQ(le32(bytes, FirstSampleAt + 142800 + 5099 * 4), 1u);  // last binary slot is the last word
    EXPECT_TRUE(tempFilesLeft().empty());
}

TEST_F(ProjectFileTest, RoundTripIsBitForBit)
{
    // Random bytes everywhere (NaN payloads and reserved bytes included), with only the fields
    // a load or save sets fixed beforehand.
    const std::string target = path("RANDOM.RGL");
    std::vector<std::uint8_t> original(ProjectFileSize);
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 rng(1234);
    for (auto& b : original) b = static_cast<std::uint8_t>(rng());
    // From here on the fields that a load or save sets get the values they will have anyway. The
    // name and path need their zero padding too, or the random bytes behind the text would differ
    // after the save.
    putText(original, FileNameAt, 30, "RANDOM.RGL");
    putText(original, FilePathAt, 260, target);
    putLe32(original, BinaryChannel1At, 0);
    putLe32(original, BinaryChannel4At, 4);
    putLe32(original, FileFormatVersionAt, std::bit_cast<std::uint32_t>(1.01f));
    writeBytes(target, original);

    ASSERT_TRUE(readProjectFile(data, target, hooks).ok());
    EXPECT_FALSE(projectModified);
    // Set again by hand, because the load has just cleared it and the save must be seen to do so
    // as well.
    projectModified = true;
    ASSERT_TRUE(writeProjectFile(data, target, hooks).ok());
    EXPECT_FALSE(projectModified);
    EXPECT_EQ(readBytes(target), original);
}

TEST_F(ProjectFileTest, LoadTakesStoredNameButOpenedPath)
{
    fillProject();
    const std::string first = path("FIRST.RGL");
    ASSERT_TRUE(writeProjectFile(data, first, hooks).ok());
    const std::string moved = path("moved-copy.RGL");
    // The copy still holds the old name and path inside, so the next checks can tell a stored
    // value from one taken from the opened path.
    fs::copy_file(first, moved);

    hooks.calls.clear();
    const ProjectFileResult r = readProjectFile(data, moved, hooks);
    ASSERT_TRUE(r.ok()) << r.detail;
    EXPECT_EQ(r.bytes, ProjectFileSize);
    EXPECT_EQ(projectInfo.text(ProjectInfo::Text::FilePath), moved);
    EXPECT_EQ(projectInfo.text(ProjectInfo::Text::FileName), "FIRST.RGL");
    EXPECT_EQ(projectInfo.text(ProjectInfo::Text::ProjectName), "Line 4");
    EXPECT_EQ(parameterSet.READ_VALID, 1);
    EXPECT_EQ(sampleStore.analog(0, 5099), 99.61f);
    EXPECT_EQ(deviceParameterSet.READ_VALID, 0);  // the device copy is never loaded
    // The order matters: the snapshot is reset with the old data, and the link settings are
    // reloaded last.
    EXPECT_EQ(hooks.calls,
              (std::vector<std::string>{"trace ReadProjectFile:" + moved, "snapshot", "reload-link"}));
}

TEST_F(ProjectFileTest, LoadForcesTheFixedBinaryChannels)
{
    // A file of zeros is a valid project here; a load does not check the contents for
    // plausibility.
    std::vector<std::uint8_t> bytes(ProjectFileSize, 0);
    // Stored as 3 and 6, the first and fourth channels have to come out as 0 and 4 regardless.
    putLe32(bytes, BinaryChannel1At, 3);
    putLe32(bytes, BinaryChannel1At + 4, 7);  // channel 2 keeps what was stored
    putLe32(bytes, BinaryChannel4At, 6);
    const std::string p = path("BIN.RGL");
    writeBytes(p, bytes);
    ASSERT_TRUE(readProjectFile(data, p, hooks).ok());
    EXPECT_EQ(scopeSetup.BinaryChannel1Signal, 0);
    EXPECT_EQ(scopeSetup.BinaryChannel2Signal, 7);
    EXPECT_EQ(scopeSetup.BinaryChannel4Signal, 4);
}

TEST_F(ProjectFileTest, ShortAndLongFilesLoadAsFarAsTheyReach)
{
    fillProject();
    const std::string full = path("FULL.RGL");
    ASSERT_TRUE(writeProjectFile(data, full, hooks).ok());
    const auto bytes = readBytes(full);

    {  // only the project info
        const std::string p = path("SHORT.RGL");
        writeBytes(p, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 872));
        const ProjectFileResult r = readProjectFile(data, p, hooks);
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(r.bytes, 872u);
        EXPECT_EQ(projectInfo.text(ProjectInfo::Text::ProjectName), "Line 4");
        EXPECT_EQ(projectInfo.text(ProjectInfo::Text::FilePath), p);
        // fillProject had put 42.5 here, so zero shows that the load clears old data before it
        // reads.
        EXPECT_EQ(operatingValues.SerialSetpoint, 0.0f);
        EXPECT_TRUE(blocks::sameBits(parameterSet, blocks::ParameterSet{}));
        blocks::ScopeSetup defaults;
        blocks::resetToDefaults(defaults);
        // Blocks the file does not reach are zero, except the scope setup, which gets its
        // defaults.
        EXPECT_EQ(scopeSetup.AcquisitionMode, defaults.AcquisitionMode);
        EXPECT_EQ(scopeSetup.AcquisitionTime, 8);
        EXPECT_EQ(scopeSetup.AnalogChannel4Signal, 4);
        EXPECT_EQ(calibrationData.FileFormatVersion, 0.0f);
        EXPECT_EQ(sampleStore.analog(0, 0), 0.0f);
    }
    {  // ends inside the parameter set: its first word arrives, the rest stays cleared
        const std::string p = path("CUT.RGL");
        // Cuts two bytes into the second word of the parameter set. The load keeps what arrived
        // instead of dropping the incomplete block.
        writeBytes(p, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + ReadValidAt + 6));
        ASSERT_TRUE(readProjectFile(data, p, hooks).ok());
        EXPECT_EQ(operatingValues.SerialSetpoint, 42.5f);
        EXPECT_EQ(parameterSet.READ_VALID, 1);
        EXPECT_EQ(parameterSet.PARAMETER_SETTING, 0);
        // The complete file holds -50 here, so zero proves that this part was cleared and not left
        // from the previous load.
        EXPECT_EQ(parameterSet.SETPOINT_OFFSET, 0);
    }
    {  // bytes beyond the seven blocks are ignored
        const std::string p = path("LONG.RGL");
        auto longer = bytes;
        longer.resize(bytes.size() + 1000, 0xFF);
        writeBytes(p, longer);
        const ProjectFileResult r = readProjectFile(data, p, hooks);
        ASSERT_TRUE(r.ok());
        // Counts the bytes taken into the blocks, not the size of the file, which is 1000 bytes
        // larger.
        EXPECT_EQ(r.bytes, ProjectFileSize);
        EXPECT_EQ(sampleStore.binary(3, 5099), 1);
    }
    {  // a file that ends inside the sample store or right before it: the samples it brings,
       // the rest as reset, whatever the records held before
        ASSERT_EQ(sampleStore.binary(3, 5099), 1);  // from the whole file just read
        const std::string p = path("SAMPLES.RGL");
        auto cut = bytes;
        const float seven = 7.5f;
        // 7.5 differs from the 99.61 of the earlier loads, so the value found in slot 0 must come
        // from this file.
        std::memcpy(cut.data() + SampleStoreOffset, &seven, sizeof seven);  // analog channel 1, slot 0
        // Leaves exactly one sample in the file.
        cut.resize(SampleStoreOffset + 4);
        writeBytes(p, cut);
        ASSERT_TRUE(readProjectFile(data, p, hooks).ok());
        EXPECT_EQ(sampleStore.analog(0, 0), 7.5f);
        EXPECT_EQ(sampleStore.analog(0, 5099), 0.0f);
        EXPECT_EQ(sampleStore.binary(3, 5099), 0);
        cut.resize(SampleStoreOffset);
        writeBytes(p, cut);
        ASSERT_TRUE(readProjectFile(data, p, hooks).ok());
        // The device info ends right where the file does, so it still arrives in full.
        EXPECT_EQ(deviceInfo.DeviceInfoValid, 1);
        EXPECT_EQ(sampleStore.analog(0, 0), 0.0f);
    }
    {  // a file shorter than the project info keeps the name taken from the path beyond it
        const std::string p = path("TINY.RGL");
        writeBytes(p, std::vector<std::uint8_t>{'A', 'B', 0});
        ASSERT_TRUE(readProjectFile(data, p, hooks).ok());
        EXPECT_EQ(projectInfo.text(ProjectInfo::Text::ProjectName), "AB");
        // The name field starts at byte 25, and a file of 3 bytes cannot overwrite it.
        EXPECT_EQ(projectInfo.text(ProjectInfo::Text::FileName), "TINY.RGL");
    }
}

TEST_F(ProjectFileTest, ALoadReportsACutNameOnlyWhenTheFileDidNotBringItsOwn)
{
    fillProject();
    const std::string longName = path(std::string(36, 'n') + ".RGL");
    // The name has 40 characters. The field has 30 bytes and keeps 29 of them plus the terminating
    // zero.
    ASSERT_TRUE(writeProjectFile(data, longName, hooks).fileNameShortened);
    const auto bytes = readBytes(longName);
    EXPECT_FALSE(readProjectFile(data, longName, hooks).fileNameShortened);  // it holds its (cut) name

    // Cut right before the name field, so the load has to derive the name from the path and
    // shorten it itself.
    writeBytes(longName, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + FileNameAt));
    EXPECT_TRUE(readProjectFile(data, longName, hooks).fileNameShortened);
    EXPECT_EQ(projectInfo.text(ProjectInfo::Text::FileName), std::string(29, 'n'));
}

TEST(MissingBlocks, NamesEveryBlockTheLoadDidNotFillCompletely)
{
    const std::vector<std::string> all = {"ProjectInfo",     "OperatingValues", "ParameterSet", "ScopeSetup",
                                          "CalibrationData", "DeviceInfo",      "SampleStore"};
    struct Case {
        std::size_t bytes;
        // The blocks are filled in file order, so everything from this index to the end of the
        // list is missing.
        std::size_t firstMissing;  // index into `all`; 7: none
    };
    // The sizes sit on and next to block borders. With 871 bytes the project info lacks one byte
    // and counts as missing; with 1281 the parameter set has one byte and still counts as missing.
    const Case cases[] = {{0, 0},
                          {871, 0},
                          {872, 1},
                          {1279, 1},
                          {1280, 2},
                          {1281, 2},
                          {9944, 5},
                          {10424, 6},
                          {ProjectFileSize - 1, 6},
                          {ProjectFileSize, 7},
                          {ProjectFileSize + 5, 7}};
    for (const Case& c : cases) {
        // Index 7 makes both iterators equal and gives the empty list expected for a complete
        // file.
        EXPECT_EQ(missingBlocks(c.bytes),
                  std::vector<std::string>(all.begin() + static_cast<long>(c.firstMissing), all.end()))
            << c.bytes;
    }
}

TEST_F(ProjectFileTest, LoadFailuresLeaveTheDataReset)
{
    fillProject();
    // A FIFO under the name is refused without waiting for a writer.
    const std::string fifo = path("fifo.RGL");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Three ways to fail on opening: no such file, a directory and a FIFO.
    for (const std::string& p : {path("missing.RGL"), dir.string(), fifo}) {
        projectModified = true;
        const ProjectFileResult r = readProjectFile(data, p, hooks);
        EXPECT_EQ(r.status, Status::OpenFailed) << p;
        EXPECT_FALSE(r.detail.empty());
        // The old project is gone even though the load failed, so there is nothing modified left
        // to save.
        EXPECT_FALSE(projectModified);
        EXPECT_EQ(projectInfo.text(ProjectInfo::Text::ProjectName), "");
        // The path is recorded although nothing could be read from it.
        EXPECT_EQ(projectInfo.text(ProjectInfo::Text::FilePath), p);
        EXPECT_EQ(operatingValues.SerialSetpoint, 0.0f);
        EXPECT_EQ(scopeSetup.AcquisitionTime, 8);
    }
}

TEST_F(ProjectFileTest, PathsTheFieldCannotHoldAreRefusedBeforeAnythingChanges)
{
    fillProject();
    // The name alone has 264 characters, more than the 260-byte path field whatever the temporary
    // directory is called.
    const std::string tooLong = dir.string() + "/" + std::string(260, 'p') + ".RGL";
    const std::string notStorable = path("项目.RGL");
    struct Case {
        std::string path;
        Status status;
    };
    // The last path is not valid UTF-8, since 0xFF cannot occur there. It is refused like
    // characters that have no 8-bit form.
    for (const Case& c : {Case{tooLong, Status::PathTooLong}, Case{notStorable, Status::PathNotStorable},
                          Case{std::string("bad\xFF.RGL"), Status::PathNotStorable}}) {
        projectModified = true;
        EXPECT_EQ(writeProjectFile(data, c.path, hooks).status, c.status);
        EXPECT_EQ(readProjectFile(data, c.path, hooks).status, c.status);
        // Unlike a failed open, a refused path leaves the project in memory and its modified mark
        // as they were.
        EXPECT_TRUE(projectModified);
        EXPECT_EQ(projectInfo.text(ProjectInfo::Text::FilePath), "UNKNOWN.RGL");
        EXPECT_EQ(operatingValues.SerialSetpoint, 42.5f);
    }
    // The check comes before the first callback and before any file is created.
    EXPECT_TRUE(hooks.calls.empty());
    EXPECT_TRUE(fs::is_empty(dir));

    // 259 characters still fit.
    std::string longest = dir.string() + "/";
    // Pads the name to a fixed total: a directory part of 23 characters with its slash gets 232
    // times 'q' and the 4 of ".RGL", 259 in all. With the terminating zero that fills the 260-byte
    // field.
    longest += std::string(259 - longest.size() - 4, 'q') + ".RGL";
    ASSERT_EQ(longest.size(), 259u);
    const ProjectFileResult r = writeProjectFile(data, longest, hooks);
    EXPECT_TRUE(r.ok()) << r.detail;
    EXPECT_EQ(projectInfo.text(ProjectInfo::Text::FilePath), longest);
}

TEST_F(ProjectFileTest, FileNameFollowsThePath)
{
    fillProject();
    const std::string name40 = std::string(36, 'n') + ".RGL";
    const ProjectFileResult r = writeProjectFile(data, path(name40), hooks);
    ASSERT_TRUE(r.ok()) << r.detail;
    EXPECT_TRUE(r.fileNameShortened);
    // Just the name stored in the project is cut. The path and the file on disk keep all 40
    // characters.
    EXPECT_EQ(projectInfo.text(ProjectInfo::Text::FileName), name40.substr(0, 29));
    EXPECT_EQ(projectInfo.text(ProjectInfo::Text::FilePath), path(name40));
    EXPECT_TRUE(fs::exists(path(name40)));
}

TEST_F(ProjectFileTest, FailedSaveKeepsThePreviousFileAndTheModifiedMark)
{
    fillProject();
    const std::string target = path("KEEP.RGL");
    ASSERT_TRUE(writeProjectFile(data, target, hooks).ok());
    const auto before = readBytes(target);

    // The disk "fills up" part way through the new file.
    projectInfo.setText(ProjectInfo::Text::ProjectName, "changed");
    projectModified = true;
    hooks.calls.clear();
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit small = old;
    // Below the 173624 bytes of a project file, so writing starts well and fails on the way.
    // Lowering just the soft limit allows the old one to be restored.
    small.rlim_cur = 50000;
    // Passing the limit raises SIGXFSZ, which ends the process by default. When it is ignored, the
    // write fails with an error instead.
    auto* previous = ::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // Limit and signal handler apply to the whole process, so both are restored before the checks
    // that follow. An ASSERT in between could return early and leave them set for later tests.
    const ProjectFileResult r = writeProjectFile(data, target, hooks);
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, previous);

    EXPECT_EQ(r.status, Status::WriteFailed);
    EXPECT_NE(r.detail.find("write"), std::string::npos) << r.detail;
    EXPECT_TRUE(projectModified);
    EXPECT_TRUE(hooks.calls.empty());  // the link settings are not written either
    // The old file is complete, so the new contents cannot have been written over it directly.
    EXPECT_EQ(readBytes(target), before);
    EXPECT_TRUE(tempFilesLeft().empty());
}

TEST_F(ProjectFileTest, SaveThatCannotCreateOrReplaceReportsAndKeepsModified)
{
    fillProject();
    // No such directory: the temporary file cannot be created.
    projectModified = true;
    ProjectFileResult r = writeProjectFile(data, path("nowhere/X.RGL"), hooks);
    EXPECT_EQ(r.status, Status::WriteFailed);
    EXPECT_TRUE(projectModified);

    // A directory in the way is refused before anything is written.
    fs::create_directory(path("DIR.RGL"));
    r = writeProjectFile(data, path("DIR.RGL"), hooks);
    EXPECT_EQ(r.status, Status::WriteFailed);
    // The detail names the step that failed and then the system's message.
    EXPECT_EQ(r.detail, "open: Is a directory");
    EXPECT_TRUE(projectModified);
    EXPECT_TRUE(fs::is_directory(path("DIR.RGL")));
    EXPECT_TRUE(tempFilesLeft().empty());
}

TEST_F(ProjectFileTest, SaveKeepsPermissionsAndSymbolicLinks)
{
    fillProject();
    const std::string real = path("REAL.RGL");
    ASSERT_TRUE(writeProjectFile(data, real, hooks).ok());
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink(real, path("LINK.RGL"));

    // Changes a value so that the bytes of the real file show whether the save through the link
    // reached it.
    operatingValues.SerialSetpoint = 7.5f;
    ASSERT_TRUE(writeProjectFile(data, path("LINK.RGL"), hooks).ok());
    // Renaming a new file over the link's own path would have turned it into a regular file and
    // left the target outdated.
    EXPECT_TRUE(fs::is_symlink(path("LINK.RGL")));
    EXPECT_EQ(fs::status(real).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(le32(readBytes(real), SerialSetpointAt), std::bit_cast<std::uint32_t>(7.5f));
}

TEST_F(ProjectFileTest, ResetClearsProjectDataAndSetsScopeDefaults)
{
    fillProject();
    // These two are not set by fillProject, so they need a value here for the reset to clear.
    deviceParameterSet.READ_VALID = 1;
    statusInfo.StatusValid = 1;
    resetProjectData(data, hooks);
    EXPECT_TRUE(blocks::sameBits(parameterSet, blocks::ParameterSet{}));
    EXPECT_TRUE(blocks::sameBits(deviceParameterSet, blocks::ParameterSet{}));
    EXPECT_EQ(projectInfo.text(ProjectInfo::Text::FilePath), "");
    EXPECT_EQ(operatingValues.SerialSetpoint, 0.0f);
    EXPECT_EQ(calibrationData.MatrixTarget[63][4], 0);
    EXPECT_EQ(deviceInfo.DeviceInfoValid, 0);
    EXPECT_EQ(statusInfo.StatusValid, 0);
    EXPECT_EQ(sampleStore.analog(0, 5099), 0.0f);
    // fillProject had chosen StepMode, so this value comes from the reset.
    EXPECT_EQ(scopeSetup.AcquisitionMode, blocks::ScopeSetup::TriggerMode);
    EXPECT_EQ(scopeSetup.BinaryChannel4Signal, 4);
    EXPECT_EQ(hooks.calls, std::vector<std::string>{"snapshot"});
}

TEST_F(ProjectFileTest, DefaultNames)
{
    struct Case {
        std::string name, expected;
    };
    // The project name field has 25 bytes, so 24 characters and the terminating zero just fit.
    // With 25 the whole name is replaced by "UNKNOWN" rather than cut.
    const Case cases[] = {
        {"UNKNOWN", "UNKNOWN"},
        {"INCONNU", "INCONNU"},
        {std::string(24, 'u'), std::string(24, 'u')},
        {std::string(25, 'u'), "UNKNOWN"},  // a translation too long for ProjectName
        {"未知", "UNKNOWN"},                // not storable in 8 bits
        {"", "UNKNOWN"},
    };
    for (const Case& c : cases) {
        setDefaultProjectNames(data, c.name);
        EXPECT_EQ(projectInfo.text(ProjectInfo::Text::ProjectName), c.expected) << c.name;
        EXPECT_EQ(projectInfo.text(ProjectInfo::Text::FileName), c.expected + ".RGL") << c.name;
        // The default path is the bare file name without a directory.
        EXPECT_EQ(projectInfo.text(ProjectInfo::Text::FilePath), c.expected + ".RGL") << c.name;
    }
}

TEST(NormaliseFileName, Cases)
{
    struct Case {
        std::string in, out;
    };
    // The name is cut at its first dot, so "a.b.c" becomes "a.RGL" and ".hidden" has nothing left
    // before the extension. The rest is limited to 25 characters, which with ".RGL" makes the 29
    // that the name field can hold.
    const Case cases[] = {
        {"valve", "valve.RGL"},
        {"valve.RGL", "valve.RGL"},
        {"valve.txt", "valve.RGL"},
        {"a.b.c", "a.RGL"},
        {"", ".RGL"},
        {".hidden", ".RGL"},
        {std::string(40, 'x'), std::string(25, 'x') + ".RGL"},
        {std::string(25, 'y') + ".dat", std::string(25, 'y') + ".RGL"},
        {"Prüfstand-Ölventil-Nummer-12345", "Prüfstand-Ölventil-Nummer.RGL"},  // characters, not bytes
    };
    for (const Case& c : cases) EXPECT_EQ(normaliseFileName(c.in), c.out) << c.in;
}

TEST(ProjectPaths, NameAndReplacement)
{
    EXPECT_EQ(fileNameOfPath("/a/b/c.RGL"), "c.RGL");
    EXPECT_EQ(fileNameOfPath("c.RGL"), "c.RGL");
    // The name is what follows the last slash, so a path ending in a slash has an empty one.
    EXPECT_EQ(fileNameOfPath("/a/"), "");
    // Replaces what follows the last slash and keeps the directory. Without a slash the new name
    // is the whole result.
    EXPECT_EQ(replaceFileName("/a/b/chosen.txt", "chosen.RGL"), "/a/b/chosen.RGL");
    EXPECT_EQ(replaceFileName("chosen", "chosen.RGL"), "chosen.RGL");
}

}  // namespace
}  // namespace pl::files
