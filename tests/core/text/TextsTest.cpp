/*
 * Exercises text lookup with and without a language library. Small generated images cover the
 * fallback to built-in texts, the reporting of missing numbers, length limits, failed loads and
 * the library menu. When PL_LANG_DLL is defined, a second group reads that file, compares it with
 * the built-in texts and menu, and then loads truncated or damaged copies of it. Generated and
 * damaged images go through a temporary directory because loadLibrary takes a path; the truncation
 * test parses bytes directly.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "PeImageBuilder.h"
#include "text/ResourceLibrary.h"
#include "text/Texts.h"
#include "text/Utf16.h"

namespace pl::text {
namespace {

namespace fs = std::filesystem;
using testing::PeImageBuilder;

// A file that cannot be opened gives an empty vector, which the tests using the image have to rule
// out before indexing.
std::vector<std::uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Owns a uniquely named directory and removes it with its contents at scope end, also when an
// ASSERT leaves the test early.
class TempDir {
public:
    TempDir()
    {
        std::string pattern = (fs::temp_directory_path() / "pl-texts-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~TempDir() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }
    std::string write(const std::string& name, const std::vector<std::uint8_t>& bytes) const
    {
        const auto file = (path_ / name).string();
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the path is handed to a loader.
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return file;
    }

private:
    fs::path path_;
};

// One call of the missing-text reporter, kept so that the wording and the order can be checked
// later.
struct Report {
    std::string text;
    std::string caption;
};

// Counts characters (code points) of a UTF-8 text.
std::size_t characters(const std::string& s)
{
    std::size_t n = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so the two bytes of an
    // a-umlaut count as one.
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

TEST(BuiltInTexts, HoldExactTexts)
{
    const std::vector<std::pair<unsigned, std::string>> cases = {
        {1, "Data's are changed. Do you really want to cancel?"},
        {25, "Could not open File\n"},
        {114, "About - Pneumalink Software "},
        {134, " -- "},
        {138, "Temperature / \u00b0C"},
        {170, "Close only allowed\n if 'Serial Setpoint' is DISABLED (OFF) "},
        {215, "Inverse (100% - 0)"},
        {356, "Limit"},
        {32024, "Pneumalink Software"},
        {59140, "\u00dcB"},
        {59393, "Show / Hide Statusbar"},
    };
    for (const auto& [n, text] : cases) EXPECT_EQ(Texts::builtIn(n), text) << n;

    const std::string caution = Texts::builtIn(357);
    // The built-in caution text exceeds the general limit, which is why number 357 has a limit of
    // its own.
    EXPECT_GT(caution.size(), Texts::kMaxTextLength);
    EXPECT_EQ(caution.rfind(" !!! Caution !!! \n Only authorized", 0), 0u);
    EXPECT_TRUE(caution.ends_with("damage to property."));

    // The numbers 1 to 357 have no gaps; the loop after it probes both edges of that range, a gap
    // just below 32024, and values around the 16-bit limit.
    for (unsigned n = 1; n <= 357; ++n) EXPECT_TRUE(Texts::hasBuiltIn(n)) << n;
    for (unsigned n : {0u, 358u, 32023u, 65535u, 70000u}) {
        EXPECT_FALSE(Texts::hasBuiltIn(n)) << n;
        EXPECT_EQ(Texts::builtIn(n), "");
    }
}

TEST(Texts, WithoutLibraryEveryTextIsBuiltInAndNothingIsReported)
{
    Texts texts;
    int reports = 0;
    texts.setMissingReporter([&](const std::string&, const std::string&) { ++reports; });
    EXPECT_FALSE(texts.libraryLoaded());
    EXPECT_EQ(texts.get(32024), "Pneumalink Software");
    EXPECT_EQ(texts.get(129), "Setpoint: ");
    // Even a number with no text at all gives an empty string without a report, as long as no
    // library is loaded.
    EXPECT_EQ(texts.get(60000), "");
    EXPECT_FALSE(texts.libraryMenu());
    EXPECT_EQ(reports, 0);
}

TEST(Texts, MissingNumberIsReportedAtEveryAttemptThenBuiltInIsUsed)
{
    TempDir dir;
    // 128, 129 and 130 share one string block, so 129 is present there as an empty slot and not as
    // an absent block.
    const auto path =
        dir.write("Lang_dll.DLL", PeImageBuilder().string(128, "Tag").string(130, "Eigen").build());
    Texts texts;
    std::vector<Report> reports;
    texts.setMissingReporter([&](const std::string& t, const std::string& c) { reports.push_back({t, c}); });
    ASSERT_TRUE(texts.loadLibrary(path));

    EXPECT_EQ(texts.get(128), "Tag");
    EXPECT_EQ(texts.get(130), "Eigen");
    EXPECT_TRUE(reports.empty());
    // Asked twice on purpose: a report must not be suppressed because the number was reported
    // before.
    EXPECT_EQ(texts.get(129), "Setpoint: ");
    EXPECT_EQ(texts.get(129), "Setpoint: ");
    ASSERT_EQ(reports.size(), 2u);
    for (const auto& r : reports) {
        EXPECT_EQ(r.text, " IDS 129 not found ");
        EXPECT_EQ(r.caption, " Lang Dll ");
    }
    // A number outside every block, and one the built-in table lacks too.
    EXPECT_EQ(texts.get(1), Texts::builtIn(1));
    // The number does not fit in 16 bits; the report has to show it in full and not wrapped.
    EXPECT_EQ(texts.get(4000000000u), "");
    ASSERT_EQ(reports.size(), 4u);
    EXPECT_EQ(reports[3].text, " IDS 4000000000 not found ");
}

TEST(Texts, EmptyTranslationCountsAsMissing)
{
    TempDir dir;
    // String 3 shares the block with string 2, so the block itself exists and just the slot is
    // empty.
    const auto path = dir.write("l.dll", PeImageBuilder().string(2, "").string(3, "x").build());
    Texts texts;
    int reports = 0;
    texts.setMissingReporter([&](const std::string&, const std::string&) { ++reports; });
    ASSERT_TRUE(texts.loadLibrary(path));
    EXPECT_EQ(texts.get(2), "Serial Port");
    EXPECT_EQ(reports, 1);
}

TEST(Texts, TranslationsAreCutToTheirLimitExceptTheCautionText)
{
    const std::string long300(300, 'x');
    std::string umlauts;
    // Each umlaut takes two bytes, so 300 of them are 600 bytes, and a limit of 253 characters
    // keeps 506.
    for (int i = 0; i < 300; ++i) umlauts += "\u00e4";
    const std::string caution400(400, 'c');
    TempDir dir;
    const auto path = dir.write("l.dll", PeImageBuilder()
                                             .string(357, long300)
                                             .string(114, long300)
                                             .string(115, umlauts)
                                             .string(116, std::string(253, 'y'))
                                             .build());
    Texts texts;
    ASSERT_TRUE(texts.loadLibrary(path));
    // 300 characters pass whole under number 357, while the same text under 114 is cut to 253.
    EXPECT_EQ(texts.get(357), long300);
    EXPECT_EQ(texts.get(114), std::string(253, 'x'));
    EXPECT_EQ(characters(texts.get(115)), 253u);  // counted in characters, not bytes
    // A text exactly at the limit must lose nothing.
    EXPECT_EQ(texts.get(116), std::string(253, 'y'));

    // 400 characters are over the caution limit too, so that text is exempt from the general limit
    // but not unlimited.
    const auto longer = dir.write("m.dll", PeImageBuilder().string(357, caution400).build());
    ASSERT_TRUE(texts.loadLibrary(longer));
    EXPECT_EQ(texts.get(357), std::string(Texts::kMaxCautionLength, 'c'));
}

TEST(Texts, FailedLoadLeavesNoLibrary)
{
    TempDir dir;
    const auto good = dir.write("good.dll", PeImageBuilder().string(2, "Port").build());
    // Has the MZ signature but ends long before the field that locates the PE header.
    const auto bad = dir.write("bad.dll", {'M', 'Z', 0, 0});
    Texts texts;
    ASSERT_TRUE(texts.loadLibrary(good));
    EXPECT_EQ(texts.get(2), "Port");
    // The good library is still loaded at this point; a failed load must drop it and not leave its
    // texts in use.
    EXPECT_FALSE(texts.loadLibrary(bad));
    EXPECT_FALSE(texts.libraryLoaded());
    EXPECT_EQ(texts.get(2), "Serial Port");
    EXPECT_FALSE(texts.loadLibrary((dir.path() / "absent.dll").string()));
    EXPECT_FALSE(texts.loadLibrary(dir.path().string()));  // a directory
    EXPECT_FALSE(texts.libraryLoaded());
}

// The library is read like every settings file: a link to one loads, a FIFO in its place is
// refused without blocking the program.
TEST(Texts, LibraryBehindALinkLoadsAFifoIsRefused)
{
    TempDir dir;
    const auto good = dir.write("good.dll", PeImageBuilder().string(2, "Port").build());
    const auto link = (dir.path() / "link.dll").string();
    fs::create_symlink(good, link);
    const auto fifo = (dir.path() / "fifo.dll").string();
    // No process writes to this FIFO, so a plain blocking open for reading would hang the test
    // here.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    Texts texts;
    EXPECT_FALSE(texts.loadLibrary(fifo));
    EXPECT_FALSE(texts.libraryLoaded());
    ASSERT_TRUE(texts.loadLibrary(link));
    EXPECT_EQ(texts.get(2), "Port");
}

TEST(Texts, LibraryMenuIsTakenFromMenu32024Only)
{
    // The separator and both items after the popup row belong to it until the row with 0x80. The
    // next row is therefore back at the top level, and its own 0x80 ends the menu.
    const auto menu = PeImageBuilder::plainMenu({
        {0x10, 0, "&Datei"},
        {0x08, 32004, "&Neu"},
        {0x800, 0, ""},
        {0x80 | 0x01, 32019, "&Ende"},
        {0x80, 32020, "P&arameter"},
    });
    TempDir dir;
    const auto with = dir.write("with.dll", PeImageBuilder().resource(4, 32024, menu).build());
    const auto other = dir.write("other.dll", PeImageBuilder().resource(4, 32025, menu).build());
    Texts texts;
    ASSERT_TRUE(texts.loadLibrary(with));
    const auto parsed = texts.libraryMenu();
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->size(), 2u);
    const MenuItem& file = (*parsed)[0];
    EXPECT_TRUE(file.isPopup());
    EXPECT_EQ(file.text, "&Datei");
    ASSERT_EQ(file.items.size(), 3u);
    EXPECT_EQ(file.items[0].id, 32004u);
    EXPECT_EQ(file.items[0].flags, MenuItem::kChecked);
    EXPECT_TRUE(file.items[1].isSeparator());
    EXPECT_EQ(file.items[2].flags, MenuItem::kGrayed);  // the end marker is not kept
    EXPECT_EQ((*parsed)[1], (MenuItem{32020, "P&arameter", 0, {}}));

    // Loading another library replaces the menu source as well; its menu has the number 32025 and
    // must be ignored.
    ASSERT_TRUE(texts.loadLibrary(other));
    EXPECT_FALSE(texts.libraryMenu());
}

#ifdef PL_LANG_DLL
// Each test gets its own copy of the file's bytes, read before the test body runs.
class ShippedLibrary : public ::testing::Test {
protected:
    std::vector<std::uint8_t> image = readFile(PL_LANG_DLL);
};

TEST_F(ShippedLibrary, HoldsEveryBuiltInTextUnchanged)
{
    Texts texts;
    int reports = 0;
    texts.setMissingReporter([&](const std::string&, const std::string&) { ++reports; });
    ASSERT_TRUE(texts.loadLibrary(PL_LANG_DLL));
    unsigned checked = 0;
    for (unsigned n = 0; n <= 0xFFFF; ++n) {
        if (Texts::hasBuiltIn(n)) {
            // translation() is used instead of get() because it shows what the library itself
            // holds, without the built-in fallback. The zero reports at the end confirm that
            // asking this way reports nothing.
            EXPECT_EQ(texts.translation(n), Texts::builtIn(n)) << n;
            ++checked;
        } else {
            EXPECT_FALSE(texts.translation(n)) << n;
        }
    }
    // 1 to 357 alone give 357 hits, so the count must also include some of the higher numbers.
    EXPECT_GT(checked, 357u);
    EXPECT_EQ(reports, 0);
}

TEST_F(ShippedLibrary, MenuIsTheBuiltInMenuPlusTheLanguageOnlyItems)
{
    // Starts from the built-in menu and edits just the known differences, so an unexpected change
    // elsewhere still fails the comparison.
    Menu expected = Texts::builtInMenu();
    // Calibration opens a popup holding the three calibration dialogs.
    ASSERT_EQ(expected[2].id, 32021u);
    expected[2] =
        MenuItem{0,
                 "Ca&libration",
                 MenuItem::kPopup,
                 {MenuItem{32021, "Ca&libration", 0, {}}, MenuItem{32029, "Calibration &Matrix", 0, {}},
                  MenuItem{32030, "Calibration &2", 0, {}}}};
    // Guards the fixed index: if the menu order changes, the test stops here and does not extend
    // the wrong popup.
    ASSERT_EQ(expected[3].text, "&Diagnosis");
    expected[3].items.push_back(MenuItem{32026, "S&tatus Info", 0, {}});

    Texts texts;
    ASSERT_TRUE(texts.loadLibrary(PL_LANG_DLL));
    const auto menu = texts.libraryMenu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(*menu, expected);
}

// A copy cut short either fails to load or, when only padding was cut, still yields every
// text whole: never a partial text.
TEST_F(ShippedLibrary, TruncatedCopiesFailOrStayWhole)
{
    ASSERT_GT(image.size(), 1024u);
    std::size_t loaded = 0;
    for (std::size_t length = 0; length < image.size(); length += 3) {
        // Parses from memory, which avoids writing a file for each tested length.
        const auto library =
            ResourceLibrary::fromBytes({image.begin(), image.begin() + static_cast<long>(length)});
        if (!library) continue;
        ++loaded;
        for (unsigned n : {1u, 138u, 357u, 32024u, 59393u}) {
            const auto text = library->string(n);
            ASSERT_TRUE(text) << length;
            EXPECT_EQ(utf16ToUtf8(*text), Texts::builtIn(n)) << length;
        }
    }
    // Only the alignment padding at the end may go.
    EXPECT_LT(loaded, 512u / 3 + 1);
    EXPECT_FALSE(
        ResourceLibrary::fromBytes({image.begin(), image.begin() + static_cast<long>(image.size() / 2)}));
}

// Targeted damage to the headers and the resource table: each must leave no library loaded.
TEST_F(ShippedLibrary, DamagedHeadersAndDirectoriesDoNotLoad)
{
    // Reads the low two bytes of the header offset, which suffices while the PE header starts
    // below 64 KiB.
    const std::size_t pe = image[0x3C] | (image[0x3D] << 8);
    // Skips the 4-byte signature and the 20-byte file header; the section headers follow after the
    // optional header, whose size is stored at pe + 20.
    const std::size_t opt = pe + 24;
    const std::size_t sections = opt + (image[pe + 20] | (image[pe + 21] << 8));
    const std::size_t sectionCount = image[pe + 6];
    std::size_t rsrcRaw = 0;
    for (std::size_t i = 0; i < sectionCount; ++i) {
        const std::size_t s = sections + 40 * i;
        if (std::string(reinterpret_cast<const char*>(&image[s]), 5) == ".rsrc") {
            // The raw data pointer of the section, low three bytes, turns table offsets into file
            // positions for the damages below.
            rsrcRaw = image[s + 20] | (image[s + 21] << 8) | (image[s + 22] << 16);
        }
    }
    ASSERT_NE(rsrcRaw, 0u);

    // One overwritten field: value is stored little-endian in width bytes from file offset at.
    struct Damage {
        const char* what;
        std::size_t at;
        int width;  // bytes of the field
        std::uint32_t value;
    };
    // opt + 128 is the address of the resource data directory. rsrcRaw + 14 is the root's count of
    // numeric entries, and rsrcRaw + 16 + 4 the target of its first entry, where the high bit
    // distinguishes a subdirectory from data.
    const std::vector<Damage> damages = {
        {"no MZ", 0, 2, 0x0000},
        {"PE header beyond the file", 0x3C, 4, 0x7FFFFFF0},
        {"PE header at the last bytes", 0x3C, 4, static_cast<std::uint32_t>(image.size() - 2)},
        {"unknown optional header", opt, 2, 0x0107},
        {"section count far too high", pe + 6, 2, 0xFFFF},
        {"resource table outside every section", opt + 128, 4, 0x7FFF0000},
        {"section raw data beyond the file", sections + 40 * (sectionCount - 1) + 20, 4, 0x7FFFFFF0},
        {"type count overruns the table", rsrcRaw + 14, 2, 0xFFFF},
        {"type entry leads to data, not a directory", rsrcRaw + 16 + 4, 4, 0x00000010},
        {"type entry leads back to the root", rsrcRaw + 16 + 4, 4, 0x80000000},
        {"subdirectory offset beyond the section", rsrcRaw + 16 + 4, 4, 0xFFFFFFF0},
    };
    TempDir dir;
    for (const auto& d : damages) {
        // Each damage is applied to a fresh copy, so a refusal comes from that one field.
        auto copy = image;
        ASSERT_LE(d.at + d.width, copy.size()) << d.what;
        for (int i = 0; i < d.width; ++i) copy[d.at + i] = static_cast<std::uint8_t>(d.value >> (8 * i));
        Texts texts;
        EXPECT_FALSE(texts.loadLibrary(dir.write("bad.dll", copy))) << d.what;
    }
}

// Random damage: whatever loads must still answer with sane texts and menus.
TEST_F(ShippedLibrary, RandomDamageNeverYieldsOverlongTexts)
{
    // The fixed seed makes a failing round repeatable, since the standard defines this generator's
    // sequence.
    std::mt19937 random(20261215);
    TempDir dir;
    int loaded = 0;
    for (int round = 0; round < 300; ++round) {
        auto copy = image;
        for (int k = 0; k < 8; ++k) copy[random() % copy.size()] = static_cast<std::uint8_t>(random());
        Texts texts;
        // Refusing a damaged copy is a valid outcome; just those that load are examined.
        if (!texts.loadLibrary(dir.write("noise.dll", copy))) continue;
        ++loaded;
        for (unsigned n : {1u, 129u, 138u, 357u, 59140u}) {
            const auto t = texts.translation(n);
            // A number may have lost its text through the damage; the limit applies to what is
            // still returned.
            if (t) {
                EXPECT_LE(characters(*t), n == 357 ? Texts::kMaxCautionLength : Texts::kMaxTextLength);
            }
        }
        if (const auto menu = texts.libraryMenu()) {
            EXPECT_FALSE(menu->empty());
        }
    }
    // Most damage lands in padding and text bytes, which leave the file loadable.
    EXPECT_GT(loaded, 0);
}
#endif

}  // namespace
}  // namespace pl::text
