/*
 * Runs the project commands (new, open, save, save as, project info) against real files in
 * temporary folders, with the file dialogs and message boxes replaced by prepared answers. A test
 * sets the workspace, the device link and the answers first, arms a handler if a modal dialog will
 * open, and then calls the command, which returns once the dialog is done. The outcome is read
 * from the workspace, the files on disk, the recorded messages and the port stored in RGL_com.ini.
 * The process's current directory is changed for each test, so relative project names land in a
 * scratch folder.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

#include "UiTestContext.h"
#include "blocks/ProjectInfo.h"
#include "files/LinkSettings.h"
#include "files/ProjectFile.h"
#include "frame/ProjectCommands.h"
#include "frame/ProjectFileChooser.h"
#include "session/ProjectSession.h"
#include "session/ProjectWorkspace.h"

namespace pl::ui {
namespace {

using Text = blocks::ProjectInfo::Text;

// Answers the file dialogs with what the test prepared and remembers what it was asked.
class FakeChooser : public ProjectFileChooser {
public:
    // An empty answer stands for a cancelled dialog, in both directions.
    QString openAnswer;
    QString saveAnswer;
    int openCalls = 0;
    int saveCalls = 0;
    QString lastFilter;
    QString lastInitialPath;

    QString chooseOpen(QWidget*, const QString&, const QString& filter, const QString&) override
    {
        ++openCalls;
        lastFilter = filter;
        return openAnswer;
    }
    QString chooseSave(QWidget*, const QString&, const QString& initialPath, const QString& filter,
                       const QString&) override
    {
        ++saveCalls;
        lastFilter = filter;
        lastInitialPath = initialPath;
        return saveAnswer;
    }
};

// Must be called before the command that opens the dialog. The command blocks in the dialog's own
// event loop, and the zero timer fires there. A dialog that `act` leaves open is counted as a
// failure and rejected, since the command would otherwise not return and the test would hang.
void whenModal(std::function<void(QDialog*)> act)
{
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        act(dialog);
        if (dialog->isVisible()) {
            ADD_FAILURE() << "dialog still open";
            dialog->done(QDialog::Rejected);
        }
    });
}

class ProjectCommandsTest : public ::testing::Test {
protected:
    // Members are initialised in the order they are declared: `ws` and `dev` refer into `ctx`, and
    // `commands` takes the context, the chooser and the startup folder, so it has to come last.
    test::UiTestContext ctx;
    Workspace& ws = *ctx.workspace;
    engine::Device& dev = *ctx.device;
    QTemporaryDir work;     // the process's current directory during the test
    QTemporaryDir startup;  // where RGL_com.ini lives
    // Read while the fixture is constructed, before SetUp() changes the directory.
    QString previousDir = QDir::currentPath();
    FakeChooser chooser;
    ProjectCommands commands{ctx.context, chooser, nullptr, startup.path().toStdString()};

    void SetUp() override
    {
        ASSERT_TRUE(QDir::setCurrent(work.path()));
        // The state the frame starts with.
        files::ProjectFileHooks none;
        files::ProjectData data = session::projectDataOf(ws);
        files::resetProjectData(data, none);
        files::setDefaultProjectNames(data, "UNKNOWN");
    }
    // Leaves the scratch folder before the QTemporaryDir members are destroyed and remove it.
    void TearDown() override { QDir::setCurrent(previousDir); }

    // The file names the port counting from one while the link's index counts from zero: "COM5" is
    // index 4.
    void writeIni(const char* port)
    {
        QFile f(startup.filePath("RGL_com.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("[SERIAL-PORT]\r\nPORT=") + port + "\r\n");
    }
    // Read back through the program's own parser, so a test compares indexes and not the text of
    // the file.
    int iniPort() const
    {
        files::LinkSettings s;
        s.read(startup.path().toStdString());
        return s.comPortIndex;
    }
    std::string info(Text which) const { return ws.projectInfo.text(which); }
    // A project that has a file and unsaved changes.
    void openedAndModified(const QString& path)
    {
        // Changes memory only: nothing is written at `path`, and FileName keeps the "UNKNOWN.RGL"
        // that SetUp() gave it.
        ws.projectInfo.setText(Text::ProjectName, "Keep");
        ws.projectInfo.setText(Text::FilePath, path.toStdString());
        ws.projectModified = true;
    }
};

TEST_F(ProjectCommandsTest, FilterUsesTheLanguageTexts)
{
    EXPECT_EQ(commands.fileFilter(), "Project Files (*.RGL);;All Files (*)");
}

TEST_F(ProjectCommandsTest, NewThenCancelWritesNoFile)
{
    // Each value set here differs from what a new project should hold, so the checks below show
    // that it was really replaced.
    ws.projectInfo.setText(Text::ProjectName, "Old");
    dev.control.request(0x1);
    ws.profileDefaults.FORWARD_OFFSET = 7;
    ws.writeEnable = true;
    QSignalSpy title(&commands, &ProjectCommands::titleChanged);
    whenModal([](QDialog* d) { d->findChild<QPushButton*>("cancel")->click(); });
    commands.newProject();

    // Cancel does not bring the old project back: the workspace was already reset when the dialog
    // opened, and what Cancel prevents is the file.
    EXPECT_EQ(info(Text::FilePath), "UNKNOWN.RGL");
    EXPECT_EQ(info(Text::ProjectName), "UNKNOWN");
    EXPECT_TRUE(QDir(work.path()).entryList(QDir::Files).isEmpty());
    EXPECT_FALSE(QFile::exists(startup.filePath("RGL_com.ini")));
    EXPECT_TRUE(ctx.messages.shown.empty());
    EXPECT_EQ(dev.control.requests(), 0u);
    // The new parameter set starts from the profile's defaults: the 7 put into profileDefaults
    // turns up here.
    EXPECT_EQ(ws.parameterSet.FORWARD_OFFSET, 7);
    EXPECT_FALSE(ws.writeEnable);
    EXPECT_GE(title.count(), 1);
}

TEST_F(ProjectCommandsTest, NewThenOkCreatesTheFileAndResetsThePort)
{
    // The stored port, the port in use and the rate all start away from 0, so that the reset is
    // visible in the link as well as in the file.
    writeIni("COM5");
    dev.link.ComPortIndex = 4;
    dev.link.BaudRateIndex = 2;
    whenModal([](QDialog* d) {
        auto* name = d->findChild<QLineEdit*>("fileName");
        // The extension is replaced, not added to: "job.txt" becomes "job.RGL".
        name->setText("job.txt");
        d->findChild<QLineEdit*>("projectName")->setText("Job");
        d->findChild<QPushButton*>("ok")->click();
    });
    commands.newProject();

    const QFileInfo file(work.filePath("job.RGL"));
    ASSERT_TRUE(file.exists());
    EXPECT_EQ(file.size(), static_cast<qint64>(files::ProjectFileSize));
    // Stored as typed, without a folder. It resolves to the work folder because that is the
    // current directory.
    EXPECT_EQ(info(Text::FilePath), "job.RGL");
    EXPECT_EQ(info(Text::FileName), "job.RGL");
    EXPECT_EQ(info(Text::ProjectName), "Job");
    EXPECT_FALSE(ws.projectModified);
    // The new project starts on the first slot and tests the rate again.
    EXPECT_EQ(dev.link.ComPortIndex, 0);
    EXPECT_EQ(dev.link.BaudRateIndex, 0);
    EXPECT_EQ(iniPort(), 0);
    EXPECT_TRUE(ctx.messages.shown.empty());
}

TEST_F(ProjectCommandsTest, NewAsksBeforeReplacingAProjectOfTheSameName)
{
    const QString existing = work.filePath("4711.RGL");
    const QByteArray old = "the valve's old project";
    // Writes a file that is not a valid project, so its exact bytes show whether anything touched
    // it.
    auto keepOld = [&] {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(old);
    };
    auto content = [&] {
        QFile f(existing);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    auto typeAndOk = [](QDialog* d) {
        d->findChild<QLineEdit*>("fileName")->setText("4711");
        d->findChild<QLineEdit*>("projectName")->setText("Valve 4711");
        d->findChild<QPushButton*>("ok")->click();
    };
    // The question shows the full path of the file at risk, although just "4711" was typed.
    const QString question = "This project file exists already. Do you want to replace it?\n" + existing;

    // No: nothing is replaced, the dialog comes back with what was typed; Cancel there leaves
    // the project unnamed and unsaved.
    keepOld();
    QString shownAgain;
    // Runs while the question is up and arms a handler for the dialog that comes back after No. It
    // can't be armed before newProject(), because its timer would then fire in the first dialog.
    ctx.messages.whileShown = [&](const Message&) {
        whenModal([&](QDialog* d) {
            shownAgain = d->findChild<QLineEdit*>("projectName")->text();
            d->findChild<QPushButton*>("cancel")->click();
        });
    };
    ctx.messages.answers = {MessageAnswer::No};
    whenModal(typeAndOk);
    commands.newProject();
    ASSERT_EQ(ctx.messages.shown.size(), 1u);
    EXPECT_EQ(ctx.messages.shown[0].text, question);
    EXPECT_EQ(ctx.messages.shown[0].caption, "New Project");
    EXPECT_EQ(ctx.messages.shown[0].buttons, MessageButtons::YesNo);
    // No is the default, so confirming the question without reading it keeps the old file.
    EXPECT_EQ(ctx.messages.shown[0].defaultAnswer, MessageAnswer::No);
    EXPECT_EQ(shownAgain, "Valve 4711");
    EXPECT_EQ(content(), old);
    EXPECT_EQ(info(Text::FilePath), "UNKNOWN.RGL");
    EXPECT_EQ(info(Text::ProjectName), "UNKNOWN");
    EXPECT_FALSE(ws.projectModified);

    // Yes: the new project replaces the file.
    ctx.messages.clear();
    // After Yes no dialog comes back, so a handler armed by the question would have nothing to act
    // on.
    ctx.messages.whileShown = nullptr;
    ctx.messages.answers = {MessageAnswer::Yes};
    whenModal(typeAndOk);
    commands.newProject();
    ASSERT_EQ(ctx.messages.shown.size(), 1u);
    // The short text has given way to a project of the full, fixed size.
    EXPECT_EQ(QFileInfo(existing).size(), static_cast<qint64>(files::ProjectFileSize));
    EXPECT_EQ(info(Text::FilePath), "4711.RGL");
    EXPECT_EQ(info(Text::ProjectName), "Valve 4711");
    EXPECT_FALSE(ws.projectModified);
}

TEST_F(ProjectCommandsTest, OpenOfAShortFile)
{
    blocks::ProjectInfo stored;
    stored.setText(Text::ProjectName, "Short");
    stored.setText(Text::FileName, "stored.RGL");
    stored.setText(Text::FilePath, "/elsewhere/stored.RGL");
    stored.ProjectVersion = 3;
    // The image holds the ProjectInfo block and nothing more, so the file ends where the other
    // blocks would start.
    std::array<std::uint8_t, blocks::ProjectInfo::Size> image{};
    ASSERT_TRUE(blocks::encode(stored, image));
    const QString path = work.filePath("short.RGL");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(image.data()), static_cast<qint64>(image.size()));
    }
    writeIni("COM4");
    // The link already uses what the file names, at a rate it found.
    session::loadLinkSettings(ctx.context.session(), startup.path().toStdString(), false);
    dev.link.BaudRateIndex = 2;
    // Values that the short file can't supply. Opening must replace them with defaults instead of
    // leaving those of the previous project.
    ws.operatingValues = {};
    ws.parameterSet.FORWARD_OFFSET = 9;
    ws.scopeSetup.AcquisitionMode = 0;
    dev.control.request(0x80);
    chooser.openAnswer = path;
    QSignalSpy refresh(&commands, &ProjectCommands::scopeRefreshRequested);
    commands.openProject();

    EXPECT_EQ(chooser.lastFilter, "Project Files (*.RGL);;All Files (*)");
    EXPECT_TRUE(ctx.messages.shown.empty());
    EXPECT_EQ(info(Text::ProjectName), "Short");
    EXPECT_EQ(info(Text::FilePath), path.toStdString());  // where it was opened, not what it stored
    // The name inside the file is kept although the file is called short.RGL; only the path
    // follows the place it was opened from.
    EXPECT_EQ(info(Text::FileName), "stored.RGL");
    EXPECT_EQ(ws.projectInfo.ProjectVersion, 3u);
    EXPECT_EQ(ws.parameterSet.FORWARD_OFFSET, 0);  // beyond the file: reset
    EXPECT_EQ(ws.scopeSetup.AcquisitionMode, 2);   // the default set-up
    EXPECT_EQ(dev.link.ComPortIndex, 3);           // from RGL_com.ini
    EXPECT_EQ(dev.link.BaudRateIndex, 0);          // tested again by the next request
    EXPECT_EQ(dev.control.requests(), 0u);
    // Opening a project turns writing on, whereas a new project turns it off.
    EXPECT_TRUE(ws.writeEnable);
    EXPECT_FALSE(ws.projectModified);
    EXPECT_EQ(refresh.count(), 1);
}

TEST_F(ProjectCommandsTest, OpenFailureReportsAndChangesNothing)
{
    const QString missing = work.filePath("missing.RGL");
    const QString directory = work.filePath("folder.RGL");
    ASSERT_TRUE(QDir(work.path()).mkdir("folder.RGL"));
    // A path that does not exist and a folder named like a project fail in different ways, yet
    // must give the same message and leave the same state.
    for (const QString& path : {missing, directory}) {
        ctx.messages.clear();
        ws.projectInfo.setText(Text::ProjectName, "Keep");
        ws.projectModified = false;
        ws.parameterSet.FORWARD_OFFSET = 9;
        dev.control.request(0x1);
        chooser.openAnswer = path;
        commands.openProject();

        ASSERT_EQ(ctx.messages.shown.size(), 1u) << path.toStdString();
        EXPECT_EQ(ctx.messages.shown[0].text, "Could not open File\n" + path);
        EXPECT_EQ(ctx.messages.shown[0].caption, "Open Project");
        EXPECT_EQ(ctx.messages.shown[0].icon, MessageIcon::Warning);
        EXPECT_EQ(info(Text::ProjectName), "Keep");
        EXPECT_EQ(ws.parameterSet.FORWARD_OFFSET, 9);
        // The pending request survives, so requests are not cancelled before the file is known to
        // open.
        EXPECT_EQ(dev.control.requests(), 0x1u);
    }
}

TEST_F(ProjectCommandsTest, OpenCancelledChangesNothing)
{
    ws.projectInfo.setText(Text::ProjectName, "Keep");
    chooser.openAnswer.clear();
    QSignalSpy refresh(&commands, &ProjectCommands::scopeRefreshRequested);
    commands.openProject();
    EXPECT_EQ(chooser.openCalls, 1);
    EXPECT_EQ(info(Text::ProjectName), "Keep");
    EXPECT_TRUE(ctx.messages.shown.empty());
    // The scope is asked to refresh even when no file was chosen.
    EXPECT_EQ(refresh.count(), 1);
}

TEST_F(ProjectCommandsTest, SaveQuestionPaths)
{
    const QString good = work.filePath("p.RGL");
    const QString unwritable = work.filePath("no/such/dir/p.RGL");
    struct Case {
        const char* name;
        bool modified;
        QString path;
        MessageAnswer answer;
        // What maybeSave() returns: true lets the calling command go on, false stops it.
        bool proceeds;
        bool written;
        QStringList texts;  // every message, the question first
    };
    const QString question = "Do you want to save the modified project ? ";
    // An empty path stands for "no project is open". Yes then leads to a second message and stops
    // the caller, just as a failed write does, while No goes on without writing.
    const Case cases[] = {
        {"unmodified", false, good, MessageAnswer::Yes, true, false, {}},
        {"no", true, good, MessageAnswer::No, true, false, {question}},
        {"yes", true, good, MessageAnswer::Yes, true, true, {question}},
        {"yes without a project",
         true,
         "",
         MessageAnswer::Yes,
         false,
         false,
         {question, "No Project is open"}},
        {"yes and the write fails",
         true,
         unwritable,
         MessageAnswer::Yes,
         false,
         false,
         {question, "Could not open File\n" + unwritable}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes what an earlier case wrote, so that the file's existence speaks for this case
        // alone.
        QFile::remove(good);
        ctx.messages.clear();
        ctx.messages.answers = {c.answer};
        ws.projectInfo.setText(Text::FilePath, c.path.toStdString());
        ws.projectModified = c.modified;

        EXPECT_EQ(commands.maybeSave(), c.proceeds);
        EXPECT_EQ(QFile::exists(good), c.written);
        ASSERT_EQ(ctx.messages.shown.size(), static_cast<std::size_t>(c.texts.size()));
        for (int i = 0; i < c.texts.size(); ++i) {
            // Compared by its beginning, so a message may carry further text after the expected
            // part.
            EXPECT_TRUE(ctx.messages.shown[i].text.startsWith(c.texts[i]))
                << ctx.messages.shown[i].text.toStdString();
        }
        if (!c.texts.isEmpty()) {
            EXPECT_EQ(ctx.messages.shown[0].caption, "Open Project");
            EXPECT_EQ(ctx.messages.shown[0].buttons, MessageButtons::YesNo);
        }
        if (c.texts.size() > 1) {
            // The question carries the caption of the command that asks, a failed save that of the
            // save itself.
            EXPECT_EQ(ctx.messages.shown[1].caption, "Save Project");
        }
        // Only a completed write clears the flag. After No the project is still modified: true &&
        // !false.
        EXPECT_EQ(ws.projectModified, c.modified && !c.written);
    }
}

TEST_F(ProjectCommandsTest, NewAndOpenStopWhenTheWantedSaveFails)
{
    // With an empty path, the save that is answered with Yes can't succeed.
    openedAndModified("");
    ctx.messages.answers = {MessageAnswer::Yes};
    // No handler is armed: newProject() has to give up before its dialog opens, or the test would
    // wait there.
    commands.newProject();
    EXPECT_EQ(info(Text::ProjectName), "Keep");

    ctx.messages.answers = {MessageAnswer::Yes};
    chooser.openAnswer = work.filePath("any.RGL");
    commands.openProject();
    // The save question comes before the file dialog, so a failed save means no file is asked for.
    EXPECT_EQ(chooser.openCalls, 0);
    EXPECT_EQ(info(Text::ProjectName), "Keep");
    EXPECT_TRUE(ws.projectModified);
}

TEST_F(ProjectCommandsTest, SaveWritesToThePathAndClearsModified)
{
    openedAndModified(work.filePath("p.RGL"));
    writeIni("COM2");
    // Index 6 is set against the "COM2" in the file, which is index 1, so the check below can tell
    // a rewritten file from an old one.
    dev.link.ComPortIndex = 6;
    EXPECT_EQ(commands.saveProject(), ProjectCommands::Saved);
    EXPECT_TRUE(QFile::exists(work.filePath("p.RGL")));
    EXPECT_FALSE(ws.projectModified);
    EXPECT_EQ(iniPort(), 6);  // every save writes the port in use

    ws.projectInfo.setText(Text::FilePath, "");
    EXPECT_EQ(commands.saveProject(), ProjectCommands::NoProject);
    EXPECT_EQ(commands.saveProjectAs(), ProjectCommands::NoProject);
    // Without a project, Save As returns before it shows the file dialog.
    EXPECT_EQ(chooser.saveCalls, 0);
}

TEST_F(ProjectCommandsTest, SaveAsStoresTheNormalisedName)
{
    // Forty characters are cut to 25, and ".RGL" brings the stored name to 29.
    const std::string forty(40, 'n');
    struct Case {
        std::string chosen;
        std::string stored;
    };
    const std::string dir = work.path().toStdString() + "/";
    const Case cases[] = {
        {"proj.txt", "proj.RGL"},
        {"noext", "noext.RGL"},
        {forty, std::string(25, 'n') + ".RGL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        // Each case starts from the same path again, since a successful Save As moves the project
        // to the new one.
        openedAndModified(work.filePath("first.RGL"));
        chooser.saveAnswer = QString::fromStdString(dir + c.chosen);
        EXPECT_EQ(commands.saveProjectAs(), ProjectCommands::Saved);
        EXPECT_EQ(chooser.lastInitialPath, work.filePath("first.RGL"));
        EXPECT_EQ(info(Text::FileName), c.stored);
        EXPECT_EQ(info(Text::FilePath), dir + c.stored);
        EXPECT_EQ(QFileInfo(QString::fromStdString(dir + c.stored)).size(),
                  static_cast<qint64>(files::ProjectFileSize));
        // The file exists under the normalised name alone; none of the chosen names is left on
        // disk beside it.
        EXPECT_FALSE(QFile::exists(QString::fromStdString(dir + c.chosen)));
        EXPECT_FALSE(ws.projectModified);
    }
    EXPECT_TRUE(ctx.messages.shown.empty());
}

TEST_F(ProjectCommandsTest, SaveAsAsksAboutTheNameReallyWritten)
{
    const QByteArray old = "another project";
    struct Case {
        const char* chosen;    // what the file dialog returned (it asked about this name only)
        const char* existing;  // the file already there
        bool asked;
    };
    // The file dialog asked about "pump.v2", but "pump.RGL" is what gets written, so the program
    // has to ask about that one itself. "Pump.rgl" differs from the written name just in the case
    // of its extension and is asked about too. "new.v2" becomes "new.RGL", and an unrelated
    // "other.RGL" is no reason to ask.
    const Case cases[] = {
        {"pump.v2", "pump.RGL", true},   {"Pump.rgl", "Pump.RGL", true}, {"pump", "pump.RGL", true},
        {"pump.RGL", "pump.RGL", false},  // the file dialog's own question covered it
        {"new.v2", "other.RGL", false},
    };
    for (const MessageAnswer answer : {MessageAnswer::No, MessageAnswer::Yes}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.chosen) + (answer == MessageAnswer::Yes ? " yes" : " no"));
            for (const QString& name : QDir(work.path()).entryList(QDir::Files))
                QFile::remove(work.filePath(name));
            {
                QFile f(work.filePath(c.existing));
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(old);
            }
            openedAndModified(work.filePath("first.RGL"));
            ctx.messages.clear();
            // Cases without a question leave this answer unused, so they must save under No as
            // well as under Yes.
            ctx.messages.answers = {answer};
            chooser.saveAnswer = work.filePath(c.chosen);
            const ProjectCommands::SaveResult result = commands.saveProjectAs();

            const QString written = work.filePath(QString::fromStdString(files::normaliseFileName(c.chosen)));
            // Example: "pump.RGL" over "pump.RGL" with No prepared gives !false, so the file is
            // replaced; "pump" with No gives false, and the old one stays.
            const bool replaced = !c.asked || answer == MessageAnswer::Yes;
            if (c.asked) {
                ASSERT_EQ(ctx.messages.shown.size(), 1u);
                EXPECT_EQ(ctx.messages.shown[0].text,
                          "This project file exists already. Do you want to replace it?\n" + written);
                EXPECT_EQ(ctx.messages.shown[0].caption, "Save Project");
            } else {
                EXPECT_TRUE(ctx.messages.shown.empty());
            }
            EXPECT_EQ(result, replaced ? ProjectCommands::Saved : ProjectCommands::Cancelled);
            EXPECT_EQ(QFileInfo(written).size(),
                      replaced ? static_cast<qint64>(files::ProjectFileSize) : old.size());
            // A refused replacement leaves the project at its earlier path and still modified, so
            // a later save goes to the old place.
            EXPECT_EQ(info(Text::FilePath),
                      replaced ? written.toStdString() : work.filePath("first.RGL").toStdString());
            EXPECT_EQ(ws.projectModified, !replaced);
        }
    }
}

TEST_F(ProjectCommandsTest, ACutFileNameIsToldOnceWhenItGoesIntoTheProject)
{
    // The name is 36 + 4 = 40 characters. The project keeps the first 29, which are all "n", so
    // the extension is lost in the stored name while the file on disk keeps its full name.
    const QString longPath = work.filePath(QString(36, 'n') + ".RGL");
    const QString told =
        "The file name is longer than a project can store. The project keeps it shortened:\n" +
        QString(29, 'n');
    openedAndModified(longPath);
    EXPECT_EQ(commands.saveProject(), ProjectCommands::Saved);
    ASSERT_EQ(ctx.messages.texts(), QStringList{told});
    EXPECT_EQ(ctx.messages.shown[0].caption, "Save Project");

    // Saving again stores the same cut name: nothing new to tell.
    ctx.messages.clear();
    ws.projectModified = true;
    EXPECT_EQ(commands.saveProject(), ProjectCommands::Saved);
    EXPECT_TRUE(ctx.messages.shown.empty());

    // A file too short to hold its own name takes the cut one from its path.
    {
        QFile f(longPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Five bytes: the four letters and the terminating zero. The file holds a complete project
        // name and ends before any file name.
        f.write("Tiny", 5);
    }
    chooser.openAnswer = longPath;
    // Keeps the save question out of the way, so the shortened name is the one message expected.
    ws.projectModified = false;
    commands.openProject();
    ASSERT_EQ(ctx.messages.texts(), QStringList{told});
    EXPECT_EQ(ctx.messages.shown[0].caption, "Open Project");
    EXPECT_EQ(info(Text::ProjectName), "Tiny");
}

TEST_F(ProjectCommandsTest, SaveAsCancelledOrRefusedKeepsTheProject)
{
    openedAndModified(work.filePath("first.RGL"));
    // An empty answer is the file dialog's Cancel: no message, and the project stays modified.
    chooser.saveAnswer.clear();
    EXPECT_EQ(commands.saveProjectAs(), ProjectCommands::Cancelled);
    EXPECT_TRUE(ws.projectModified);

    // A path longer than the project can store is refused, not cut.
    const QString deep = work.path() + "/" + QString(250, 'd') + "/x.RGL";
    chooser.saveAnswer = deep;
    EXPECT_EQ(commands.saveProjectAs(), ProjectCommands::WriteFailed);
    ASSERT_EQ(ctx.messages.shown.size(), 1u);
    EXPECT_EQ(ctx.messages.shown[0].caption, "Save Project");
    EXPECT_TRUE(ctx.messages.shown[0].text.contains(deep)) << ctx.messages.shown[0].text.toStdString();
    // Path and name are taken over only after a successful save. The path is still the one from
    // openedAndModified() and the name the one from SetUp().
    EXPECT_EQ(info(Text::FilePath), work.filePath("first.RGL").toStdString());
    EXPECT_EQ(info(Text::FileName), "UNKNOWN.RGL");
    EXPECT_TRUE(ws.projectModified);
}

TEST_F(ProjectCommandsTest, ProjectInfoMarksTheProjectModifiedOnlyWhenChanged)
{
    // OK with every field left alone must not count as a change.
    whenModal([](QDialog* d) { d->findChild<QPushButton*>("ok")->click(); });
    commands.projectInfo();
    EXPECT_FALSE(ws.projectModified);

    // Created after the first round, so it counts the signals of the real change alone.
    QSignalSpy title(&commands, &ProjectCommands::titleChanged);
    whenModal([](QDialog* d) {
        d->findChild<QLineEdit*>("companyName")->setText("Acme");
        d->findChild<QPushButton*>("ok")->click();
    });
    commands.projectInfo();
    EXPECT_TRUE(ws.projectModified);
    EXPECT_EQ(info(Text::CompanyName), "Acme");
    EXPECT_EQ(title.count(), 1);
}

}  // namespace
}  // namespace pl::ui
