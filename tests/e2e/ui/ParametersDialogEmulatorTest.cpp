// The Parameters dialog as a technician uses it against valve-emulator on a pseudo-terminal:
// read, copy, edit on several pages, write, see it read back, save the project, and find the
// same set in the valve and in the saved file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <iterator>

#include "FrameFixture.h"
#include "files/ProjectFile.h"
#include "frame/Commands.h"
#include "parameters/ColoredButton.h"
#include "parameters/ColoredEdit.h"
#include "parameters/ParameterPage.h"
#include "parameters/ParameterSheet.h"
#include "parameters/ParametersDialog.h"
#include "support/ValveEmulatorProcess.h"

// posix_spawn takes the child's environment as an argument; passing environ hands the tool this
// program's own variables.
extern char** environ;

namespace pl::ui::test {
namespace {

// pneumalink-cli's exit code for the arguments; its output goes to `out`.
int runCli(std::vector<std::string> args, const std::string& out)
{
#ifdef PL_CLI
    args.insert(args.begin(), PL_CLI);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in the order they are added. Descriptor 1 must point at the file before it
    // is duplicated onto 2; the other way round, error output would go to the test's own stdout.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char*> argv;
    // The pointers lead into args, a by-value copy that stays alive and writable until the spawn
    // is done.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A tool ended by a signal gives -1, which no normal exit code (0 to 255) can equal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#else
    (void)args;
    (void)out;
    return -1;
#endif
}

// Runs the main frame with an engine host on the emulator's terminal, so a click in the dialog
// travels through the real engine and back.
class ParametersOnTheEmulator : public FrameFixture {
protected:
    void SetUp() override
    {
        emulator = std::make_unique<pl::test::ValveEmulatorProcess>(std::vector<std::string>{});
        // The path is empty when no program was found, the spawn failed or no line came in time.
        // After a skip the test body is left out, but TearDown still runs.
        if (emulator->path().empty()) GTEST_SKIP() << "valve-emulator not available";
        bridge = std::make_unique<EngineBridge>();
        workers = std::make_unique<engine::EngineHost>(ui.workspace->records(), *ui.device, *bridge);
        frame = std::make_unique<MainFrame>(ui.context, workers.get(), bridge.get(), &chooser);
        frame->createWindow();
        for (int slot = 0; slot < 8; ++slot) dev().port.setDevicePath(slot, emulator->path());
        frame->show();
    }
    void TearDown() override
    {
        // The emulator goes last, so its terminal still exists while the base class tears down.
        FrameFixture::TearDown();
        emulator.reset();
    }

    bool readBack(ParameterPage& page, const char* field, const char* shown)
    {
        return waitFor([&] { return dev().control.idle() && page.device(field)->text() == shown; }, 30000);
    }

    std::unique_ptr<pl::test::ValveEmulatorProcess> emulator;
};

// Replaces the field's text and then moves the focus to another widget, because a QLineEdit
// finishes an edit when it loses the focus.
void typeInto(ParameterPage& page, const char* field, const char* text, QWidget* away)
{
    QLineEdit* edit = page.edit(field);
    edit->setFocus(Qt::MouseFocusReason);
    edit->selectAll();
    QTest::keyClicks(edit, text);
    away->setFocus(Qt::TabFocusReason);
}

TEST_F(ParametersOnTheEmulator, AnEditedSetIsWrittenReadBackAndSavedAsTheValveHoldsIt)
{
    bool done = false;
    // The command further down blocks while the dialog is open, so this script is queued first and
    // runs inside the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<ParametersDialog*>(QApplication::activeModalWidget());
        // An ASSERT in here leaves only the lambda. The flag done then stays false, and the check
        // after the command stops the test itself.
        ASSERT_NE(d, nullptr);
        // The destructor closes the dialog on each way out, a failed ASSERT included; otherwise
        // the modal loop would go on and the test would hang.
        struct CloseAtEnd {
            ParametersDialog* d;
            ~CloseAtEnd() { d->reject(); }
        } closeAtEnd{d};
        auto* read = d->findChild<QPushButton*>("read");
        ParameterSheet& sheet = *d->sheet();
        for (int i = ParameterSheet::kPageCount - 1; i >= 0; --i) sheet.setCurrentIndex(i);
        ParameterPage& control = *sheet.page(0);
        ParameterPage& setpoint = *sheet.page(1);
        ParameterPage& autosafe = *sheet.page(3);
        ParameterPage& display = *sheet.page(5);
        ParameterPage& digitalOut = *sheet.page(6);

        QTest::mouseClick(read, Qt::LeftButton);
        auto* copy = d->findChild<QPushButton*>("copy");
        // Copy is offered once the dialog has taken the read's notification.
        ASSERT_TRUE(waitFor([&] { return copy->isEnabled(); }, 30000));
        QTest::mouseClick(copy, Qt::LeftButton);
        ASSERT_TRUE(d->findChild<QPushButton*>("write")->isEnabled());

        // Edits on five pages: numbers, a radio group, a list and a dependent field.
        QTest::mouseClick(control.button("CONTROLLER_STRUCTURE", 3), Qt::LeftButton);
        QTest::mouseClick(setpoint.button("SETPOINT_ADJUSTMENT", 1), Qt::LeftButton);
        d->updateButtons();
        typeInto(control, "PROPORTIONAL_GAIN", "3.3", read);
        typeInto(control, "PWM_FREQUENCY", "1230", read);
        typeInto(setpoint, "SETPOINT_OFFSET", "-20", read);
        QTest::mouseClick(display.button("LED_RED", 2), Qt::LeftButton);
        typeInto(digitalOut, "LIMIT_SIZE", "33.5", read);
        QComboBox* delay = autosafe.list("DELAY_TIME");
        delay->setFocus(Qt::MouseFocusReason);
        // The list index is what the set stores: entry 4 is shown as 25 in the valve's box and
        // saved as DELAY_TIME 4.
        delay->setCurrentIndex(4);
        read->setFocus(Qt::TabFocusReason);
        auto* count = d->findChild<QLabel*>("differences");
        // Three radio choices or list entries (structure, adjustment, LED) plus the delay, and
        // four typed numbers, make eight.
        EXPECT_EQ(count->text(), "8 values differ from the valve");

        QTest::mouseClick(d->findChild<QPushButton*>("write"), Qt::LeftButton);
        // The write is followed by a read of its own; the valve's boxes then show the new set.
        ASSERT_TRUE(readBack(control, "PROPORTIONAL_GAIN", "3.3"));
        EXPECT_EQ(control.device("PWM_FREQUENCY")->text(), "1230");
        EXPECT_EQ(control.device("CONTROLLER_STRUCTURE")->text(), "PID-Controller");
        EXPECT_EQ(setpoint.device("SETPOINT_OFFSET")->text(), "-20");
        EXPECT_EQ(setpoint.device("SETPOINT_ADJUSTMENT")->text(), "Custom");
        EXPECT_EQ(display.device("LED_RED")->text(), "Range Signal");
        EXPECT_EQ(digitalOut.device("LIMIT_SIZE")->text(), "33.5");
        EXPECT_EQ(autosafe.device("DELAY_TIME")->text(), "25");
        EXPECT_EQ(count->text(), "No value differs from the valve");
        EXPECT_EQ(display.button("LED_RED", 2)->backgroundColor(), kColorGrey);
        done = true;
    });
    ASSERT_TRUE(frame->command(CmdParameters));
    ASSERT_TRUE(done);
    EXPECT_TRUE(ws().projectModified);

    // Saved as a project, the set is the one the valve holds.
    const QString path = scratch.path() + "/job.RGL";
    chooser.nextPath = path;
    ASSERT_TRUE(frame->command(CmdSaveProjectAs));
    EXPECT_FALSE(ws().projectModified);
    std::ifstream file(path.toStdString(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The size is settled first because the decoding below takes its bytes at a fixed offset
    // without looking at the file's length.
    ASSERT_EQ(bytes.size(), files::ProjectFileSize);
    blocks::ParameterSet saved;
    ASSERT_TRUE(blocks::decode(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()) + files::ParameterSetOffset,
                  blocks::ParameterSet::Size),
        saved));
    EXPECT_FLOAT_EQ(saved.PROPORTIONAL_GAIN, 3.3f);
    EXPECT_EQ(saved.DELAY_TIME, 4);
    EXPECT_EQ(saved.LED_RED, 2);

#ifdef PL_CLI
    // The desktop lets go of the port, as when it ends; the command-line tool compares.
    ASSERT_TRUE(workers->stop());
    const std::string out = (scratch.path() + "/compare.txt").toStdString();
    // Exit code 0 is expected from comparing the saved file with the valve; the tool's output is
    // shown only on failure.
    EXPECT_EQ(runCli({"--port", emulator->path(), "compare", path.toStdString()}, out), 0)
        << std::ifstream(out).rdbuf();
#endif
}

}  // namespace
}  // namespace pl::ui::test
