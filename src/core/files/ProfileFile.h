#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pl::files {

// A profile (INI) file with the usual Windows profile semantics: section and key names are
// compared without regard to case, values are trimmed, the first of duplicate sections or
// keys wins, a missing file or key gives the caller's default. Writing replaces a value in
// place, adds a missing key at the end of its section and a missing section at the end of the
// file, and keeps every other line, comment and the order. CRLF and LF files both read; a
// rewrite keeps the file's line ending (CRLF for a new file). Texts are taken as bytes.
class ProfileFile {
public:
    // Longer paths are refused rather than cut, so a write can never land in another file.
    static constexpr std::size_t kMaxPathLength = 4095;

    // The file's path in a directory: the bare file name for an empty directory, nothing when
    // the result would be longer than kMaxPathLength.
    static std::optional<std::string> pathIn(const std::string& directory, std::string_view fileName);

    explicit ProfileFile(std::string path);

    // Reads the file. A missing or unreadable file reads as empty; returns whether it was read.
    bool load();

    std::optional<std::string> value(std::string_view section, std::string_view key) const;
    std::string get(std::string_view section, std::string_view key, std::string_view fallback) const;

    // Sets a value in memory. Refuses (false) names and values that would break the line
    // structure: line breaks anywhere, '=' in a key, a key starting with '[' or ';', a ']'
    // in a section name, and empty names.
    bool set(std::string_view section, std::string_view key, std::string_view value);

    // Writes the whole file through a temporary file and a rename, so a failed write never
    // leaves a half-written file. Returns false when it cannot be written.
    bool save() const;

    const std::string& path() const { return path_; }
    // The file's text as save() writes it.
    std::string text() const;

private:
    struct Found {
        std::size_t sectionLine;  // index of the section header
        std::size_t end;          // one past the last line of the section
    };
    std::optional<Found> findSection(std::string_view section) const;
    std::optional<std::size_t> findKey(const Found& s, std::string_view key) const;

    std::string path_;
    std::vector<std::string> lines_;
    bool crlf_ = true;
    bool bom_ = false;
    bool finalNewline_ = true;
};

}  // namespace pl::files
