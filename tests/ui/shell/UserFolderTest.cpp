/*
 * Checks how the option for a user folder is recognised, where the folder lies under a home
 * directory, and that entering it creates it if needed and makes it current. The current directory
 * belongs to the whole process, so the second test returns to the starting one after each
 * successful entry.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "shell/UserFolder.h"

namespace pl::ui {
namespace {

TEST(UserFolder, AskedForByItsOwnOptionOnly)
{
    EXPECT_TRUE(user_folder::requested({"pneumalink", "--user-folder"}));
    EXPECT_TRUE(user_folder::requested({"pneumalink", "-TESTSIO", "--user-folder"}));
    EXPECT_FALSE(user_folder::requested({"pneumalink"}));
    EXPECT_FALSE(user_folder::requested({"--user-folder"}));  // the program's own name
    EXPECT_FALSE(user_folder::requested({"pneumalink", "--user-folder=x"}));
    EXPECT_EQ(user_folder::in("/home/tech"), "/home/tech/Pneumalink");
}

TEST(UserFolder, CreatedOnFirstStartAndEnteredAfterwards)
{
    QTemporaryDir home;
    const QString before = QDir::currentPath();
    const QString folder = user_folder::in(home.path());
    // The first round creates the folder, the second finds it already there.
    for (int start = 0; start < 2; ++start) {
        QString error;
        EXPECT_TRUE(user_folder::enter(folder, error)) << error.toStdString();
        // Compared in canonical form, since the temporary path may contain symbolic links.
        EXPECT_EQ(QDir::currentPath(), QDir(folder).canonicalPath());
        ASSERT_TRUE(QDir::setCurrent(before));
    }

    // A file where the folder should be: the current directory stays and the reason is given.
    QFile blocker(home.filePath("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QString error;
    EXPECT_FALSE(user_folder::enter(home.filePath("blocked"), error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(QDir::currentPath(), before);
}

}  // namespace
}  // namespace pl::ui
