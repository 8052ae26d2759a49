#pragma once
#include <cstdint>
#include <iosfwd>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace pl::cli {

// What a command prints on standard output, built once and shown either as text
// ("NAME=value" lines, "[Block]" headers) or as one JSON object (--json). Each entry carries
// both forms: the text as the dialogs show it and the JSON value (enumerations as their
// index, floats to the precision of their display format).
class Report {
public:
    using Json = nlohmann::ordered_json;

    // Entries after this go into the object `name` (and under a "[name]" header in text);
    // an empty name returns to the top level.
    void section(std::string_view name);

    void add(std::string_view key, Json value, std::string text);
    void addInt(std::string_view key, std::int64_t value);
    // A float shown with a printf format; JSON gets the number the format shows.
    void addFloat(std::string_view key, double value, const char* format);
    // Text from a record or the user: JSON gets it as it is, text output with control
    // characters escaped.
    void addText(std::string_view key, std::string value);
    // A JSON-only value that text output shows as given (tables, lists).
    void addJson(std::string_view key, Json value, std::vector<std::string> textLines);
    // A line of text output with no JSON counterpart.
    void note(std::string line);

    bool empty() const { return json_.empty() && lines_.empty(); }
    const Json& json() const { return json_; }
    // The text output.
    void write(std::ostream& out) const;

private:
    Json& target();

    Json json_ = Json::object();
    std::string section_;
    std::vector<std::string> lines_;
};

}  // namespace pl::cli
