#include "Report.h"

#include <ostream>

#include "ShownText.h"
#include "values/ValueRules.h"

namespace pl::cli {

Report::Json& Report::target()
{
    if (section_.empty()) return json_;
    Json& object = json_[section_];
    if (!object.is_object()) object = Json::object();
    return object;
}

void Report::section(std::string_view name)
{
    section_ = std::string(name);
    if (!section_.empty()) {
        target();
        lines_.push_back("[" + section_ + "]");
    }
}

void Report::add(std::string_view key, Json value, std::string text)
{
    target()[std::string(key)] = std::move(value);
    lines_.push_back(std::string(key) + "=" + text);
}

void Report::addInt(std::string_view key, std::int64_t value)
{
    add(key, value, std::to_string(value));
}

void Report::addFloat(std::string_view key, double value, const char* format)
{
    add(key, values::displayed(value, format), values::format(format, value));
}

void Report::addText(std::string_view key, std::string value)
{
    // A stored name may hold a line break: in text output it must not start a line of its own.
    std::string text = shown_text::escaped(value);
    add(key, std::move(value), std::move(text));
}

void Report::addJson(std::string_view key, Json value, std::vector<std::string> textLines)
{
    target()[std::string(key)] = std::move(value);
    lines_.reserve(lines_.size() + textLines.size());
    for (std::string& line : textLines) lines_.push_back(std::move(line));
}

void Report::note(std::string line)
{
    lines_.push_back(std::move(line));
}

void Report::write(std::ostream& out) const
{
    // In pieces of some 64 KiB: a long list is neither copied into one text first nor written
    // a few KiB at a time, each a system call.
    constexpr std::size_t kPiece = 64 * 1024;
    std::string piece;
    piece.reserve(kPiece);
    for (const std::string& line : lines_) {
        piece += line;
        piece += '\n';
        if (piece.size() >= kPiece) {
            out << piece;
            piece.clear();
        }
    }
    out << piece;
}

}  // namespace pl::cli
