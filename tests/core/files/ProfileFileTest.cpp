/*
 * Checks ProfileFile, a reader and writer of INI-style text, against real files. Each fixture test
 * gets its own temporary directory and one path inside it, which may stay without a file. The
 * usual path is to put raw bytes there, load them, query or set keys in memory, save, and compare
 * the bytes on disk. Comparing bytes instead of parsed values also pins down line endings,
 * byte-order marks and untouched lines. The last test covers path joining alone and needs no
 * directory.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "files/ProfileFile.h"

namespace pl::files {
namespace {

namespace fs = std::filesystem;

class ProfileFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the X characters in place, so the pattern has to be a writable string
        // and not a literal.
        std::string pattern = (fs::temp_directory_path() / "pl-profile-XXXXXX").string();
        dir = mkdtemp(pattern.data());
        // Just a name at this point. A test that calls no put starts without a file.
        path = (dir / "test.ini").string();
    }
    void TearDown() override
    {
        // Entries can be removed only from a directory its owner may write and search, so those
        // bits are added back before the clean-up.
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir);
    }
    // Replaces the whole file. Binary mode keeps "\r\n" and NUL bytes as given, and the temporary
    // stream closes at the end of the statement, so a following load sees all the bytes.
    void put(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    // Returns the raw bytes. A file that cannot be opened gives an empty string, the same as an
    // empty file.
    std::string content() const
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path dir;
    std::string path;
};

TEST_F(ProfileFileTest, ReadsWithProfileSemantics)
{
    // The text mixes the awkward cases: a key before any section, padding around names and values,
    // a commented-out key, a line without '=', a repeated key and a repeated section.
    put("top=before any section\r\n"
        "[Serial-Port]\r\n"
        "  Port  =   COM3  \r\n"
        "; PORT=COM7\r\n"
        "Empty=\r\n"
        "no equals sign\r\n"
        "PORT=COM4\r\n"
        "[ other ]\r\n"
        "key=a=b\r\n"
        "[SERIAL-PORT]\r\n"
        "second=from a duplicate section\r\n");
    ProfileFile file(path);
    ASSERT_TRUE(file.load());

    struct Case {
        const char* section;
        const char* key;
        const char* expected;  // nullptr: absent
    };
    const std::vector<Case> cases = {
        {"SERIAL-PORT", "PORT", "COM3"},  // names ignore case, value trimmed, first key wins
        {"serial-port", "port", "COM3"},
        {"SERIAL-PORT", "Empty", ""},  // present but empty is not the default
        {"SERIAL-PORT", "; PORT", nullptr},
        {"SERIAL-PORT", "second", nullptr},  // only the first of duplicate sections counts
        {"other", "key", "a=b"},             // section name trimmed, value after the first '='
        {"", "top", nullptr},
        {"missing", "PORT", nullptr},
    };
    for (const auto& c : cases) {
        const auto v = file.value(c.section, c.key);
        if (c.expected) {
            // Has to be an ASSERT: the next line dereferences the result, which must not happen
            // when the key is absent.
            ASSERT_TRUE(v) << c.section << "/" << c.key;
            EXPECT_EQ(*v, c.expected) << c.section << "/" << c.key;
        } else {
            EXPECT_FALSE(v) << c.section << "/" << c.key << " = " << v.value_or("");
        }
    }
    // get falls back when the key is absent. The next check shows that a key present with an empty
    // value does not count as absent.
    EXPECT_EQ(file.get("missing", "x", "fallback"), "fallback");
    EXPECT_EQ(file.get("SERIAL-PORT", "Empty", "fallback"), "");
}

TEST_F(ProfileFileTest, MissingFileGivesDefaultsAndWritingCreatesIt)
{
    ProfileFile file(path);
    // A failed load leaves the object usable: lookups give their fallbacks, and set followed by
    // save builds the file from nothing.
    EXPECT_FALSE(file.load());
    EXPECT_EQ(file.get("SERIAL-PORT", "PORT", "COM1"), "COM1");
    ASSERT_TRUE(file.set("SERIAL-PORT", "PORT", "COM2"));
    ASSERT_TRUE(file.set("B", "x", "1"));
    // Goes back to the first section after [B] was added, so the line has to be inserted before
    // [B] and not appended at the end.
    ASSERT_TRUE(file.set("SERIAL-PORT", "OTHER", "y"));
    ASSERT_TRUE(file.save());
    // Text started from nothing uses "\r\n".
    EXPECT_EQ(content(), "[SERIAL-PORT]\r\nPORT=COM2\r\nOTHER=y\r\n[B]\r\nx=1\r\n");
}

TEST_F(ProfileFileTest, RewriteKeepsOtherLinesOrderAndLineEnding)
{
    const std::vector<std::string> endings = {"\r\n", "\n"};
    for (const auto& eol : endings) {
        // The spaces in "one = 1" are there to show that a line nobody sets comes back byte for
        // byte.
        put("; site settings" + eol + "[A]" + eol + "one = 1" + eol + "Two=2" + eol + eol + "[B]" + eol +
            "x=9" + eol);
        ProfileFile file(path);
        ASSERT_TRUE(file.load());
        ASSERT_TRUE(file.set("a", "TWO", "22"));   // in place, the file's spelling of the key kept
        ASSERT_TRUE(file.set("A", "three", "3"));  // after the section's last line, before the blank
        // A section not yet in the file goes to the end, with no blank line before it, and the
        // value loses its outer spaces.
        ASSERT_TRUE(file.set("C", "z", " padded "));
        ASSERT_TRUE(file.save());
        EXPECT_EQ(content(), "; site settings" + eol + "[A]" + eol + "one = 1" + eol + "Two=22" + eol +
                                 "three=3" + eol + eol + "[B]" + eol + "x=9" + eol + "[C]" + eol +
                                 "z=padded" + eol);
    }
}

TEST_F(ProfileFileTest, KeepsByteOrderMarkAndMissingFinalLineBreak)
{
    // The mark sits directly before '[', so [A] is found only if the mark is not taken as part of
    // the section line.
    put("\xEF\xBB\xBF[A]\nk=v");
    ProfileFile file(path);
    ASSERT_TRUE(file.load());
    EXPECT_EQ(file.get("A", "k", ""), "v");
    ASSERT_TRUE(file.set("A", "k", "w"));
    ASSERT_TRUE(file.save());
    // The changed line was the last one and had no line break; the save adds none.
    EXPECT_EQ(content(), "\xEF\xBB\xBF[A]\nk=w");
}

TEST_F(ProfileFileTest, RefusesTextsThatWouldBreakTheLineStructure)
{
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    };
    // Line breaks are refused in all three parts. A ']' in the section, an '=' in the key or a key
    // starting with '[' or ';' would read back as something else, and an empty section or blank
    // key names nothing.
    const std::vector<Case> refused = {
        {"A", "k", "x\r\n[B]\r\nk=injected"},
        {"A", "k", "x\ny"},
        {"A\nB", "k", "v"},
        {"A", "k\r", "v"},
        {"A]x", "k", "v"},
        {"A", "k=v", "w"},
        {"A", "[k", "v"},
        {"A", ";k", "v"},
        {"", "k", "v"},
        {"A", "  ", "v"},
    };
    ProfileFile file(path);
    for (const auto& c : refused) {
        EXPECT_FALSE(file.set(c.section, c.key, c.value)) << c.section << "/" << c.key;
    }
    // Nothing was loaded, so empty text proves that a refused set leaves no trace, not even a new
    // section header.
    EXPECT_EQ(file.text(), "");
}

TEST_F(ProfileFileTest, SaveFailsWithoutTouchingAnything)
{
    // The parent directory does not exist. Setting works in memory, the save fails, and it must
    // not create the directory on the way.
    ProfileFile nowhere((dir / "absent" / "x.ini").string());
    ASSERT_TRUE(nowhere.set("A", "k", "v"));
    EXPECT_FALSE(nowhere.save());
    EXPECT_FALSE(fs::exists(dir / "absent"));

    // Root may write to read-only files, so the second half would fail there. The first half has
    // already run by now.
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    put("[A]\nk=old\n");
    // The directory itself stays writable, so a save that swapped in a new file by renaming would
    // get through. The test demands that the file's own read-only mode stops it.
    fs::permissions(path, fs::perms::owner_read, fs::perm_options::replace);
    ProfileFile readOnly(path);
    ASSERT_TRUE(readOnly.load());
    ASSERT_TRUE(readOnly.set("A", "k", "new"));
    EXPECT_FALSE(readOnly.save());
    EXPECT_EQ(content(), "[A]\nk=old\n");
}

TEST_F(ProfileFileTest, FilesThatCannotBeUsedGiveDefaultsAreReportedAndStayUntouched)
{
    using Kind = ProfileProblem::Kind;
    // One byte over the limit and nothing but one comment line, so size is the sole ground for
    // refusing it.
    const std::string big(ProfileFile::kMaxFileSize + 1, ';');
    struct Case {
        const char* name;
        // Creates the object under path. The byte strings pass explicit lengths because a plain
        // literal would end at its first NUL.
        std::function<void()> make;
        Kind kind;
    };
    // Each would once abort the program, hang it, feed it without end, or get 8-bit lines
    // appended to text in another encoding.
    const Case cases[] = {
        {"directory", [&] { fs::create_directory(path); }, Kind::NotRegular},
        {"fifo", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, Kind::NotRegular},
        {"link to /dev/zero", [&] { fs::create_symlink("/dev/zero", path); }, Kind::NotRegular},
        {"over the size limit", [&] { put(big); }, Kind::TooLarge},
        {"UTF-16 without byte-order mark", [&] { put(std::string("[\0A\0]\0", 6)); }, Kind::BadEncoding},
        {"UTF-16 with an unpaired surrogate", [&] { put(std::string("\xFF\xFE[\0\x00\xD8]\0", 8)); },
         Kind::BadEncoding},
        {"UTF-16 of odd length", [&] { put(std::string("\xFF\xFE[\0A", 5)); }, Kind::BadEncoding},
        {"UTF-32", [&] { put(std::string("\xFF\xFE\0\0[\0\0\0", 8)); }, Kind::BadEncoding},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left, be it a directory, a FIFO or a link. For a link this
        // removes the link and not its target.
        fs::remove_all(path);
        c.make();
        // symlink_status does not follow links, so the /dev/zero case is recorded as a link and
        // can be compared as one afterwards.
        const fs::file_status before = fs::symlink_status(path);
        // Reading is limited to regular files: opening the FIFO would wait for a writer, and
        // /dev/zero has no end.
        const std::string bytes = fs::is_regular_file(before) ? content() : "";

        ProfileFile file(path);
        EXPECT_FALSE(file.load());
        EXPECT_EQ(file.problem().kind, c.kind);
        EXPECT_EQ(file.problem().path, path);
        EXPECT_EQ(file.get("A", "k", "default"), "default");
        // The refusal blocks the save, not the changes in memory, so a caller can go on working
        // with defaults and set values.
        ASSERT_TRUE(file.set("A", "k", "v"));
        EXPECT_FALSE(file.save());
        EXPECT_EQ(fs::symlink_status(path).type(), before.type());
        if (fs::is_regular_file(before)) {
            EXPECT_EQ(content(), bytes);
        }
    }

    // Exactly at the limit is still a profile.
    fs::remove_all(path);
    // The text after the filler is 9 bytes long, so the file has exactly kMaxFileSize bytes.
    put(std::string(ProfileFile::kMaxFileSize - 9, ';') + "\n[A]\nk=v\n");
    ProfileFile atLimit(path);
    EXPECT_TRUE(atLimit.load());
    EXPECT_FALSE(atLimit.problem());
    EXPECT_EQ(atLimit.get("A", "k", ""), "v");
}

TEST_F(ProfileFileTest, Utf16FilesAreReadAndWrittenBackInTheirOwnEncoding)
{
    // Builds the expected bytes by hand, mark first. For '[' (0x005B) big-endian gives 00 5B and
    // little-endian 5B 00.
    auto utf16 = [](const std::u16string& text, bool bigEndian) {
        std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        for (char16_t u : text) {
            const char hi = static_cast<char>(u >> 8);
            const char lo = static_cast<char>(u & 0xFF);
            out += bigEndian ? hi : lo;
            out += bigEndian ? lo : hi;
        }
        return out;
    };
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        // The last character of the comment lies outside the 16-bit range and takes two units,
        // D83D DD27, so a valid surrogate pair has to survive the round trip.
        put(utf16(u"; Einstellungen f\u00fcr \U0001F527\r\n[SERIAL-PORT]\r\nPORT=COM3\r\n", bigEndian));
        ProfileFile file(path);
        ASSERT_TRUE(file.load());
        EXPECT_FALSE(file.problem());
        EXPECT_EQ(file.get("SERIAL-PORT", "PORT", ""), "COM3");
        ASSERT_TRUE(file.set("SERIAL-PORT", "PORT", "COM5"));
        ASSERT_TRUE(file.set("PORT-DEVICES", "COM1", "/dev/ttyUSB0"));
        ASSERT_TRUE(file.save());
        EXPECT_EQ(content(), utf16(u"; Einstellungen f\u00fcr \U0001F527\r\n[SERIAL-PORT]\r\nPORT=COM5\r\n"
                                   u"[PORT-DEVICES]\r\nCOM1=/dev/ttyUSB0\r\n",
                                   bigEndian));
    }
}

TEST_F(ProfileFileTest, BytesHeldInMemoryReadAsTheSameFileWould)
{
    const std::string contents[] = {
        "[A]\nk = v\n",
        "[A]\r\nk=v\r\n; note\r\n[B]\r\nk=w",
        "\xEF\xBB\xBF[A]\nk=v\n",
        std::string("\xFF\xFE[\0A\0]\0\n\0k\0=\0v\0", 16),
        std::string("[A]\nk=\0v\n", 9),  // refused: NUL
        "",
    };
    // No outcome is written down here; loadBytes just has to agree with load on result, problem,
    // bytes and lookups, for refused input too.
    for (const std::string& bytes : contents) {
        // PrintToString escapes unprintable bytes, so a failure message shows the NULs and marks.
        SCOPED_TRACE(::testing::PrintToString(bytes));
        put(bytes);
        ProfileFile fromFile(path);
        const bool read = fromFile.load();
        ProfileFile inMemory(path);
        ASSERT_TRUE(inMemory.set("Z", "left", "over"));  // gone with the next load
        EXPECT_EQ(inMemory.loadBytes(bytes), read);
        EXPECT_EQ(inMemory.problem().kind, fromFile.problem().kind);
        EXPECT_EQ(inMemory.bytes(), fromFile.bytes());
        EXPECT_EQ(inMemory.get("A", "k", "none"), fromFile.get("A", "k", "none"));
        EXPECT_EQ(inMemory.get("Z", "left", "none"), "none");
    }
}

TEST_F(ProfileFileTest, AValueEndingInCarriageReturnsReadsTheSameAfterASave)
{
    // LF lines, one of them ending in CR CR LF: the save writes "v\r\n" for it, which the next
    // load reads as "v" and a line end.
    put("[A]\nk=v\r\r\nn=1\n");
    ProfileFile file(path);
    ASSERT_TRUE(file.load());
    EXPECT_EQ(file.get("A", "k", ""), "v");
    // Changes a different section, so the line with the extra carriage return goes through the
    // save without being set.
    ASSERT_TRUE(file.set("B", "x", "1"));
    ASSERT_TRUE(file.save());
    ProfileFile reloaded(path);
    ASSERT_TRUE(reloaded.load());
    EXPECT_EQ(reloaded.get("A", "k", ""), "v");
    // The line after the odd ending must still be found as a key of its own.
    EXPECT_EQ(reloaded.get("A", "n", ""), "1");
}

TEST(ProfileFilePath, JoinsWithOneSlashAndRefusesOverlongPaths)
{
    // An empty directory gives the bare name. Adding a slash here would turn a relative path into
    // one at the root.
    EXPECT_EQ(ProfileFile::pathIn("", "RGL_com.ini"), "RGL_com.ini");
    EXPECT_EQ(ProfileFile::pathIn("/", "RGL_com.ini"), "/RGL_com.ini");
    EXPECT_EQ(ProfileFile::pathIn("/home/u/", "RGL_com.ini"), "/home/u/RGL_com.ini");
    EXPECT_EQ(ProfileFile::pathIn("/home/u", "RGL_com.ini"), "/home/u/RGL_com.ini");
    // The slash and the 11 characters of the name make 12, so the joined path has exactly
    // kMaxPathLength characters. One more 'd' gives no path at all.
    const std::string longest(ProfileFile::kMaxPathLength - 12, 'd');
    EXPECT_EQ(ProfileFile::pathIn(longest, "RGL_com.ini"), longest + "/RGL_com.ini");
    EXPECT_FALSE(ProfileFile::pathIn(longest + "d", "RGL_com.ini"));
}

}  // namespace
}  // namespace pl::files
