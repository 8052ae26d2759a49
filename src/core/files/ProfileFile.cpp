/*
 * Holds an INI file in memory as a list of lines, answers lookups by section and key, and rebuilds
 * the file's bytes for saving. Loading ends in parse(), which turns the content into one string
 * and cuts it into Line views of that string. A lookup finds the section's range of lines first,
 * then the key inside it, comparing name hashes before texts. A set value becomes a new line in
 * separate storage, while untouched lines go on pointing into the loaded text. Both storages must
 * therefore outlive the lines, and only reset() empties them.
 */
#include "files/ProfileFile.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "files/FileReplacer.h"
#include "io/RegularFileReader.h"
#include "text/Cp1252.h"
#include "text/Utf16.h"

namespace pl::files {

namespace {

std::string_view trim(std::string_view s)
{
    // Only spaces and tabs count as blank, so a carriage return stays. A text of blanks alone
    // gives a view without data, so callers must not do pointer arithmetic on an empty result.
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

// By table, without a comparison: every lookup folds the names it compares.
constexpr std::array<char, 256> kLowerAscii = [] {
    std::array<char, 256> table{};
    for (int c = 0; c < 256; ++c) {
        // Only A to Z change. Bytes from 128 up map to themselves, so accented letters match only
        // in the same case.
        table[static_cast<std::size_t>(c)] = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return table;
}();

char lowerAscii(char c)
{
    // Where char is signed, a byte above 127 would be a negative index without the cast.
    return kLowerAscii[static_cast<unsigned char>(c)];
}

bool equalNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    if (a == b) return true;  // as the file and the program usually both spell it
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    }
    return true;
}

// FNV-1a over the name in lower case: equal names without regard to case hash the same.
std::uint64_t nameHashNoCase(std::string_view name)
{
    std::uint64_t h = 14695981039346656037ull;
    for (const char c : name) {
        h ^= static_cast<unsigned char>(lowerAscii(c));
        h *= 1099511628211ull;
    }
    return h;
}

// A value as written after its '=': blanks around it go, and so do carriage returns at its
// end. A line ending in CR CR LF keeps one CR in its text, which a save among LF lines writes
// back right before the line end, where the next load takes it for part of the line end.
std::string_view valueOf(std::string_view s)
{
    // Removing a carriage return can uncover more blanks, so the loop trims again after each one:
    // " 5 \r" becomes "5 \r", then "5".
    s = trim(s);
    while (!s.empty() && s.back() == '\r') s = trim(s.substr(0, s.size() - 1));
    return s;
}

bool hasLineBreak(std::string_view s)
{
    return s.find_first_of("\r\n") != std::string_view::npos;
}

// UTF-16 (after its byte-order mark) to UTF-8; nothing for an odd length, an unpaired
// surrogate or a NUL character.
std::optional<std::string> decodeUtf16(std::string_view bytes, bool bigEndian)
{
    if (bytes.size() % 2 != 0) return std::nullopt;
    auto unit = [&](std::size_t i) {
        const auto a = static_cast<std::uint8_t>(bytes[2 * i]);
        const auto b = static_cast<std::uint8_t>(bytes[2 * i + 1]);
        return static_cast<char32_t>(bigEndian ? (a << 8 | b) : (b << 8 | a));
    };
    const std::size_t count = bytes.size() / 2;
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        char32_t c = unit(i);
        // A low surrogate is only valid right after a high one, and that pair is consumed together
        // below, so one met here stands alone.
        if (c == 0 || (c >= 0xDC00 && c <= 0xDFFF)) return std::nullopt;
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 == count) return std::nullopt;
            const char32_t low = unit(++i);
            if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
            // Each half of the pair carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) +
            // 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        }
        text::appendUtf8(out, c);
    }
    return out;
}

std::string encodeUtf16(std::string_view utf8, bool bigEndian)
{
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t u : text::utf8ToUtf16(utf8)) {
        const char hi = static_cast<char>(u >> 8);
        const char lo = static_cast<char>(u & 0xFF);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    }
    return out;
}

}  // namespace

std::string ProfileProblem::describe() const
{
    std::string reason;
    switch (kind) {
        case Kind::None:
            return {};
        case Kind::NotRegular:
            reason = "not a regular file";
            break;
        case Kind::TooLarge:
            reason = "larger than " + std::to_string(ProfileFile::kMaxFileSize / (1024 * 1024)) + " MiB";
            break;
        case Kind::Unreadable:
            reason = std::strerror(error);
            break;
        case Kind::BadEncoding:
            reason = "not readable text (unknown encoding)";
            break;
    }
    return path + ": " + reason + "; the defaults are used";
}

std::optional<std::string> ProfileFile::pathIn(const std::string& directory, std::string_view fileName)
{
    std::string path = directory;
    // A directory that already ends in a slash gets no second one, and an empty one gets none, as
    // that would turn the bare name into a path from the root.
    if (!path.empty() && path.back() != '/') path += '/';
    path += fileName;
    if (path.size() > kMaxPathLength) return std::nullopt;
    return path;
}

ProfileFile::ProfileFile(std::string path) : path_(std::move(path)) {}

ProfileFile::Line::Line(std::string_view t) : text(t)
{
    // Trimmed once: a header starts with '[', a comment with ';', a key line holds '='.
    const std::string_view line = text;
    // The name is kept as an offset and a length into the text, not as a second view. A line that
    // returns early keeps kind Other and is never matched as a section or key.
    const std::string_view trimmed = trim(line);
    const char first = trimmed.empty() ? '\0' : trimmed.front();
    std::string_view name;
    if (first == '[') {
        kind = Kind::Section;
        const auto close = trimmed.find(']');
        // "[ Port ]" gives "Port"; whatever follows the bracket is ignored. Without a closing
        // bracket the rest of the line is the name.
        name = trim(trimmed.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
    } else if (first != ';') {
        // The first '=' ends the key, so a value may contain more of them.
        const auto eq = line.find('=');
        if (eq == std::string_view::npos) return;
        kind = Kind::Key;
        name = trim(line.substr(0, eq));
    } else {
        return;
    }
    // For "  Baud = 9600" the name begins at 2 and has size 4. An empty name, as in "=5", may come
    // from trim() without data, so the subtraction is skipped for it.
    nameBegin = name.empty() ? 0 : static_cast<std::size_t>(name.data() - line.data());
    nameSize = name.size();
    nameHash = nameHashNoCase(name);
}

ProfileFile::Line ProfileFile::writtenLine(std::initializer_list<std::string_view> pieces)
{
    constexpr std::size_t kBlockSize = 4096;
    std::size_t size = 0;
    for (const std::string_view piece : pieces) size += piece.size();
    // A line must lie in one piece, so when the current block is too short its remainder is given
    // up and a new block started. A line longer than 4096 bytes gets a block of exactly its own
    // size.
    if (size > writtenLeft_) {
        const std::size_t block = std::max(size, kBlockSize);
        written_.push_back(std::make_unique_for_overwrite<char[]>(block));
        writtenAt_ = written_.back().get();
        writtenLeft_ = block;
    }
    char* const begin = writtenAt_;
    // The pieces may point into an older line, even the one about to be replaced. That is fine
    // because written text is only ever appended to and stays until reset().
    for (const std::string_view piece : pieces)
        writtenAt_ = std::copy(piece.begin(), piece.end(), writtenAt_);
    writtenLeft_ -= size;
    return Line(std::string_view(begin, size));
}

bool ProfileFile::Line::named(std::string_view other, std::uint64_t hash) const
{
    // The hash rules out nearly all other names cheaply, but different names can share one, so the
    // texts still decide.
    return nameHash == hash && equalNoCase(name(), other);
}

void ProfileFile::reset()
{
    // Everything derived from the previous content goes together: the lines would point into freed
    // text, and lastSection_ would index headers that no longer exist.
    lines_.clear();
    headers_.clear();
    content_.clear();
    written_.clear();
    writtenAt_ = nullptr;
    writtenLeft_ = 0;
    lastSection_.reset();
    crlf_ = true;
    encoding_ = Encoding::Bytes;
    finalNewline_ = true;
    problem_ = ProfileProblem{};
}

bool ProfileFile::load()
{
    reset();
    using Status = io::FileReadResult::Status;
    using Kind = ProfileProblem::Kind;
    io::FileReadResult read = io::regular_file_reader::read(path_, kMaxFileSize);
    auto unusable = [this](Kind kind, int error) {
        problem_ = ProfileProblem{kind, error, path_};
        return false;
    };
    switch (read.status) {
        case Status::Ok:
            break;
        case Status::Missing:
            // A missing file sets no problem, unlike the cases below, so a later save() may create
            // it.
            return false;
        case Status::NotRegular:
            return unusable(Kind::NotRegular, 0);
        case Status::TooLarge:
            return unusable(Kind::TooLarge, 0);
        case Status::ReadError:
            return unusable(Kind::Unreadable, read.error);
    }
    return parse(std::move(read.bytes));
}

bool ProfileFile::loadBytes(std::string bytes)
{
    reset();
    return parse(std::move(bytes));
}

bool ProfileFile::parse(std::string content)
{
    const auto unusable = [this] {
        problem_ = ProfileProblem{ProfileProblem::Kind::BadEncoding, 0, path_};
        return false;
    };
    const auto startsWith = [&content](std::string_view prefix) {
        return content.size() >= prefix.size() &&
               std::memcmp(content.data(), prefix.data(), prefix.size()) == 0;
    };
    // Must come before the UTF-16 test, because these four bytes begin with the UTF-16
    // little-endian mark. The length is given explicitly since the literal contains NULs, at which
    // a plain conversion would stop.
    if (startsWith(std::string_view("\xFF\xFE\0\0", 4))) return unusable();  // UTF-32
    if (startsWith("\xFF\xFE") || startsWith("\xFE\xFF")) {
        const bool bigEndian = content[0] == '\xFE';
        std::optional<std::string> decoded = decodeUtf16(std::string_view(content).substr(2), bigEndian);
        if (!decoded) return unusable();
        content = std::move(*decoded);
        encoding_ = bigEndian ? Encoding::Utf16Be : Encoding::Utf16Le;
    } else if (content.find('\0') != std::string::npos) {
        // UTF-16 without a byte-order mark, or no text at all: lines added to it would not match.
        return unusable();
    } else if (startsWith("\xEF\xBB\xBF")) {
        // The mark is taken off so that it does not become part of the first line, where it would
        // hide a section header; bytes() puts it back.
        encoding_ = Encoding::Utf8Bom;
        content.erase(0, 3);
    }
    const auto firstBreak = content.find('\n');
    // The first line break decides for the whole file, so a file with mixed endings is saved with
    // that one throughout. Text without a break counts as CRLF.
    crlf_ = firstBreak == std::string::npos || (firstBreak > 0 && content[firstBreak - 1] == '\r');
    finalNewline_ = content.empty() || content.back() == '\n';
    // The content must reach its final place before any line is cut from it, because the views
    // point into content_ and changing that string afterwards would invalidate them.
    content_ = std::move(content);
    const std::string_view text = content_;
    lines_.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    std::size_t pos = 0;
    // A line break at the very end starts no further empty line; finalNewline_ remembers it
    // instead. So "a\nb" and "a\nb\n" both give two lines.
    while (pos < text.size()) {
        auto end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines_.emplace_back(line);
        if (lines_.back().kind == Line::Kind::Section) headers_.push_back(lines_.size() - 1);
        pos = end + 1;
    }
    return true;
}

std::optional<ProfileFile::Found> ProfileFile::findSection(std::string_view section) const
{
    const std::string_view name = trim(section);
    const std::uint64_t hash = nameHashNoCase(name);
    const auto found = [this](std::size_t h) {
        lastSection_ = h;
        // A section runs to the next header or the end of the file: with headers at 0 and 5 in
        // nine lines, the ranges are 0 to 5 and 5 to 9. Lines before the first header belong to no
        // section and are not found.
        return Found{headers_[h], h + 1 < headers_.size() ? headers_[h + 1] : lines_.size()};
    };
    // The remembered section is still the first of its name, since it came from the scan below and
    // set() adds a header only when no section has that name.
    if (lastSection_ && lines_[headers_[*lastSection_]].named(name, hash)) return found(*lastSection_);
    for (std::size_t h = 0; h < headers_.size(); ++h) {
        if (lines_[headers_[h]].named(name, hash)) return found(h);
    }
    return std::nullopt;
}

std::optional<std::size_t> ProfileFile::findKey(const Found& s, std::string_view key) const
{
    const std::string_view name = trim(key);
    const std::uint64_t hash = nameHashNoCase(name);
    for (std::size_t i = s.sectionLine + 1; i < s.end; ++i) {
        if (lines_[i].kind == Line::Kind::Key && lines_[i].named(name, hash)) return i;
    }
    return std::nullopt;
}

std::optional<std::string> ProfileFile::value(std::string_view section, std::string_view key) const
{
    const auto s = findSection(section);
    if (!s) return std::nullopt;
    const auto k = findKey(*s, key);
    if (!k) return std::nullopt;
    const std::string_view line = lines_[*k].text;
    // A key line surely holds '=', so find() succeeds here. The result is a copy and stays valid
    // after later changes to the profile.
    return std::string(valueOf(line.substr(line.find('=') + 1)));
}

std::string ProfileFile::get(std::string_view section, std::string_view key, std::string_view fallback) const
{
    auto v = value(section, key);
    // A key that is present with nothing after its '=' gives an empty text, not the fallback.
    return v ? *v : std::string(fallback);
}

bool ProfileFile::set(std::string_view section, std::string_view key, std::string_view value)
{
    section = trim(section);
    key = trim(key);
    // The tests for empty names come first because key.front() needs at least one character. The
    // rest refuses names that the next load would read as a different line, such as a key starting
    // with ';', which would become a comment.
    if (section.empty() || key.empty() || hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value) ||
        section.find(']') != std::string_view::npos || key.find('=') != std::string_view::npos ||
        key.front() == '[' || key.front() == ';') {
        return false;
    }
    const std::string_view newValue = trim(value);
    const auto s = findSection(section);
    if (!s) {
        // Taken before the header line is added, so the current size is the index that line will
        // get.
        headers_.push_back(lines_.size());
        lines_.push_back(writtenLine({"[", section, "]"}));
        lines_.push_back(writtenLine({key, "=", newValue}));
        return true;
    }
    if (const auto k = findKey(*s, key)) {
        // Keep the key as the file spells it; only the value changes. A line that already
        // reads so stays as it is.
        const std::string_view name = lines_[*k].name();
        const std::string_view text = lines_[*k].text;
        // Compares with the exact form written below, so "Baud = 9600" set to 9600 still becomes
        // "Baud=9600".
        const bool same = text.size() == name.size() + 1 + newValue.size() && text.starts_with(name) &&
                          text[name.size()] == '=' && text.ends_with(newValue);
        if (!same) lines_[*k] = writtenLine({name, "=", newValue});
        return true;
    }
    // After the section's last non-blank line, so blank lines between sections stay there.
    std::size_t at = s->end;
    while (at > s->sectionLine + 1 && trim(lines_[at - 1].text).empty()) --at;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), writtenLine({key, "=", newValue}));
    // Headers from the insertion point on move down by one. With a header at 0, a key at 1, a
    // blank at 2 and the next header at 3, the new key goes to 2 and that header becomes 4. The
    // section's own header lies before the point and stays.
    for (std::size_t& h : headers_) {
        if (h >= at) ++h;
    }
    return true;
}

std::string ProfileFile::text() const
{
    const std::string_view eol = crlf_ ? "\r\n" : "\n";
    std::size_t size = 0;
    for (const Line& line : lines_) size += line.text.size() + eol.size();
    std::string out;
    out.reserve(size);
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        out += lines_[i].text;
        // The last line gets a line end only if the loaded text had one, so a rewrite does not add
        // it.
        if (i + 1 < lines_.size() || finalNewline_) out += eol;
    }
    return out;
}

std::string ProfileFile::bytes() const
{
    switch (encoding_) {
        case Encoding::Utf8Bom:
            return "\xEF\xBB\xBF" + text();
        case Encoding::Utf16Le:
            return encodeUtf16(text(), false);
        case Encoding::Utf16Be:
            return encodeUtf16(text(), true);
        case Encoding::Bytes:
            break;
    }
    return text();
}

// The whole file is replaced by the lines in memory, so load() has to come first: without it, only
// the keys set since would remain in the file.
bool ProfileFile::save() const
{
    // A file this program could not read is the user's to repair; writing it would lose it.
    if (problem_) return false;
    return file_replacer::replace(path_, bytes()).ok;
}

}  // namespace pl::files
