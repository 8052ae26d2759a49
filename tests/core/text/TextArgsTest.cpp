#include <gtest/gtest.h>

#include "text/ManPage.h"
#include "text/TextArgs.h"

namespace pl::text {
namespace {

TEST(TextArgs, MarkersTakeTheirArgumentsInAnyOrderAndArgumentsStayAsTheyAre)
{
    struct Case {
        const char* pattern;
        std::vector<std::string> args;
        const char* result;
    };
    const Case cases[] = {
        {"%1 is busy: %2", {"/dev/ttyUSB0", "minicom"}, "/dev/ttyUSB0 is busy: minicom"},
        {"%2 uses %1, %1 again", {"a", "b"}, "b uses a, a again"},
        // An argument that looks like a marker is not read again.
        {"%1 and %2", {"%2", "x"}, "%2 and x"},
        // A marker without an argument, a lone %, 100 % and %0 stay.
        {"%1 %3 % 100 %%0", {"a"}, "a %3 % 100 %%0"},
        {"", {"a"}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(withArgs(c.pattern, c.args), c.result) << c.pattern;
}

TEST(ManPage, PlainTextCannotBecomeMarkup)
{
    EXPECT_EQ(ManPage::escape("--port a\\b \"x\""), "\\-\\-port a\\eb \\(dqx\\(dq");
    // Lines that begin with a control character would be read as requests.
    EXPECT_EQ(ManPage::escape(".SH x\n'y"), "\\&.SH x\n\\&'y");

    ManPage page("tool", "1", "tool 1.0", "does -things");
    page.heading("Options");
    page.item("--help", "print this help\n");
    page.paragraph("first\n\n  .second");
    page.verbatim("tool --help\n");
    EXPECT_EQ(page.str(),
              ".TH \"TOOL\" 1 \"\" \"tool 1.0\" \"User Commands\"\n"
              ".SH NAME\ntool \\- does \\-things\n"
              ".SH \"OPTIONS\"\n"
              ".TP\n\\fB\\-\\-help\\fR\nprint this help\n"
              ".PP\nfirst\n.PP\n\\&.second\n"
              ".PP\n.nf\n.RS 4\ntool \\-\\-help\n.RE\n.fi\n");
}

}  // namespace
}  // namespace pl::text
