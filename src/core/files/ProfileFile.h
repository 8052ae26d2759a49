#pragma once
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pl::files {

// Why a settings file was not used. The program then runs on its defaults and never rewrites
// the file.
struct ProfileProblem {
    enum class Kind {
        None,
        NotRegular,   // a directory, FIFO, device or socket
        TooLarge,     // larger than ProfileFile::kMaxFileSize
        Unreadable,   // open or read failed; error holds errno
        BadEncoding,  // not text this reader understands: NUL bytes, broken UTF-16, UTF-32
    };
    Kind kind = Kind::None;
    int error = 0;
    std::string path;

    explicit operator bool() const { return kind != Kind::None; }
    // "<path>: <reason>; the defaults are used", for standard error and the trace.
    std::string describe() const;
};

// A profile (INI) file with the usual Windows profile semantics: section and key names are
// compared without regard to case, values are trimmed, the first of duplicate sections or
// keys wins, a missing file or key gives the caller's default. Writing replaces a value in
// place, adds a missing key at the end of its section and a missing section at the end of the
// file, and keeps every other line, comment and the order. CRLF and LF files both read; a
// rewrite keeps the file's line ending (CRLF for a new file). 8-bit files are taken as bytes;
// a file with a UTF-16 byte-order mark is read as UTF-16 (texts then UTF-8) and written back
// as UTF-16 of the same byte order.
class ProfileFile {
public:
    // Longer paths are refused rather than cut, so a write can never land in another file.
    static constexpr std::size_t kMaxPathLength = 4095;

    // The file's path in a directory: the bare file name for an empty directory, nothing when
    // the result would be longer than kMaxPathLength.
    static std::optional<std::string> pathIn(const std::string& directory, std::string_view fileName);

    explicit ProfileFile(std::string path);
    // The lines point into the text the file holds.
    ProfileFile(const ProfileFile&) = delete;
    ProfileFile& operator=(const ProfileFile&) = delete;

    // No real profile comes near this; anything larger is refused rather than read.
    static constexpr std::size_t kMaxFileSize = 1024 * 1024;

    // Reads the file; returns whether it was read. A missing file reads as empty. A file that
    // cannot be used (problem() says why) reads as empty too, and save() then leaves it alone.
    bool load();
    // Reads `bytes` as the file's content, as load() does once it has read the file: a rewrite
    // can be read back without the file system in between.
    bool loadBytes(std::string bytes);
    const ProfileProblem& problem() const { return problem_; }

    std::optional<std::string> value(std::string_view section, std::string_view key) const;
    std::string get(std::string_view section, std::string_view key, std::string_view fallback) const;

    // Sets a value in memory. Refuses (false) names and values that would break the line
    // structure: line breaks anywhere, '=' in a key, a key starting with '[' or ';', a ']'
    // in a section name, and empty names.
    bool set(std::string_view section, std::string_view key, std::string_view value);

    // Writes the whole file through FileReplacer (links followed, a read-only file refused, a
    // failed write leaves the old file whole). Returns false when it cannot be written or when
    // load() found the file unusable.
    bool save() const;

    const std::string& path() const { return path_; }
    // The file's text as save() writes it (UTF-8 for a UTF-16 file).
    std::string text() const;
    // The bytes save() writes.
    std::string bytes() const;

private:
    struct Found {
        std::size_t sectionLine;  // index of the section header
        std::size_t end;          // one past the last line of the section
    };
    std::optional<Found> findSection(std::string_view section) const;
    std::optional<std::size_t> findKey(const Found& s, std::string_view key) const;

    // A line with what a lookup needs of it worked out once: whether it is a section header
    // or a key line, where its name stands and a hash of the name without regard to case. A
    // profile is read and written key by key, so the lines are compared far more often than
    // they change. The text is the file's as read (content_) or a line set since (written_).
    struct Line {
        enum class Kind : unsigned char { Other, Section, Key };
        std::string_view text;
        Kind kind = Kind::Other;
        std::size_t nameBegin = 0;
        std::size_t nameSize = 0;
        std::uint64_t nameHash = 0;

        explicit Line(std::string_view t);
        std::string_view name() const { return text.substr(nameBegin, nameSize); }
        // Whether the line's name is `other` (whose hash is `hash`), without regard to case.
        bool named(std::string_view other, std::uint64_t hash) const;
    };

    enum class Encoding { Bytes, Utf8Bom, Utf16Le, Utf16Be };

    void reset();
    bool parse(std::string content);

    // A line of its own holding `pieces` one after the other, kept as long as the file.
    Line writtenLine(std::initializer_list<std::string_view> pieces);

    std::string path_;
    std::string content_;
    // The text of the lines set since the load, in blocks that never move: a rewrite sets
    // every key, and one allocation then serves many lines.
    std::vector<std::unique_ptr<char[]>> written_;
    char* writtenAt_ = nullptr;  // where the next line goes in the last block
    std::size_t writtenLeft_ = 0;
    std::vector<Line> lines_;
    // The section header lines, in order: a lookup walks these, not every line (a profile is
    // read and written key by key).
    std::vector<std::size_t> headers_;
    // The index in headers_ of the section found last: a profile is read and written section
    // by section, so most lookups ask for the same one again. Indices in headers_ stay valid
    // when lines are added; load() forgets it.
    mutable std::optional<std::size_t> lastSection_;
    bool crlf_ = true;
    Encoding encoding_ = Encoding::Bytes;
    bool finalNewline_ = true;
    ProfileProblem problem_;
};

}  // namespace pl::files
