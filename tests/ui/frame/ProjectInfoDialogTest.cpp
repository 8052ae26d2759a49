/*
 * Exercises the project information dialog through its named child widgets, with the workspace's
 * project data on one side and the recorded messages on the other. A dialog takes its field texts
 * from the project block and edits a private copy, which OK writes back and Cancel drops. The
 * tests therefore look at the private copy after a field is left, and at the workspace block after
 * a button is clicked. The fixture has to fill the project before a dialog is constructed.
 */
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cstring>

#include "UiTestContext.h"
#include "frame/ProjectInfoDialog.h"

namespace pl::ui {
namespace {

using Text = blocks::ProjectInfo::Text;

class ProjectInfoDialogTest : public ::testing::Test {
protected:
    test::UiTestContext ctx;
    // A reference into the workspace, not a copy, so it shows what a dialog wrote back. It must
    // stay declared after ctx, because members are initialised in the order of their declaration.
    blocks::ProjectInfo& info = ctx.workspace->projectInfo;

    void SetUp() override
    {
        info.setText(Text::ProjectName, "Plant 7");
        info.setText(Text::FileName, "plant.RGL");
        info.setText(Text::FilePath, "/data/plant.RGL");
        info.setText(Text::CompanyCity, "Köln");
        info.ProjectVersion = 42;
    }
    // Looks a field up by its object name. findChild() gives null when no line edit has that name,
    // so the names used here must match those the dialog sets.
    static QLineEdit* edit(QWidget* d, const char* name) { return d->findChild<QLineEdit*>(name); }
    // QLineEdit::setText() does not emit editingFinished, so the signal is emitted by hand to make
    // the dialog react as if the user had left the field.
    static void leave(QLineEdit* e) { emit e->editingFinished(); }
};

TEST_F(ProjectInfoDialogTest, FieldsComeFromTheProject)
{
    ProjectInfoDialog d(ctx.context, ProjectInfoDialog::Mode::Edit);
    EXPECT_EQ(d.windowTitle(), "Project Info");
    EXPECT_EQ(edit(&d, "projectName")->text(), "Plant 7");
    EXPECT_EQ(edit(&d, "fileName")->text(), "plant.RGL");
    EXPECT_EQ(edit(&d, "projectVersion")->text(), "42");
    EXPECT_EQ(edit(&d, "companyCity")->text(), "Köln");
    EXPECT_FALSE(edit(&d, "fileName")->isEnabled());

    // The same project opened in the other mode: the file name can be edited for a new project but
    // is locked for an existing one.
    ProjectInfoDialog n(ctx.context, ProjectInfoDialog::Mode::New);
    EXPECT_TRUE(edit(&n, "fileName")->isEnabled());
    // Without a language library the dialog keeps its own title in new mode too.
    EXPECT_EQ(n.windowTitle(), "Project Info");
}

TEST_F(ProjectInfoDialogTest, LanguageLibraryTextsReplaceTheDialogsOwn)
{
    // Each dialog below is constructed after the library change it is meant to show, so loading
    // has to come first.
    ASSERT_TRUE(ctx.workspace->texts.loadLibrary(PL_LANG_DLL));
    ProjectInfoDialog n(ctx.context, ProjectInfoDialog::Mode::New);
    EXPECT_EQ(n.windowTitle(), "New Project");
    // The dialog's own group text is "Company"; the library's string 44 is "Company:".
    EXPECT_EQ(n.findChild<QGroupBox*>("companyGroup")->title(), "Company:");
    ProjectInfoDialog e(ctx.context, ProjectInfoDialog::Mode::Edit);
    EXPECT_EQ(e.windowTitle(), "Project Info");
    EXPECT_TRUE(ctx.messages.shown.empty());

    ctx.workspace->texts.unloadLibrary();
    ProjectInfoDialog own(ctx.context, ProjectInfoDialog::Mode::New);
    EXPECT_EQ(own.findChild<QGroupBox*>("companyGroup")->title(), "Company");
}

TEST_F(ProjectInfoDialogTest, ForbiddenCharactersAreRemovedWithOneMessageEach)
{
    struct Case {
        const char* field;
        const char* typed;
        const char* left;
        const char* message;
    };
    // Each case starts from an emptied field. Of "a|b" the bar is dropped and "ab" stays, with one
    // message that names the bar; a null message means that nothing may be reported.
    const Case cases[] = {
        {"projectName", "a|b", "ab", "Character not allowed! \n'|'"},
        {"companyEmail", "x#y", "xy", "Character not allowed! \n'#'"},
        {"companyAddress", "ok", "ok", nullptr},
    };
    for (const Case& c : cases) {
        ctx.messages.clear();
        ProjectInfoDialog d(ctx.context, ProjectInfoDialog::Mode::Edit);
        QLineEdit* e = edit(&d, c.field);
        e->clear();
        // Key clicks deliver one character at a time, as typing does. setText() would hand over
        // the whole string at once and would not emit textEdited.
        QTest::keyClicks(e, c.typed);
        EXPECT_EQ(e->text(), c.left) << c.field;
        if (c.message == nullptr) {
            EXPECT_TRUE(ctx.messages.shown.empty()) << c.field;
            continue;
        }
        // Stops the test here if no message came, because the next lines index the first entry.
        ASSERT_EQ(ctx.messages.shown.size(), 1u) << c.field;
        EXPECT_EQ(ctx.messages.shown[0].text, c.message);
        EXPECT_EQ(ctx.messages.shown[0].caption, "Project Info");
        EXPECT_EQ(ctx.messages.shown[0].buttons, MessageButtons::Ok);
    }
}

TEST_F(ProjectInfoDialogTest, VersionFollowsTheDigitsRule)
{
    struct Case {
        const char* typed;
        const char* shown;
        std::uint32_t stored;
    };
    // Empty input counts as 0 and leading zeros are lost: "007" is stored as 7 and shown as "7".
    // Six digits pass unchanged.
    for (const Case c : {Case{"", "0", 0}, Case{"007", "7", 7}, Case{"999999", "999999", 999999}}) {
        ProjectInfoDialog d(ctx.context, ProjectInfoDialog::Mode::Edit);
        QLineEdit* e = edit(&d, "projectVersion");
        e->setText(c.typed);
        leave(e);
        EXPECT_EQ(e->text(), c.shown) << c.typed;
        EXPECT_EQ(d.privateCopy().ProjectVersion, c.stored) << c.typed;
    }
}

TEST_F(ProjectInfoDialogTest, FileNameIsShownBackNormalised)
{
    struct Case {
        const char* typed;
        const char* stored;
    };
    // The name ends at its first dot, keeps at most 25 characters and gets the extension .RGL.
    // "my.project.txt" therefore becomes "my.RGL", and of the 30 characters in the last case a to
    // y remain, which makes 29 with the extension.
    const Case cases[] = {
        {"my.project.txt", "my.RGL"},
        {"job", "job.RGL"},
        {"abcdefghijklmnopqrstuvwxyz0123", "abcdefghijklmnopqrstuvwxy.RGL"},
    };
    for (const Case& c : cases) {
        ProjectInfoDialog d(ctx.context, ProjectInfoDialog::Mode::New);
        QLineEdit* e = edit(&d, "fileName");
        e->setText(c.typed);
        leave(e);
        EXPECT_EQ(e->text(), c.stored) << c.typed;
        EXPECT_EQ(d.privateCopy().text(Text::FileName), c.stored);
    }
}

TEST_F(ProjectInfoDialogTest, OkWithoutChangeLeavesTheProjectUnmodified)
{
    // Copied before the dialog exists, so the byte comparison at the end also catches a change
    // made by constructing the dialog.
    const blocks::ProjectInfo before = info;
    ProjectInfoDialog d(ctx.context, ProjectInfoDialog::Mode::Edit);
    d.findChild<QPushButton*>("ok")->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_FALSE(d.modified());
    EXPECT_EQ(std::memcmp(&before, &info, sizeof info), 0);
}

TEST_F(ProjectInfoDialogTest, OkCopiesEveryFieldBack)
{
    ProjectInfoDialog d(ctx.context, ProjectInfoDialog::Mode::Edit);
    edit(&d, "projectName")->setText("Line 2");
    edit(&d, "projectVersion")->setText("12");
    edit(&d, "companyName")->setText("Acme");
    edit(&d, "companyAddress")->setText("Street 1");
    edit(&d, "companyCity")->setText("Town");
    edit(&d, "companyPhoneFax")->setText("+1 555");
    edit(&d, "companyEmail")->setText("a@b.c");
    // Captured at OK even without leaving the fields.
    d.findChild<QPushButton*>("ok")->click();
    EXPECT_TRUE(d.modified());
    EXPECT_EQ(info.text(Text::ProjectName), "Line 2");
    EXPECT_EQ(info.ProjectVersion, 12u);
    EXPECT_EQ(info.text(Text::CompanyName), "Acme");
    EXPECT_EQ(info.text(Text::CompanyAddress), "Street 1");
    EXPECT_EQ(info.text(Text::CompanyCity), "Town");
    EXPECT_EQ(info.text(Text::CompanyPhoneFax), "+1 555");
    EXPECT_EQ(info.text(Text::CompanyEmail), "a@b.c");
    // The path is not among the fields set above, so the write-back must return it as the fixture
    // stored it.
    EXPECT_EQ(info.text(Text::FilePath), "/data/plant.RGL");
}

TEST_F(ProjectInfoDialogTest, CancelAfterAChangeAsksAndKeepsTheProject)
{
    const blocks::ProjectInfo before = info;
    ProjectInfoDialog d(ctx.context, ProjectInfoDialog::Mode::Edit);
    // A dialog that was never shown is not visible, so without this the check that No keeps it
    // open could not hold.
    d.show();
    edit(&d, "projectName")->setText("Changed");
    // The answers are used in order: the first click on Cancel gets No, the second gets Yes.
    ctx.messages.answers = {MessageAnswer::No, MessageAnswer::Yes};
    d.findChild<QPushButton*>("cancel")->click();
    EXPECT_TRUE(d.isVisible());  // No: the dialog stays open
    ASSERT_EQ(ctx.messages.shown.size(), 1u);
    EXPECT_EQ(ctx.messages.shown[0].text, "Data's are changed. Do you really want to cancel?");
    EXPECT_EQ(ctx.messages.shown[0].caption, "Project Info");
    EXPECT_EQ(ctx.messages.shown[0].buttons, MessageButtons::YesNo);
    d.findChild<QPushButton*>("cancel")->click();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_EQ(std::memcmp(&before, &info, sizeof info), 0);
}

TEST_F(ProjectInfoDialogTest, CancelWithoutChangeClosesAtOnce)
{
    ProjectInfoDialog d(ctx.context, ProjectInfoDialog::Mode::Edit);
    d.show();
    d.findChild<QPushButton*>("cancel")->click();
    EXPECT_FALSE(d.isVisible());
    EXPECT_TRUE(ctx.messages.shown.empty());
}

}  // namespace
}  // namespace pl::ui
