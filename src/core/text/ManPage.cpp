/*
 * Builds a roff manual page by appending to one string, in the order of the calls. The constructor
 * writes the title and the NAME section, so the later calls add below them. Text from the caller
 * passes through escape, while the macros around it are written raw.
 */
#include "text/ManPage.h"

#include <cctype>
#include <sstream>

namespace pl::text {

namespace {

std::string upper(std::string s)
{
    // toupper takes values of unsigned char; the bytes of a UTF-8 character may be negative as
    // plain char, which would be undefined behaviour.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string quoted(const std::string& s)
{
    // Appended in place: GCC 12 at -O3 mistakes `"\"" + std::string&&` for an overlapping copy.
    std::string out(1, '"');
    // escape turns an inner quote into \(dq, so it can't end the macro argument early.
    out += ManPage::escape(s);
    out += '"';
    return out;
}

}  // namespace

std::string ManPage::escape(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + 8);
    bool lineStart = true;
    for (char c : text) {
        // roff takes a line starting with '.' or '\'' as a request. The zero-width \& in front
        // makes it text: ".so" is written as "\&.so".
        if (lineStart && (c == '.' || c == '\'')) out += "\\&";
        switch (c) {
            case '\\':
                out += "\\e";
                break;
            case '-':
                out += "\\-";
                break;
            case '"':
                out += "\\(dq";
                break;
            default:
                out += c;
        }
        // Set after the character is handled, so the test above applies to the first character of
        // the text and to the one after a newline.
        lineStart = c == '\n';
    }
    return out;
}

ManPage::ManPage(const std::string& name, const std::string& section, const std::string& source,
                 const std::string& summary)
{
    out_ = ".TH " + quoted(upper(name)) + " " + section + " \"\" " + quoted(source) + " \"User Commands\"\n";
    out_ += ".SH NAME\n" + escape(name) + " \\- " + escape(summary) + "\n";
}

void ManPage::heading(const std::string& title)
{
    out_ += ".SH " + quoted(upper(title)) + "\n";
}

void ManPage::subheading(const std::string& title)
{
    out_ += ".SS " + quoted(title) + "\n";
}

void ManPage::paragraph(const std::string& text)
{
    std::istringstream in(text);
    std::string line;
    out_ += ".PP\n";
    while (std::getline(in, line)) {
        if (line.find_first_not_of(' ') == std::string::npos) {
            out_ += ".PP\n";
            continue;
        }
        // Leading spaces are dropped because roff breaks the output line before an indented input
        // line, which would split the running text.
        const std::size_t start = line.find_first_not_of(' ');
        if (start != std::string::npos) out_ += escape(line.substr(start)) + "\n";
    }
}

void ManPage::item(const std::string& term, const std::string& description)
{
    // .TP takes the next line as the term, so the term has to stay on a single line.
    out_ += ".TP\n\\fB" + escape(term) + "\\fR\n";
    std::istringstream in(description);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty()) out_ += escape(line) + "\n";
    }
}

void ManPage::verbatim(const std::string& text)
{
    // .nf stops roff from joining lines. The closing .RE and .fi restore the indent and filling
    // for whatever is added next.
    out_ += ".PP\n.nf\n.RS 4\n";
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) out_ += escape(line) + "\n";
    out_ += ".RE\n.fi\n";
}

}  // namespace pl::text
