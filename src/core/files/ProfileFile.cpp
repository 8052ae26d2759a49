#include "files/ProfileFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

namespace pl::files {

namespace {

std::string_view trim(std::string_view s)
{
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

bool equalNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// The name of a section header line, or nothing for other lines.
std::optional<std::string_view> sectionName(std::string_view line)
{
    const auto t = trim(line);
    if (t.empty() || t.front() != '[') return std::nullopt;
    const auto close = t.find(']');
    return trim(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
}

bool isComment(std::string_view line)
{
    const auto t = trim(line);
    return !t.empty() && t.front() == ';';
}

bool hasLineBreak(std::string_view s)
{
    return s.find_first_of("\r\n") != std::string_view::npos;
}

}  // namespace

std::optional<std::string> ProfileFile::pathIn(const std::string& directory, std::string_view fileName)
{
    std::string path = directory;
    if (!path.empty() && path.back() != '/') path += '/';
    path += fileName;
    if (path.size() > kMaxPathLength) return std::nullopt;
    return path;
}

ProfileFile::ProfileFile(std::string path) : path_(std::move(path)) {}

bool ProfileFile::load()
{
    lines_.clear();
    crlf_ = true;
    bom_ = false;
    finalNewline_ = true;
    std::ifstream in(path_, std::ios::binary);
    if (!in) return false;
    std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return false;
    if (content.starts_with("\xEF\xBB\xBF")) {
        bom_ = true;
        content.erase(0, 3);
    }
    const auto firstBreak = content.find('\n');
    crlf_ = firstBreak == std::string::npos || (firstBreak > 0 && content[firstBreak - 1] == '\r');
    finalNewline_ = content.empty() || content.back() == '\n';
    std::size_t pos = 0;
    while (pos < content.size()) {
        auto end = content.find('\n', pos);
        if (end == std::string::npos) end = content.size();
        std::string line = content.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines_.push_back(std::move(line));
        pos = end + 1;
    }
    return true;
}

std::optional<ProfileFile::Found> ProfileFile::findSection(std::string_view section) const
{
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const auto name = sectionName(lines_[i]);
        if (!name || !equalNoCase(*name, trim(section))) continue;
        std::size_t end = i + 1;
        while (end < lines_.size() && !sectionName(lines_[end])) ++end;
        return Found{i, end};
    }
    return std::nullopt;
}

std::optional<std::size_t> ProfileFile::findKey(const Found& s, std::string_view key) const
{
    for (std::size_t i = s.sectionLine + 1; i < s.end; ++i) {
        const std::string_view line = lines_[i];
        if (isComment(line)) continue;
        const auto eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        if (equalNoCase(trim(line.substr(0, eq)), trim(key))) return i;
    }
    return std::nullopt;
}

std::optional<std::string> ProfileFile::value(std::string_view section, std::string_view key) const
{
    const auto s = findSection(section);
    if (!s) return std::nullopt;
    const auto k = findKey(*s, key);
    if (!k) return std::nullopt;
    const std::string_view line = lines_[*k];
    return std::string(trim(line.substr(line.find('=') + 1)));
}

std::string ProfileFile::get(std::string_view section, std::string_view key, std::string_view fallback) const
{
    auto v = value(section, key);
    return v ? *v : std::string(fallback);
}

bool ProfileFile::set(std::string_view section, std::string_view key, std::string_view value)
{
    section = trim(section);
    key = trim(key);
    if (section.empty() || key.empty() || hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value) ||
        section.find(']') != std::string_view::npos || key.find('=') != std::string_view::npos ||
        key.front() == '[' || key.front() == ';') {
        return false;
    }
    const std::string newValue(trim(value));
    const auto s = findSection(section);
    if (!s) {
        lines_.push_back("[" + std::string(section) + "]");
        lines_.push_back(std::string(key) + "=" + newValue);
        return true;
    }
    if (const auto k = findKey(*s, key)) {
        // Keep the key as the file spells it; only the value changes.
        const std::string& line = lines_[*k];
        lines_[*k] = std::string(trim(std::string_view(line).substr(0, line.find('=')))) + "=" + newValue;
        return true;
    }
    // After the section's last non-blank line, so blank lines between sections stay there.
    std::size_t at = s->end;
    while (at > s->sectionLine + 1 && trim(lines_[at - 1]).empty()) --at;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), std::string(key) + "=" + newValue);
    return true;
}

std::string ProfileFile::text() const
{
    const char* eol = crlf_ ? "\r\n" : "\n";
    std::string out = bom_ ? "\xEF\xBB\xBF" : "";
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        out += lines_[i];
        if (i + 1 < lines_.size() || finalNewline_) out += eol;
    }
    return out;
}

bool ProfileFile::save() const
{
    // A file the user made read-only stays as it is, as it would on the original platform.
    if (::access(path_.c_str(), F_OK) == 0 && ::access(path_.c_str(), W_OK) != 0) return false;
    const std::string content = text();
    auto writeAll = [&](int fd) {
        std::size_t done = 0;
        while (done < content.size()) {
            const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    };

    // A name of its own per process and thread, so concurrent writers never share a temporary.
    const std::string temp = path_ + ".tmp." + std::to_string(::getpid()) + "." +
                             std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id()));
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) {
        ::unlink(temp.c_str());  // left behind by a crashed run
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    }
    if (fd < 0) {
        // A directory we may not create files in can still hold a file we may rewrite.
        const int direct = ::open(path_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (direct < 0) return false;
        const bool ok = writeAll(direct);
        return ::close(direct) == 0 && ok;
    }
    bool ok = writeAll(fd);
    ok = ::close(fd) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), path_.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace pl::files
