/*
 * Checks the input rules and numbered captions that dialogs share through their base class. Text
 * goes into a line edit, a rule is applied to it, and the tests then compare the return value, the
 * corrected text and the cursor position. A rejected character also has to produce a message,
 * which the test context collects in a list instead of waiting for an answer. The integer rule is
 * static and works on the edit alone.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>

#include "UiTestContext.h"
#include "shell/DialogBase.h"

namespace pl::ui {
namespace {

// Repeats the translate functions in a public section so that the tests can call them directly,
// and inherits the base constructors unchanged.
class ProbeDialog : public DialogBase {
public:
    using DialogBase::DialogBase;
    using DialogBase::translateCaption;
    using DialogBase::translateTitle;
};

class DialogBaseTest : public ::testing::Test {
protected:
    // Declared before the dialog because the dialog is constructed with its context and has to be
    // destroyed first.
    test::UiTestContext ui;
    ProbeDialog dialog{105, ui.context, nullptr};
    QLineEdit edit;
};

TEST_F(DialogBaseTest, StartsUnmodifiedAndKeepsItsResourceNumber)
{
    EXPECT_FALSE(dialog.modified());
    EXPECT_EQ(dialog.resourceId(), 105);
    dialog.setModified();
    EXPECT_TRUE(dialog.modified());
}

TEST_F(DialogBaseTest, CharacterCheckRemovesOnlyTheFirstOffendingCharacter)
{
    struct Case {
        const char* typed;
        const char* left;
        const char* reported;
    };
    // Position decides which character goes, not its kind: a|b#c loses the bar and keeps the #,
    // while a#b|c loses the # and keeps the bar.
    const Case cases[] = {
        {"ab#c", "abc", "'#'"},
        {"|x", "x", "'|'"},
        {"a#b|c", "ab|c", "'#'"},
        {"a|b#c", "ab#c", "'|'"},
    };
    for (const Case& c : cases) {
        // Messages pile up in the list, so it is emptied for the count of exactly one below to
        // hold in every case.
        ui.messages.clear();
        edit.setText(QString::fromUtf8(c.typed));
        EXPECT_TRUE(dialog.checkCharacters(&edit)) << c.typed;
        EXPECT_EQ(edit.text(), QString::fromUtf8(c.left)) << c.typed;
        EXPECT_EQ(edit.cursorPosition(), edit.text().size()) << c.typed;
        ASSERT_EQ(ui.messages.shown.size(), 1u) << c.typed;
        const Message& m = ui.messages.shown.front();
        EXPECT_EQ(m.caption, "Project Info");
        EXPECT_EQ(m.text, QString("Character not allowed! \n") + c.reported) << c.typed;
        EXPECT_EQ(m.buttons, MessageButtons::Ok);
    }
}

TEST_F(DialogBaseTest, CharacterCheckLeavesCleanTextAlone)
{
    edit.setText("Plant 7 / Line-2");
    edit.setCursorPosition(3);
    EXPECT_FALSE(dialog.checkCharacters(&edit));
    EXPECT_EQ(edit.text(), "Plant 7 / Line-2");
    // The cursor stays where the user left it, unlike after a removal, which puts it at the end.
    EXPECT_EQ(edit.cursorPosition(), 3);
    EXPECT_TRUE(ui.messages.shown.empty());
}

TEST_F(DialogBaseTest, IntegerRuleTakesLeadingDigitsAndClamps)
{
    struct Case {
        const char* typed;
        int lower;
        int upper;
        int value;
    };
    // Input without leading digits counts as 0 before clamping, so an empty field with limits 5 to
    // 100 gives 5. A minus sign is no digit: -7 gives 0 even where -50 is allowed.
    const Case cases[] = {
        {"12x5", 0, 1000, 12},
        {"", 5, 100, 5},
        {"", 0, 100, 0},
        {"99999", 0, 4095, 4095},
        {"abc", 0, 100, 0},
        {"-7", 0, 100, 0},
        {"-7", -50, 100, 0},
        {"0042", 0, 100, 42},
        {"9999999999999", 0, 999999, 999999},  // beyond an int: clamps instead of wrapping
        {"99999999999999999999", 0, 2147483647, 2147483647},
        {"3", 10, 20, 10},
    };
    for (const Case& c : cases) {
        edit.setText(QString::fromUtf8(c.typed));
        EXPECT_EQ(DialogBase::applyIntegerRule(&edit, c.lower, c.upper), c.value) << c.typed;
        // The field is rewritten with the resulting number, so 0042 becomes 42 and an empty field
        // shows its value.
        EXPECT_EQ(edit.text(), QString::number(c.value)) << c.typed;
        EXPECT_EQ(edit.cursorPosition(), edit.text().size()) << c.typed;
    }
}

TEST_F(DialogBaseTest, CaptionsComeFromTheNumberedTexts)
{
    QLabel label("placeholder");
    dialog.translateCaption(&label, 41);
    dialog.translateTitle(30);
    EXPECT_EQ(label.text(), "File Name:");
    EXPECT_EQ(dialog.windowTitle(), "Project Info");
}

}  // namespace
}  // namespace pl::ui
