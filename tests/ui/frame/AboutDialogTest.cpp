/*
 * Checks the about box by looking up its child widgets by object name, and checks
 * programTimestamp() on files. The first two tests pass a ready timestamp text to the constructor;
 * the last two take the text from a file's modification time, first for a file with a time set by
 * hand, then for the running test program.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include "UiTestContext.h"
#include "frame/AboutDialog.h"

namespace pl::ui {
namespace {

TEST(AboutDialogTest, ShowsReleaseAndTimestamp)
{
    test::UiTestContext ctx;
    AboutDialog dialog(ctx.context, "20260102 030405");
    EXPECT_EQ(dialog.windowTitle(), "About - Pneumalink Software ");
    EXPECT_EQ(dialog.findChild<QLabel*>("release")->text(), "Release 1.01");
    EXPECT_EQ(dialog.findChild<QLabel*>("versionLabel")->text(), "Program Version");
    EXPECT_EQ(dialog.findChild<QPushButton*>("ok")->text(), "OK");
    auto* stamp = dialog.findChild<QLabel*>("timestamp");
    EXPECT_EQ(stamp->text(), "20260102 030405");
    EXPECT_FALSE(stamp->isHidden());
    // One centred block: every line and the button stand in the middle.
    dialog.show();
    const int middle = dialog.width() / 2;
    for (const QLabel* line : dialog.findChildren<QLabel*>()) {
        if (line->isHidden()) continue;
        EXPECT_TRUE(line->alignment() & Qt::AlignHCenter) << line->objectName().toStdString();
        // Halves are rounded: in a dialog 200 wide the middle is 100, but a label filling it has
        // its QRect centre at 99. Hence the tolerance of 2.
        EXPECT_NEAR(line->geometry().center().x(), middle, 2) << line->objectName().toStdString();
    }
    const QPushButton* ok = dialog.findChild<QPushButton*>("ok");
    EXPECT_NEAR(ok->mapTo(&dialog, ok->rect().center()).x(), middle, 2);
}

TEST(AboutDialogTest, EmptyTimestampIsHidden)
{
    test::UiTestContext ctx;
    AboutDialog dialog(ctx.context, QString());
    // The dialog is never shown, so isVisible() would be false for every label; isHidden() is true
    // only for one hidden on purpose.
    EXPECT_TRUE(dialog.findChild<QLabel*>("timestamp")->isHidden());
}

TEST(AboutDialogTest, TimestampIsTheFilesModificationTime)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("prog");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    // Set after the write is flushed, or the write would move the time again.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QDateTime when(QDate(2024, 3, 9), QTime(17, 5, 42));
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    f.close();
    EXPECT_EQ(AboutDialog::programTimestamp(path), "20240309 170542");

    // A link is followed to the file it names, as /proc/self/exe is.
    const QString link = dir.filePath("link");
    ASSERT_TRUE(QFile::link(path, link));
    // The link itself was made just now, so its own time could not give this text.
    EXPECT_EQ(AboutDialog::programTimestamp(link), "20240309 170542");

    // Empty is also the text for which the dialog hides its timestamp line.
    EXPECT_EQ(AboutDialog::programTimestamp(dir.filePath("missing")), QString());
}

TEST(AboutDialogTest, DefaultIsTheRunningProgram)
{
    const QDateTime own = QFileInfo(QCoreApplication::applicationFilePath()).lastModified();
    EXPECT_EQ(AboutDialog::programTimestamp(), own.toString("yyyyMMdd HHmmss"));
}

}  // namespace
}  // namespace pl::ui
