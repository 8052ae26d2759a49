#include "CliManPage.h"

#include <CLI/CLI.hpp>

#include "text/ManPage.h"

namespace pl::cli {

namespace {

bool shown(const CLI::Option* o)
{
    // Options without a group are hidden from --help, and so from the page.
    return !o->get_group().empty() && o->get_name() != "--help" && o->get_name() != "-h";
}

std::string optionTerm(const CLI::Option* o)
{
    std::string term = o->get_positional() ? o->get_name(true) : o->get_name(false, true);
    if (!o->get_positional() && o->get_type_size_max() > 0) {
        std::string type = o->get_type_name();
        if (!type.empty()) term += " " + type;
    }
    return term;
}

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
    const auto children = sub.get_subcommands([](const CLI::App*) { return true; });
    if (!children.empty()) {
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

}  // namespace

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
        command(page, *sub, sub->get_name());
    }
    page.heading("Examples");
    page.verbatim(notes.examples);
    page.heading("Files");
    page.paragraph(notes.files);
    page.heading("Exit status");
    page.verbatim(notes.exitStatus);
    page.heading("See also");
    page.paragraph("pneumalink(1), the desktop program over the same core.");
    return page.str();
}

}  // namespace pl::cli
