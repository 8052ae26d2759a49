#pragma once
#include <string>

namespace pl::text {

// Writes a manual page (roff, man macros) from the same texts a program shows for --help, so
// the page and the help cannot drift apart. Texts are plain: every character that roff would
// read as markup is escaped.
class ManPage {
public:
    // name: the program; section: "1"; source: "pneumalink 1.01"; summary: the NAME line.
    ManPage(const std::string& name, const std::string& section, const std::string& source,
            const std::string& summary);

    // A section heading (SYNOPSIS, DESCRIPTION, OPTIONS, ...).
    void heading(const std::string& title);
    // A subsection heading.
    void subheading(const std::string& title);
    // A paragraph of running text; a blank line in it starts a new paragraph.
    void paragraph(const std::string& text);
    // A term in bold with its description indented below it.
    void item(const std::string& term, const std::string& description);
    // Text kept as written, line for line (usage lines, examples).
    void verbatim(const std::string& text);

    const std::string& str() const { return out_; }

    // Escapes text for roff: backslashes, hyphens as minus signs, and a leading '.' or '\''.
    static std::string escape(const std::string& text);

private:
    std::string out_;
};

}  // namespace pl::text
