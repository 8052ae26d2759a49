// Builds the shipped manual from its sources: copies the pages, replacing each marker with what
// the programs themselves hold, so the manual cannot disagree with them:
//   <!--@params N-->   the parameters of the page whose tab title is text N (from the catalog,
//                      with the meaning from parameters.txt); <!--@params other--> those on no page
//   <!--@text N-->     built-in text N, as the program shows it
//   <!--@cli-->        the command-line tool's reference, written by the tool itself
// Usage: manual-generator SOURCE_DIR OUTPUT_DIR [CLI_REFERENCE_HTML]
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ParameterReference.h"
#include "blocks/ParameterField.h"
#include "text/Texts.h"
#include "values/ParameterDisplay.h"

namespace {

namespace fs = std::filesystem;
namespace blocks = pl::blocks;
namespace values = pl::values;
namespace text = pl::text;

// Holds the state of one run. meanings and cliReference are filled before the first page is
// processed; emitted grows as rows are written and is compared with the catalog and with meanings
// once all pages are done. Problems go into errors instead of stopping the run, so one build
// reports as many as it can, and a non-empty list makes the exit code 1.
struct ManualGenerator {
    std::map<std::string, std::string> meanings;
    std::set<std::string> emitted;
    std::vector<std::string> errors;
    std::string cliReference;

    // Binary mode keeps pictures and line ends byte for byte. An empty file sets the fail state of
    // s, not of in, so it still counts as read and leaves out empty.
    static bool readFile(const fs::path& path, std::string& out)
    {
        std::ifstream in(path, std::ios::binary);
        if (!in) return false;
        std::ostringstream s;
        s << in.rdbuf();
        out = s.str();
        return !in.bad();
    }

    // Splits each line at the first " = ", so a meaning may itself contain " = ": "A = b = c"
    // gives the name "A" and the meaning "b = c". Nothing is trimmed, and a later line for the
    // same name replaces the earlier one.
    void readMeanings(const fs::path& path)
    {
        std::string content;
        if (!readFile(path, content)) {
            errors.push_back("cannot read " + path.string());
            return;
        }
        std::istringstream lines(content);
        std::string line;
        while (std::getline(lines, line)) {
            if (line.empty() || line[0] == '#') continue;
            const std::size_t eq = line.find(" = ");
            if (eq == std::string::npos) {
                errors.push_back("parameters.txt: no \" = \" in: " + line);
                continue;
            }
            const std::string name = line.substr(0, eq);
            // An unknown name is reported but still stored, so it turns up again at the end as a
            // meaning that is never shown.
            if (blocks::findParameterField(name) == nullptr)
                errors.push_back("parameters.txt: no parameter " + name);
            meanings[name] = line.substr(eq + 3);
        }
    }

    // Writes one table row and records the name in emitted, which is how main later finds
    // parameters left out. The row is built even when an error is noted.
    std::string row(const blocks::ParameterField& field)
    {
        if (!emitted.insert(field.name).second)
            errors.push_back(std::string(field.name) + " is listed twice");
        const auto meaning = meanings.find(field.name);
        if (meaning == meanings.end()) errors.push_back(std::string("no meaning for ") + field.name);
        // The meaning goes in unescaped, so parameters.txt may hold HTML and must write & and < as
        // entities. The values, unit and range are plain text and are escaped here. The id
        // "p-NAME" is a link target, one more reason why a parameter may be listed once only.
        std::string out = std::string("<tr id=\"p-") + field.name + "\"><td><code>" + field.name +
                          "</code></td><td>" + (meaning == meanings.end() ? "" : meaning->second);
        const std::string values = pl::manual::valuesText(field);
        if (!values.empty())
            out += "<br><span class=\"values\">" + pl::manual::escapeHtml(values) + "</span>";
        out += "</td><td class=\"unit\">" + pl::manual::escapeHtml(pl::manual::unitText(field)) +
               "</td><td class=\"range\">" + pl::manual::escapeHtml(pl::manual::rangeText(field)) +
               "</td></tr>\n";
        return out;
    }

    // The argument is "other" or a text number; std::stoul throws when it does not begin with a
    // number.
    std::string table(const std::string& which)
    {
        std::string out =
            "<table "
            "class=\"params\" border=\"1\" cellspacing=\"0\" "
            "cellpadding=\"3\">\n<tr><th>Parameter</th><th>Meaning</th><th>Unit</th><th>Range</th></tr>\n";
        if (which == "other") {
            for (const blocks::ParameterField& f : blocks::parameterFields()) {
                // A parameter without a display entry belongs to no page, so it lands here and not
                // in a page's table.
                if (values::findDisplayed(f) == nullptr) out += row(f);
            }
        } else {
            const unsigned title = static_cast<unsigned>(std::stoul(which));
            bool any = false;
            for (const values::DisplayedParameter& d : values::displayedParameters()) {
                if (d.pageTitle != title) continue;
                out += row(d.field());
                any = true;
            }
            // Catches a marker whose number matches no page title; without this the manual would
            // get a table with headings only.
            if (!any) errors.push_back("no parameter is shown on the page titled by text " + which);
        }
        return out + "</table>\n";
    }

    std::string expand(const std::string& kind, const std::string& arg, const std::string& file)
    {
        if (kind == "params") return table(arg);
        if (kind == "text") {
            const unsigned n = static_cast<unsigned>(std::stoul(arg));
            if (!text::Texts::hasBuiltIn(n)) errors.push_back(file + ": no built-in text " + arg);
            return "<q class=\"shown\">" + pl::manual::escapeHtml(text::Texts::builtIn(n)) + "</q>";
        }
        if (kind == "cli") {
            if (cliReference.empty()) errors.push_back(file + ": the command-line reference was not given");
            return cliReference;
        }
        errors.push_back(file + ": unknown marker " + kind);
        return "";
    }

    // Copies the text between markers unchanged and puts the expansion in place of each marker.
    // The search runs over the input, so a marker inside an expansion is not expanded again.
    std::string process(const std::string& in, const std::string& file)
    {
        std::string out;
        std::size_t pos = 0;
        while (true) {
            const std::size_t start = in.find("<!--@", pos);
            if (start == std::string::npos) break;
            const std::size_t end = in.find("-->", start);
            if (end == std::string::npos) {
                errors.push_back(file + ": unterminated marker");
                break;
            }
            out += in.substr(pos, start - pos);
            // The opening "<!--@" is 5 characters. For "<!--@text 12-->" at position 0, end is 12,
            // the body is the 7 characters "text 12", and pos moves on to 15.
            const std::string body = in.substr(start + 5, end - start - 5);
            const std::size_t space = body.find(' ');
            // Without a space, as in "cli", substr(0, npos) takes the whole body as the kind and
            // the argument is empty.
            out +=
                expand(body.substr(0, space), space == std::string::npos ? "" : body.substr(space + 1), file);
            pos = end + 3;
        }
        // After an unterminated marker pos still stands behind the last complete one, so the rest
        // is copied with the broken marker in it.
        return out + in.substr(pos);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::cerr << "usage: manual-generator SOURCE_DIR OUTPUT_DIR [CLI_REFERENCE_HTML]\n";
        return 2;
    }
    const fs::path source = argv[1];
    const fs::path output = argv[2];
    ManualGenerator gen;
    // Must come before the pages, because row() looks the meanings up while the tables are
    // written.
    gen.readMeanings(source / "parameters.txt");
    if (argc > 3 && !ManualGenerator::readFile(argv[3], gen.cliReference)) {
        gen.errors.push_back(std::string("cannot read ") + argv[3]);
    }
    std::error_code ec;
    fs::create_directories(output, ec);
    std::vector<fs::path> inputs;
    // The listing is complete before the first file is written, so new files cannot turn up in the
    // iteration.
    for (const auto& entry : fs::directory_iterator(source)) inputs.push_back(entry.path());
    for (const fs::path& path : inputs) {
        const std::string ext = path.extension().string();
        // Skips everything else, parameters.txt included. The comparison is case-sensitive.
        if (ext != ".html" && ext != ".css" && ext != ".png") continue;
        std::string content;
        if (!ManualGenerator::readFile(path, content)) {
            gen.errors.push_back("cannot read " + path.string());
            continue;
        }
        if (ext == ".html") content = gen.process(content, path.filename().string());
        std::ofstream out(output / path.filename(), std::ios::binary | std::ios::trunc);
        out << content;
        // Closing flushes the buffer, so a write that fails only at the end is seen by the check
        // that follows.
        out.close();
        if (!out) gen.errors.push_back("cannot write " + (output / path.filename()).string());
    }
    // The two loops check both directions: each catalog parameter must have a row, and each
    // meaning must have been used by one.
    for (const blocks::ParameterField& f : blocks::parameterFields()) {
        if (gen.emitted.count(f.name) == 0) gen.errors.push_back(std::string(f.name) + " is in no table");
    }
    for (const auto& [name, meaning] : gen.meanings) {
        if (gen.emitted.count(name) == 0) gen.errors.push_back("meaning of " + name + " is never shown");
    }
    for (const std::string& e : gen.errors) std::cerr << "manual-generator: " << e << '\n';
    return gen.errors.empty() ? 0 : 1;
}
