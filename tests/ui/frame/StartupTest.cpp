/*
 * Checks how the application reads its command line and what state it is in after starting. The
 * option tests call the static parsing functions directly, while the start-up tests run a whole
 * Application in a scratch directory and inspect its messages, main window, flags and worker
 * threads. Whatever files a start is to find must be in place before start() is called.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTest>

#include "FrameFixture.h"
#include "RecordingMessageService.h"
#include "Workspace.h"
#include "frame/MainFrame.h"
#include "shell/Application.h"

namespace pl::ui {
namespace {

TEST(StartupOptions, FoundAnywhereInAnyCase)
{
    struct Case {
        const char* line;
        bool trace;
        bool calibration;
        int testMode;
    };
    // An option is found as a substring with its dash, whatever surrounds it and in either case,
    // so "x-LOGy" switches the trace on. The same words without a dash, or after a slash, do
    // nothing.
    const Case cases[] = {
        {"", false, false, 0},
        {"-log", true, false, 0},
        {"x-LOGy", true, false, 0},
        {"-TESTSIO -CAL", false, true, 1},
        {"-cal-testsio-Log", true, true, 1},
        {"LOG CAL TESTSIO /LOG", false, false, 0},
        {"project.RGL", false, false, 0},
    };
    for (const Case& c : cases) {
        StartupFlags flags;
        Application::applyOptions(c.line, flags);
        EXPECT_EQ(flags.traceEnabled, c.trace) << c.line;
        EXPECT_EQ(flags.calibrationEnabled, c.calibration) << c.line;
        EXPECT_EQ(flags.testMode.load(), c.testMode) << c.line;
    }
}

TEST(StartupOptions, TheProgramPathIsNotPartOfTheCommandLine)
{
    // The path itself contains "-log" (in "x-logger"), so the trace flag would be set if the first
    // argument were searched too.
    StartupFlags flags;
    Application::applyOptions(Application::commandLineOf({"/opt/x-logger/pneumalink", "-cal"}), flags);
    EXPECT_FALSE(flags.traceEnabled);
    EXPECT_TRUE(flags.calibrationEnabled);
}

class StartupTest : public ::testing::Test {
protected:
    void start(const QStringList& arguments)
    {
        auto recording = std::make_unique<test::RecordingMessageService>();
        // The raw pointer has to be taken before the move: afterwards the application owns the
        // service and the local pointer is empty. It is valid only as long as app lives.
        messages = recording.get();
        app = std::make_unique<Application>(std::move(recording));
        app->start(arguments);
    }
    // Ends the application while the scratch directory still exists.
    void TearDown() override { app.reset(); }

    test::ScratchDirectory scratch;
    test::RecordingMessageService* messages = nullptr;
    std::unique_ptr<Application> app;
};

TEST_F(StartupTest, WithoutALanguageLibrary)
{
    start({"pneumalink", "-TESTSIO"});
    ASSERT_EQ(messages->shown.size(), 2u);
    // The library is looked for in the working directory first; the message names that place.
    EXPECT_EQ(messages->shown[0].text, "LANGUAGE DLL missing '" + scratch.path() + "/Lang_dll.DLL' !");
    EXPECT_EQ(messages->shown[0].owner, nullptr);
    EXPECT_TRUE(messages->shown[1].text.startsWith(" !!! Caution !!! "));

    MainFrame* frame = app->mainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(frame->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(frame->windowTitle(), "Pneumalink Software TESTMODE  -  [ UNKNOWN.RGL ]");
    EXPECT_EQ(app->workspace().flags.testMode.load(), 1);
    EXPECT_FALSE(app->workspace().flags.traceEnabled);
    EXPECT_FALSE(QFile::exists(scratch.path() + "/debug.txt"));
    // The program was not started from here, so its time is unknown.
    EXPECT_TRUE(frame->programTimestamp.isEmpty());

    // The four workers run (once they are scheduled) until the window closes.
    for (const auto& state : app->device().link.ThreadState) {
        // Polled, since each worker thread gets to its running state in its own time; kHangMs
        // limits the wait.
        EXPECT_TRUE(test::waitFor([&] { return state.load() == int{link::ThreadRunning}; }, test::kHangMs));
    }
    frame->command(CmdExit);
    QCoreApplication::processEvents();
    EXPECT_FALSE(frame->isVisible());
    for (const auto& state : app->device().link.ThreadState) {
        // Read without waiting: once the close has been processed, the workers must already have
        // stopped.
        EXPECT_EQ(state.load(), link::ThreadStopped);
    }
}

TEST_F(StartupTest, WithTheShippedLanguageLibraryAndTrace)
{
    // The library goes into the directory that is searched first, so the message about a missing
    // one disappears and only the caution is left.
    ASSERT_TRUE(QFile::copy(PL_LANG_DLL, scratch.path() + "/Lang_dll.DLL"));
    QFile::copy(QCoreApplication::applicationFilePath(), scratch.path() + "/pneumalink");
    start({"pneumalink", "-log"});
    ASSERT_EQ(messages->shown.size(), 1u);
    EXPECT_TRUE(messages->shown[0].text.startsWith(" !!! Caution !!! "));
    EXPECT_TRUE(app->workspace().texts.libraryLoaded());
    EXPECT_TRUE(QFile::exists(scratch.path() + "/debug.txt"));
    // Started from its own directory: the file's time is known.
    EXPECT_EQ(app->mainFrame()->programTimestamp.size(), 15);
}

}  // namespace
}  // namespace pl::ui
