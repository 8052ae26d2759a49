#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include "FrameFixture.h"
#include "frame/HelpWindow.h"
#include "frame/MainFrame.h"

namespace pl::ui {
namespace {

class HelpWindowTest : public test::FrameFixture {
protected:
    HelpWindow* helpWindow() const { return frame->findChild<HelpWindow*>("helpWindow"); }
    static void put(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

TEST_F(HelpWindowTest, HelpShowsTheFileOfTheCurrentDirectoryAsReadOnlyText)
{
    build();
    // Help looks where the process is now (a file dialog may have moved it), not at start.
    QTemporaryDir elsewhere;
    static const char bytes[] = "Caf\xE9 \x80 5\r\nsecond line\r\n\0tail";
    put(elsewhere.filePath("RGL.HLP"), QByteArray(bytes, sizeof bytes - 1));
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));

    EXPECT_TRUE(frame->command(CmdHelp));
    HelpWindow* help = helpWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_FALSE(help->isModal());
    EXPECT_EQ(help->shownPath(), elsewhere.filePath("RGL.HLP"));
    auto* text = help->findChild<QPlainTextEdit*>("helpText");
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->isReadOnly());
    EXPECT_EQ(text->toPlainText(), QString::fromUtf8("Caf\u00e9 \u20ac 5\nsecond line\ntail"));
    EXPECT_TRUE(ui.messages.texts().filter("RGL.HLP").isEmpty());

    // F1 again shows the file as it is now, in the same window.
    put(elsewhere.filePath("RGL.HLP"), "changed");
    EXPECT_TRUE(frame->command(CmdHelp));
    EXPECT_EQ(helpWindow(), help);
    EXPECT_EQ(text->toPlainText(), "changed");
}

// Anything named RGL.HLP is the site's help, even when it cannot be shown (without one, F1
// opens the program's manual).
TEST_F(HelpWindowTest, AHelpFileThatCannotBeShownIsNamedInAMessage)
{
    build();
    QTemporaryDir dir;
    const QString path = dir.filePath("RGL.HLP");
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    struct Case {
        const char* name;
        std::function<void()> make;
        QString reason;
    };
    const Case cases[] = {
        {"directory", [&] { QDir(dir.path()).mkdir("RGL.HLP"); }, "\nIt is not a regular file."},
        // A FIFO would block a reader that opened it; it must not hang the program.
        {"fifo",
         [&] {
             QDir(dir.path()).rmdir("RGL.HLP");
             ASSERT_EQ(::mkfifo(path.toLocal8Bit().constData(), 0600), 0);
         },
         "\nIt is not a regular file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        ui.messages.clear();
        EXPECT_TRUE(frame->command(CmdHelp));
        ASSERT_EQ(ui.messages.shown.size(), 1u);
        EXPECT_EQ(ui.messages.shown[0].caption, "Help");
        EXPECT_EQ(ui.messages.shown[0].text, "Could not open File\n" + path + c.reason);
        EXPECT_EQ(ui.messages.shown[0].icon, MessageIcon::Warning);
        EXPECT_TRUE(helpWindow() == nullptr || !helpWindow()->isVisible());
    }
}

}  // namespace
}  // namespace pl::ui
