/*
 * Builds the program's help text and its manual page from one set of constants, so that both
 * describe the same options, examples, files and port permissions. help() joins them into indented
 * plain text, manPage() passes them section by section to a text::ManPage; the long description
 * goes into the manual page only. Both return the finished text and leave the output to the
 * caller, who also supplies the version.
 */
#include "shell/DesktopHelp.h"

#include <iterator>

#include "text/ManPage.h"

namespace pl::ui {

namespace {

struct Option {
    const char* name;
    const char* description;
};

const char* const kSummary = "configures and diagnoses pressure regulator valves on a serial line";

const char* const kDescription =
    "The desktop program for service technicians: read, edit and write a valve's parameters, record its "
    "signals in the scope view, keep projects, calibrate (with -CAL) and diagnose the valve, and print "
    "reports. The valve's controller is reached through a serial port; the Serial Port dialog gives each "
    "of the slots COM1 to COM8 a device, best its stable name under /dev/serial/by-id.\n"
    "\n"
    "The options may be written in any case and anywhere on the command line.";

// Both outputs list the rows in this order. The table only documents: Application::applyOptions()
// looks for -TESTSIO, -LOG and -CAL by itself, so a change to one of them has to be made there
// too.
const Option kOptions[] = {
    {"-TESTSIO", "use the built-in device simulator instead of a serial port (no valve needed)"},
    {"-LOG", "write every telegram and event to debug.txt in the working folder"},
    {"-CAL", "offer the factory calibration commands"},
    {"--user-folder",
     "work in the folder Pneumalink in the home folder, created when missing (the menu "
     "entry starts the program so)"},
    {"--help", "print this help and exit"},
    {"--version", "print the version and exit"},
};

// Every line, the last included, must end in a newline. Without it the search in help() returns
// npos, end + 1 wraps to 0 and the loop starts over without end.
const char* const kExamples =
    "pneumalink -TESTSIO\n"
    "pneumalink --user-folder -LOG\n";

const char* const kFiles =
    "The working folder holds RGL_com.ini (the selected slot and the device of each slot), RGL_para.ini "
    "(parameter defaults and which parameters may be edited), debug.txt (with -LOG) and, unless saved "
    "elsewhere, the projects (.RGL). The language library Lang_dll.DLL is taken from the working folder, "
    "else from beside the program, else from the installed share/pneumalink folder.";

const char* const kPermissions =
    "Serial devices belong to a group, usually dialout. A user who is not a member is refused; an "
    "administrator adds the user with \"sudo usermod -aG dialout USER\", which takes effect at the next "
    "login.";

}  // namespace

std::string desktop_help::help(const std::string& version)
{
    std::string out =
        "pneumalink " + version + " - " + kSummary + "\n\nUsage: pneumalink [options]\n\nOptions:\n";
    for (const Option& o : kOptions) {
        std::string name = o.name;
        // Pads the name to a 16-character column, so "-LOG" gets 12 spaces. A longer name would be
        // cut, and one of exactly 16 would touch its description.
        name.resize(16, ' ');
        out += "  " + name + o.description + "\n";
    }
    out += "\nExamples:\n";
    const std::string examples = kExamples;
    std::size_t start = 0;
    while (start < examples.size()) {
        const std::size_t end = examples.find('\n', start);
        // The first example is 19 characters long, so end is 19 and the next line starts at 20;
        // after the second, start equals the size of 50 and the loop stops.
        out += "  " + examples.substr(start, end - start) + "\n";
        start = end + 1;
    }
    // The first literal has to be a std::string, because two character pointers cannot be joined
    // with +.
    out += std::string("\nFiles:\n  ") + kFiles + "\n\nSerial ports:\n  " + kPermissions + "\n";
    out += "\nManual:\n  F1 in the program, or /usr/share/doc/pneumalink/manual/index.html\n";
    return out;
}

std::string desktop_help::manPage(const std::string& version)
{
    // "1" is the manual section for user commands.
    text::ManPage page("pneumalink", "1", "pneumalink " + version, kSummary);
    page.heading("Synopsis");
    page.verbatim("pneumalink [options]");
    page.heading("Description");
    page.paragraph(kDescription);
    page.heading("Options");
    for (const Option& o : kOptions) page.item(o.name, o.description);
    page.heading("Examples");
    page.verbatim(kExamples);
    page.heading("Files");
    page.paragraph(kFiles);
    page.heading("Serial ports");
    page.paragraph(kPermissions);
    page.heading("See also");
    page.paragraph(
        "pneumalink-cli(1), the same tool for scripts and production lines. The manual of both programs is "
        "in "
        "/usr/share/doc/pneumalink/manual/index.html; the program shows it with F1, at the section of the "
        "window in front.");
    return page.str();
}

}  // namespace pl::ui
