/*
 * Turns the CLI11 command definition into an HTML fragment, a man page or the terminal answer to a
 * help topic. All of them walk the same App tree down to its leaf commands, and the lists built
 * here share one option filter and one way to write an option, so they show the same set. Help for
 * a single command is left to CLI11 itself. What the definition can't supply, such as exit codes
 * and files, arrives in Notes. The App is only read, and results are appended to a string or
 * returned.
 */
#include "CliManPage.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <sstream>

#include "text/ManPage.h"

namespace pl::cli {

namespace {

// CLI11's get_name() gives the long name when there is one, so "--help" covers an option defined
// as "-h,--help", and "-h" covers one with the short name alone.
bool shown(const CLI::Option* o)
{
    // Options without a group are hidden from --help, and so from the page.
    return !o->get_group().empty() && o->get_name() != "--help" && o->get_name() != "-h";
}

// A positional is shown by its bare name, an option by all its spellings joined with commas. A
// flag takes no value, so its maximum type size is 0 and no type word follows.
std::string optionTerm(const CLI::Option* o)
{
    std::string term = o->get_positional() ? o->get_name(true) : o->get_name(false, true);
    if (!o->get_positional() && o->get_type_size_max() > 0) {
        std::string type = o->get_type_name();
        if (!type.empty()) term += " " + type;
    }
    return term;
}

// Positionals keep the order of their definition, required ones bare and optional ones in
// brackets; all other visible options shrink to one "[options]" at the end. A path "export" with a
// required FILE, an optional OUT and a flag gives "export FILE [OUT] [options]".
std::string usage(const CLI::App& sub, const std::string& path)
{
    std::string line = path;
    for (const CLI::Option* o : sub.get_options()) {
        if (!shown(o)) continue;
        if (o->get_positional()) {
            const std::string name = o->get_name(true);
            line += o->get_required() ? " " + name : " [" + name + "]";
        }
    }
    bool hasFlags = false;
    for (const CLI::Option* o : sub.get_options()) hasFlags = hasFlags || (shown(o) && !o->get_positional());
    if (hasFlags) line += " [options]";
    return line;
}

void command(text::ManPage& page, const CLI::App& sub, const std::string& path)
{
    // The filter that accepts everything is needed: without one, CLI11 returns the subcommands
    // parsed from the current command line instead of all defined ones.
    const auto children = sub.get_subcommands([](const CLI::App*) { return true; });
    if (!children.empty()) {
        // A group gets no entry of its own. It only adds its name to the path of its children, so
        // a description or option set on the group does not reach the page.
        for (const CLI::App* child : children) command(page, *child, path + " " + child->get_name());
        return;
    }
    page.subheading(usage(sub, path));
    page.paragraph(sub.get_description());
    for (const CLI::Option* o : sub.get_options()) {
        if (shown(o)) page.item(optionTerm(o), o->get_description());
    }
    if (!sub.get_footer().empty()) page.verbatim(sub.get_footer());
}

// Each character is looked at once, so the ampersand of an inserted entity is not escaped again.
// Quotes pass unchanged, which makes the result fit for element text but not for attribute values.
std::string htmlEscape(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        if (c == '&') {
            out += "&amp;";
        } else if (c == '<') {
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else {
            out += c;
        }
    }
    return out;
}

// The words enter the id attribute without escaping, so command names have to stay within
// characters that are valid there.
std::string anchorOf(const std::string& path)
{
    std::string id = "cli";
    std::istringstream words(path);
    std::string word;
    while (words >> word) id += "-" + word;
    return id;
}

void htmlOptions(std::string& out, const CLI::App& app)
{
    out += "<dl>\n";
    for (const CLI::Option* o : app.get_options()) {
        if (!shown(o)) continue;
        out += "<dt><code>" + htmlEscape(optionTerm(o)) + "</code></dt><dd>" +
               htmlEscape(o->get_description()) + "</dd>\n";
    }
    out += "</dl>\n";
}

// Leaf commands in the order of the definition, with their path below the program.
void leafCommands(const CLI::App& sub, const std::string& path,
                  std::vector<std::pair<std::string, const CLI::App*>>& out)
{
    const auto children = sub.get_subcommands([](const CLI::App*) { return true; });
    if (children.empty()) {
        out.emplace_back(path, &sub);
        return;
    }
    for (const CLI::App* child : children) leafCommands(*child, path + " " + child->get_name(), out);
}

// The paths start below the program, without its name; callers put it in front where they need it.
// The pointers refer into the given App and are valid only as long as it lives.
std::vector<std::pair<std::string, const CLI::App*>> allCommands(const CLI::App& app)
{
    std::vector<std::pair<std::string, const CLI::App*>> out;
    for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; })) {
        leafCommands(*sub, sub->get_name(), out);
    }
    return out;
}

// The pieces join into one text that breaks only at the written newlines, so every paragraph is a
// single long line that the terminal wraps.
const char* const kSerialAccess =
    "The valve's controller is reached through a serial device: --port DEVICE names it directly (best its "
    "stable name under /dev/serial/by-id, which survives re-plugging), --com N takes the device that "
    "RGL_com.ini gives slot COMN ('pneumalink-cli ports' lists the devices and the slots; 'ports --assign "
    "COM1=DEVICE' sets a slot), and --testsio uses the built-in simulator instead.\n"
    "\n"
    "Serial devices belong to a group, usually dialout. A user who is not a member is refused (exit code 2, "
    "'No access to the serial port'); an administrator adds the user with 'sudo usermod -aG dialout USER', "
    "which takes effect at the next login. A port that another program holds is reported as busy, naming "
    "that program where it can be found. When no valve answers at 19,200 or 57,600 baud (exit code 3), check "
    "the cable, the valve's supply and the device name.\n";

}  // namespace

std::string man_page::html(const CLI::App& app, const Notes& notes)
{
    const std::string name = app.get_name();
    std::string out =
        "<h2 id=\"cli-options\">Options for every command</h2>\n<p>They stand before the command: <code>" +
        htmlEscape(name) + " [options] COMMAND [ARGUMENTS]</code>.</p>\n";
    htmlOptions(out, app);
    out += "<h2 id=\"cli-commands\">Commands</h2>\n";
    for (const auto& [path, sub] : allCommands(app)) {
        // The heading is the command alone, short enough for the manual's contents.
        out += "<h3 id=\"" + anchorOf(path) + "\">" + htmlEscape(path) + "</h3>\n<pre>" +
               htmlEscape(usage(*sub, name + " " + path)) + "</pre>\n<p>" +
               htmlEscape(sub->get_description()) + "</p>\n";
        // Checked first so that a command without visible options does not get an empty list.
        bool any = false;
        for (const CLI::Option* o : sub->get_options()) any = any || shown(o);
        if (any) htmlOptions(out, *sub);
        if (!sub->get_footer().empty()) out += "<pre>" + htmlEscape(sub->get_footer()) + "</pre>\n";
    }
    out +=
        "<h2 id=\"cli-exit-codes\">Exit codes</h2>\n<table border=\"1\" cellspacing=\"0\" "
        "cellpadding=\"3\">\n<tr><th>Code</th><th>Meaning</th></tr>\n";
    std::istringstream lines(notes.exitStatus);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string code;
        // A line's first word is the code and the rest, without the blanks between, is the
        // meaning: "3   no answer" becomes the cells "3" and "no answer". Blank lines have no
        // first word and give no table row.
        if (!(words >> code)) continue;
        std::string meaning;
        std::getline(words >> std::ws, meaning);
        out += "<tr><td>" + htmlEscape(code) + "</td><td>" + htmlEscape(meaning) + "</td></tr>\n";
    }
    out += "</table>\n<h2 id=\"cli-files\">Files</h2>\n<p>" + htmlEscape(notes.files) + "</p>\n";
    return out;
}

bool help_topic::print(const CLI::App& app, const std::string& topic, const man_page::Notes& notes,
                       std::string& out)
{
    const auto commands = app.get_subcommands([](const CLI::App*) { return true; });
    // The fixed topics are tested before the commands, so a command with one of these names could
    // not be reached as a topic.
    if (topic == "options") {
        out += "Options for every command (before the command):\n";
        for (const CLI::Option* o : app.get_options()) {
            if (!shown(o)) continue;
            std::string term = optionTerm(o);
            // Pads the term to 20 characters so the descriptions line up, and leaves at least two
            // blanks after a longer one: 9 characters grow to 20, 25 grow to 27.
            term.resize(std::max<std::size_t>(term.size() + 2, 20), ' ');
            out += "  " + term + o->get_description() + "\n";
        }
        return true;
    }
    if (topic == "exit-codes") {
        out += "Exit codes:\n" + notes.exitStatus;
        return true;
    }
    if (topic == "files") {
        out += "Files:\n  " + notes.files;
        return true;
    }
    if (topic == "serial-access") {
        out += kSerialAccess;
        return true;
    }
    for (const CLI::App* sub : commands) {
        // The help command is no topic of its own; asking for it ends at the topic list below,
        // like an unknown word.
        if (sub->get_name() != topic || topic == "help") continue;
        std::vector<std::pair<std::string, const CLI::App*>> leaves;
        leafCommands(*sub, sub->get_name(), leaves);
        for (const auto& [path, leaf] : leaves) {
            // A blank line separates the leaves of a group; the first leaf is recognised by its
            // pointer and gets none.
            if (leaf != leaves.front().second) out += "\n";
            // The help adds the command's own name after the words before it.
            const std::size_t last = path.rfind(' ');
            // For the path "test function write" the prefix is the program name and "test
            // function"; a path of one word leaves just the program name.
            out += leaf->help(app.get_name() + (last == std::string::npos ? "" : " " + path.substr(0, last)));
        }
        return true;
    }
    out += "Usage: " + app.get_name() +
           " help TOPIC\n\nTopics:\n  options, exit-codes, files, serial-access\n  the commands:";
    for (const CLI::App* sub : commands) {
        if (sub->get_name() != "help") out += " " + sub->get_name();
    }
    out +=
        "\n\nThe whole manual, with the desktop program, is in /usr/share/doc/pneumalink/manual/index.html "
        "(the desktop program shows it with F1).\n";
    // Both an empty and an unknown topic arrive here with the list already written, and only the
    // empty one counts as success.
    return topic.empty();
}

// The page is built up in sequence, so the order of these calls is the order of its sections.
// Items and paragraphs belong to the heading set before them.
std::string man_page::render(const CLI::App& app, const std::string& version, const Notes& notes)
{
    const std::string name = app.get_name();
    text::ManPage page(name, "1", "pneumalink " + version, app.get_description());
    page.heading("Synopsis");
    page.verbatim(name + " [options] COMMAND [ARGUMENTS]");
    page.heading("Options");
    for (const CLI::Option* o : app.get_options()) {
        if (shown(o)) page.item(optionTerm(o), o->get_description());
    }
    page.heading("Commands");
    for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; })) {
        // The path starts with the command's own name, so the usage lines of this page leave out
        // the program name, unlike those in the HTML.
        command(page, *sub, sub->get_name());
    }
    page.heading("Examples");
    page.verbatim(notes.examples);
    page.heading("Files");
    page.paragraph(notes.files);
    page.heading("Exit status");
    page.verbatim(notes.exitStatus);
    page.heading("See also");
    page.paragraph(
        "pneumalink(1), the desktop program over the same core. The manual of both programs is in "
        "/usr/share/doc/pneumalink/manual/index.html; \"pneumalink-cli help TOPIC\" shows its parts about "
        "this tool on the terminal.");
    return page.str();
}

}  // namespace pl::cli
