/*
 * Drives the main frame by hand: tests set up the workspace, issue commands or feed engine
 * notifications to the router, and then read the recorded message boxes, the pending request bits
 * and the state of the scope view. Every test but the one for the static screen class calls
 * build() first, because the frame and its router exist only from then on. Building already shows
 * the caution box, so tests that count messages clear the list or allow for it. No worker takes
 * the requests, so a bit that a command sets stays there to be checked.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QTest>

#include "FrameFixture.h"
#include "blocks/ParameterSet.h"
#include "frame/MainFrame.h"
#include "frame/NotificationRouter.h"
#include "frame/ProjectCommands.h"
#include "scope/ScopeView.h"
#include "shell/DialogBase.h"

namespace pl::ui {
namespace {

// A dialog standing in an occupied slot; records what reaches it.
class ProbeDialog : public DialogBase {
public:
    ProbeDialog(UiContext& context, std::vector<std::pair<int, int>>& log, int tag)
        : DialogBase(100 + tag, context, nullptr), log_(log), tag_(tag)
    {
    }

protected:
    void engineNotification(const engine::EngineEvent& event) override
    {
        // One log is shared by all probes, so it also keeps the order in which they were reached.
        // The sample count of the event is not logged.
        log_.emplace_back(tag_, event.code);
    }

private:
    // Held by reference: the log must outlive the dialog.
    std::vector<std::pair<int, int>>& log_;
    int tag_;
};

class MainFrameTest : public test::FrameFixture {
protected:
    void openAllSlots()
    {
        // The slot number doubles as the probe's tag, so the first half of a log entry reads as
        // the slot that was reached.
        for (int i = 0; i < kDialogSlotCount; ++i) {
            probes.push_back(std::make_unique<ProbeDialog>(ui.context, received, i));
            frame->router().setSlot(static_cast<DialogSlotId>(i), probes.back().get());
        }
    }
    std::vector<std::pair<int, int>> deliver(int code, std::size_t samples = 0)
    {
        // Both records are emptied first, so the returned log and ui.messages hold what this one
        // code caused. Posted events are sent before the log is read, so an entry that arrives
        // through the event queue is not missed.
        received.clear();
        ui.messages.clear();
        frame->router().route({code, samples});
        QCoreApplication::sendPostedEvents();
        return received;
    }

    // Owns the dialogs; the router is handed plain pointers to them.
    std::vector<std::unique_ptr<ProbeDialog>> probes;
    std::vector<std::pair<int, int>> received;  // (slot, code)
};

TEST_F(MainFrameTest, ConstructionResetsTheProjectAndShowsTheWholeCaution)
{
    // Both flags start as the opposite of what is expected, so finding them false proves that
    // building the frame reset them.
    ws().projectModified = true;
    ws().writeEnable = true;
    build();
    EXPECT_FALSE(ws().projectModified);
    EXPECT_FALSE(ws().writeEnable);
    EXPECT_EQ(ws().projectInfo.text(blocks::ProjectInfo::Text::ProjectName), "UNKNOWN");
    ASSERT_EQ(ui.messages.shown.size(), 1u);
    const Message& caution = ui.messages.shown.front();
    EXPECT_EQ(caution.caption, "Pneumalink Software");
    EXPECT_EQ(caution.icon, MessageIcon::Error);
    EXPECT_TRUE(caution.text.startsWith(" !!! Caution !!! \n Only authorized personnel"));
    EXPECT_TRUE(caution.text.endsWith("damage to property."));
    // Without an engine host no worker runs.
    for (const auto& state : dev().link.ThreadState) {
        EXPECT_NE(state.load(), link::ThreadRunning);
    }
}

TEST_F(MainFrameTest, WindowCreationWritesBothSettingsFilesAndTakesTheProfileDefaults)
{
    build();
    EXPECT_TRUE(QFile::exists(scratch.path() + "/RGL_com.ini"));
    EXPECT_TRUE(QFile::exists(scratch.path() + "/RGL_para.ini"));
    EXPECT_EQ(frame->startupDirectory, QDir::currentPath());
    EXPECT_EQ(std::memcmp(&ws().parameterSet, &ws().profileDefaults, sizeof(blocks::ParameterSet)), 0);
    EXPECT_EQ(dev().link.ComPortIndex.load(), 0);
}

TEST_F(MainFrameTest, SettingsFilesThatCannotBeUsedAreToldOnceAndLeftAsTheyAre)
{
    const QString com = scratch.path() + "/RGL_com.ini";
    const QString para = scratch.path() + "/RGL_para.ini";
    // Both names must be taken before build(), because the settings files are read and written
    // while the window is created. A directory and a FIFO exist without being regular files, and
    // opening a FIFO could block the program.
    ASSERT_TRUE(QDir(scratch.path()).mkdir("RGL_com.ini"));
    ASSERT_EQ(::mkfifo(para.toLocal8Bit().constData(), 0600), 0);
    build();

    const QString intro =
        "A settings file cannot be used. The program works with default settings and leaves the file as it "
        "is:\n";
    ASSERT_EQ(ui.messages.shown.size(), 3u);  // the caution, then one message per file
    EXPECT_EQ(ui.messages.shown[1].text, intro + com + "\nIt is not a regular file.");
    EXPECT_EQ(ui.messages.shown[2].text, intro + para + "\nIt is not a regular file.");
    EXPECT_EQ(ui.messages.shown[1].caption, "Pneumalink Software");
    EXPECT_EQ(ui.messages.shown[1].icon, MessageIcon::Warning);
    EXPECT_EQ(dev().link.ComPortIndex.load(), 0);
    EXPECT_TRUE(blocks::sameBits(ws().parameterSet, blocks::builtInDefaults()));

    // A project save writes the link settings too: not into the directory, and without a word.
    ws().projectInfo.setText(blocks::ProjectInfo::Text::FilePath, (scratch.path() + "/p.RGL").toStdString());
    EXPECT_EQ(frame->projectCommands()->saveProject(), ProjectCommands::Saved);
    EXPECT_EQ(ui.messages.shown.size(), 3u);
    EXPECT_TRUE(QFileInfo(com).isDir());
    // lstat() looks at the entry without opening it. That it is still a FIFO shows that the save
    // did not put a regular file in its place.
    struct stat st {};
    ASSERT_EQ(::lstat(para.toLocal8Bit().constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(MainFrameTest, TitleIsBuiltFromItsPieces)
{
    build();
    struct Case {
        bool testMode;
        bool modified;
        const char* path;
        const char* title;
    };
    // Test mode adds its word before the dash, and a modified project adds a star after the blank
    // that follows the path. The last case has both with an empty path, which leaves the two
    // blanks standing side by side before the star.
    const Case cases[] = {
        {false, false, "UNKNOWN.RGL", "Pneumalink Software -  [ UNKNOWN.RGL ]"},
        {true, false, "UNKNOWN.RGL", "Pneumalink Software TESTMODE  -  [ UNKNOWN.RGL ]"},
        {false, true, "/data/valve7.RGL", "Pneumalink Software -  [ /data/valve7.RGL *]"},
        {true, true, "", "Pneumalink Software TESTMODE  -  [  *]"},
    };
    for (const Case& c : cases) {
        ws().flags.testMode.store(c.testMode ? 1 : 0);
        ws().projectModified = c.modified;
        // Zeroed so that the tail of a longer path from the case before cannot remain behind a
        // shorter one.
        std::fill(std::begin(ws().projectInfo.FilePath), std::end(ws().projectInfo.FilePath), 0);
        ASSERT_TRUE(ws().projectInfo.setText(blocks::ProjectInfo::Text::FilePath, c.path));
        frame->updateTitle();
        EXPECT_EQ(frame->windowTitle(), QString(c.title));
    }
}

TEST_F(MainFrameTest, CommunicationErrorsGoToEveryOpenDialogThenToTheUser)
{
    build();
    openAllSlots();
    // A port that is there, so the failure is the valve's, not a vanished device's.
    const QString port = scratch.path() + "/ttyV";
    QFile device(port);
    ASSERT_TRUE(device.open(QIODevice::WriteOnly));
    // All eight slots get the same path, so the expected text does not depend on which slot is
    // selected.
    for (int slot = 0; slot < 8; ++slot) dev().port.setDevicePath(slot, port.toStdString());
    dev().engine.CurrentCommand.store(108);  // STR
    // What happened and where, then what to do about it.
    struct Case {
        int code;
        QString said;
        unsigned advice;  // 0: none
    };
    // Codes 3, 4 and 6 name the telegram of CurrentCommand and the port, 7 and 8 name the port
    // alone, and 1 names neither and carries no advice.
    const Case cases[] = {
        {1, "Communication Error", 0},
        {3, "Communication error: STR could not be sent on " + port + ".", 496},
        {4, "Communication error: no answer to STR on " + port + ".", 497},
        {6, "Communication error: bad answer to STR on " + port + ".", 498},
        {7, "No valve answers on " + port + " at 19200 or 57600 baud.", 499},
        {8, "Hard stop: no valve reached on " + port + ".", 499},
    };
    for (const Case& c : cases) {
        const auto got = deliver(c.code);
        ASSERT_EQ(got.size(), 8u) << c.code;
        // The log must hold each slot once and in rising order, with the code unchanged.
        for (int slot = 0; slot < 8; ++slot) {
            EXPECT_EQ(got[static_cast<std::size_t>(slot)], std::make_pair(slot, c.code));
        }
        ASSERT_EQ(ui.messages.shown.size(), 1u) << c.code;
        EXPECT_EQ(ui.messages.shown[0].caption, "Communication Error");
        EXPECT_EQ(ui.messages.shown[0].icon, MessageIcon::Warning);
        const QString expected = c.advice == 0 ? c.said : c.said + "\n\n" + ui.context.text(c.advice);
        EXPECT_EQ(ui.messages.shown[0].text, expected) << c.code;
    }

    // The device itself has gone: that is what the user hears, whatever telegram failed.
    device.remove();
    // The advice is now 496, the same as for a telegram that could not be sent, since the port is
    // what needs looking at.
    deliver(engine::NotifyNoAnswer);
    ASSERT_EQ(ui.messages.shown.size(), 1u);
    EXPECT_EQ(ui.messages.shown[0].text, "The device " + port +
                                             " disappeared (unplugged, or its line hung up) at STR.\n\n" +
                                             ui.context.text(496));
}

TEST_F(MainFrameTest, AValveThatRefusesThisProgramIsNamedWithWhatItSaid)
{
    build();
    const QString port = scratch.path() + "/ttyV";
    QFile device(port);
    ASSERT_TRUE(device.open(QIODevice::WriteOnly));
    for (int slot = 0; slot < 8; ++slot) dev().port.setDevicePath(slot, port.toStdString());
    ws().deviceInfo.FirmwareVersion = 3;
    // The refusal comes in first and the baud-rate error after it; the router has to remember the
    // reason in between to word the second message with it. The reason is good for one error only,
    // as the repeated notification below shows. The 3 in the text is the version stored in
    // deviceInfo.
    frame->router().engineMessage(engine::EngineMessage::FirmwareTooOld, {});
    ui.messages.clear();
    deliver(engine::NotifyBaudRateError);
    ASSERT_EQ(ui.messages.shown.size(), 1u);
    EXPECT_EQ(ui.messages.shown[0].text,
              "Valve on " + port + " refused: Controller Firmware must be greater 4 (reports 3).");
    // The next failure is no refusal.
    deliver(engine::NotifyBaudRateError);
    EXPECT_TRUE(ui.messages.shown[0].text.startsWith("No valve answers on " + port));
}

TEST_F(MainFrameTest, AWriteCutOffPartWayIsNamedInTheCommunicationError)
{
    build();
    struct Case {
        // The request bit of the write that was cut off, or 0 when there was none.
        std::uint32_t interrupted;
        const char* added;
    } cases[] = {
        {0, ""},
        {engine::ReqWriteParameters,
         "\nThe valve may hold a partly written parameter set: write again or read it back."},
        {engine::ReqWriteMatrix,
         "\nThe valve may hold a partly written calibration: write again or read it back."},
    };
    for (const Case& c : cases) {
        dev().engine.InterruptedWrite.store(c.interrupted);
        deliver(engine::NotifyNoAnswer);
        ASSERT_EQ(ui.messages.shown.size(), 1u);
        // The added line must stand directly between the sentence that ends in a full stop and the
        // blank line before the advice. For 0 this becomes \".\\n\\n\", so nothing may come
        // between the two.
        EXPECT_TRUE(ui.messages.shown[0].text.contains(QString(".") + c.added + "\n\n"))
            << ui.messages.shown[0].text.toStdString();
    }
}

TEST_F(MainFrameTest, StartAcquisitionRefusesASetUpOutOfRange)
{
    build();
    ui.messages.clear();
    ws().scopeSetup.AcquisitionMode = blocks::ScopeSetup::StepMode;
    ws().scopeSetup.AcquisitionTime = 0;
    blocks::Sample s;
    s.analog[0] = 42.0f;
    // A start that goes through clears the sample store, so a value left at index 17 shows that
    // the range check came before the clearing.
    ws().sampleStore.store(17, s);
    frame->command(CmdStartAcquisition);
    EXPECT_EQ(request(), 0u);
    EXPECT_EQ(ws().sampleStore.analog(0, 17), 42.0f);  // the last recording stays
    ASSERT_EQ(ui.messages.shown.size(), 1u);
    EXPECT_EQ(ui.messages.shown[0].text,
              "Nothing was sent to the valve: a value is outside its range.\nAcquisitionTime holds 0, "
              "outside 4 .. 20");
}

TEST_F(MainFrameTest, EachCodeReachesOnlyItsDialogs)
{
    build();
    openAllSlots();
    using S = DialogSlotId;
    const auto slot = [](S s) { return static_cast<int>(s); };
    struct Case {
        int code;
        std::vector<int> targets;
    };
    // The calibration codes go to three dialogs, the others to one. 48 and 49 are known codes
    // without a dialog: they must reach no probe, yet not be reported as unknown either. The
    // targets are compared as a list, so their order counts as well.
    const std::vector<Case> cases = {
        {32, {slot(S::Calibration), slot(S::Calibration2), slot(S::CalibrationMatrix)}},
        {34, {slot(S::Calibration), slot(S::Calibration2), slot(S::CalibrationMatrix)}},
        {38, {slot(S::Calibration), slot(S::Calibration2), slot(S::CalibrationMatrix)}},
        {64, {slot(S::Parameters)}},
        {65, {slot(S::Parameters)}},
        {66, {slot(S::Parameters)}},
        {80, {slot(S::ValveInfo)}},
        {96, {slot(S::SerialSetpoint)}},
        {112, {slot(S::StatusInfo)}},
        {128, {slot(S::TestFunction)}},
        {129, {slot(S::TestFunction)}},
        {48, {}},
        {49, {}},
    };
    for (const Case& c : cases) {
        const auto got = deliver(c.code);
        std::vector<int> targets;
        for (const auto& [s, code] : got) {
            EXPECT_EQ(code, c.code);
            targets.push_back(s);
        }
        EXPECT_EQ(targets, c.targets) << c.code;
        EXPECT_TRUE(ui.messages.shown.empty()) << c.code;
    }
}

TEST_F(MainFrameTest, UnknownCodesAreReported)
{
    build();
    openAllSlots();
    // Most of these lie right beside a known code: 9 follows 8, 31 comes before 32, 39 follows 38,
    // and 50, 67, 81 and 130 follow 49, 66, 80 and 129. A range check that is off by one shows up
    // here.
    for (int code : {0, 9, 31, 39, 50, 67, 81, 130, 32769}) {
        EXPECT_TRUE(deliver(code).empty()) << code;
        ASSERT_EQ(ui.messages.shown.size(), 1u) << code;
        EXPECT_EQ(ui.messages.shown[0].caption, "KEM");
        EXPECT_EQ(ui.messages.shown[0].text, "ERROR OnMsgReceive ");
    }
}

TEST_F(MainFrameTest, ClosedDialogsReceiveNothing)
{
    build();
    // With dialogs open, each of these codes would reach at least one of them. Here all slots are
    // empty, and the router has to pass over them.
    for (int code : {4, 34, 64, 80, 96, 112, 128}) {
        EXPECT_TRUE(deliver(code).empty()) << code;
    }
}

TEST_F(MainFrameTest, ParametersWrittenCopiesTheCurrentSetAsTheValvesSet)
{
    build();
    ws().parameterSet.PARAMETER_SETTING = 1;
    ws().parameterSet.SETPOINT_ADJUSTMENT = 1;
    // The valve's set is put back to a fresh one before each delivery, so that what is compared
    // afterwards comes from that notification and not from earlier contents.
    ws().deviceParameterSet = blocks::ParameterSet{};
    deliver(65);
    EXPECT_EQ(std::memcmp(&ws().deviceParameterSet, &ws().parameterSet, sizeof(blocks::ParameterSet)), 0);

    // With the dialog open too: the valve holds what was written until the dialog's read-back
    // says otherwise.
    openAllSlots();
    ws().deviceParameterSet = blocks::ParameterSet{};
    deliver(65);
    EXPECT_EQ(ws().deviceParameterSet.PARAMETER_SETTING, 1);
}

TEST_F(MainFrameTest, SampleNotificationMovesTheProgressAndReleasesTheEngine)
{
    build();
    ScopeView* view = frame->scopeView();
    ws().scopeSetup.AcquisitionMode = blocks::ScopeSetup::StepMode;
    ws().scopeSetup.AcquisitionTime = 8;
    view->recomputeTimeScale();
    // 1 means that a display update is under way. The engine sends no further one until the frame
    // has taken it, so handling code 48 has to put this back to 0 or the recording would stall.
    dev().engine.DisplayPending.store(1);
    deliver(48, 1000);  // 1000 samples x 4 ms of 8 s: half the bar
    EXPECT_EQ(view->state().progressX, 350);
    EXPECT_EQ(view->state().lastProgressX, 350);
    EXPECT_EQ(dev().engine.DisplayPending.load(), 0);
    // 100000 samples x 4 ms are 400 s, far more than the 8 s set up, so the bar must stop at its
    // full 700.
    deliver(48, 100000);
    EXPECT_EQ(view->state().progressX, 700);
}

TEST_F(MainFrameTest, StartAcquisitionSetsTheBitOfTheMode)
{
    build();
    struct Case {
        std::int32_t mode;
        std::uint32_t bit;
    };
    // Mode 7 is none of the three: it requests nothing, but the command still returns true and
    // still clears the recording and the zoom.
    const Case cases[] = {
        {blocks::ScopeSetup::StepMode, engine::ReqStep},
        {blocks::ScopeSetup::RampMode, engine::ReqRamp},
        {blocks::ScopeSetup::TriggerMode, engine::ReqRollTrigger},
        {7, 0},
    };
    ScopeView* view = frame->scopeView();
    for (const Case& c : cases) {
        // Drops the bit left by the case before, as no worker has taken it.
        dev().control.cancel();
        ws().scopeSetup.AcquisitionMode = c.mode;
        blocks::Sample s;
        s.analog[0] = 42.0f;
        ws().sampleStore.store(17, s);
        // Without a zoomed window the check below for a start at 0 would pass even if the command
        // reset nothing.
        view->zoomTo({500, 300, 600, 400});  // zoomed in
        ASSERT_GT(view->state().windowStart, 0.0f);
        EXPECT_TRUE(frame->command(CmdStartAcquisition));
        EXPECT_EQ(request(), c.bit) << c.mode;
        EXPECT_EQ(ws().sampleStore.analog(0, 17), 0.0f) << c.mode;
        EXPECT_EQ(view->state().windowStart, 0.0f);
        // The trigger mode begins with a full bar and the readout at 0, the other modes with an
        // empty bar.
        if (c.mode == blocks::ScopeSetup::TriggerMode) {
            EXPECT_EQ(view->state().readoutTime, 0.0f);
            EXPECT_EQ(view->state().progressX, 700);
        } else {
            EXPECT_EQ(view->state().progressX, 0) << c.mode;
        }
    }
}

TEST_F(MainFrameTest, StopAcquisitionRewritesOnlyTheAcquisitionBits)
{
    build();
    struct Case {
        std::uint32_t before;
        std::uint32_t after;
    };
    // Pending start bits are replaced by ReqStopAcquisition, and unrelated bits such as
    // ReqReadStatus stay. When no start bit is pending, ReqHardStop is added to whatever is there,
    // so 0 becomes ReqHardStop alone.
    const Case cases[] = {
        {engine::ReqStep, engine::ReqStopAcquisition},
        {engine::ReqRamp | engine::ReqRollTrigger, engine::ReqStopAcquisition},
        {engine::ReqStep | engine::ReqReadStatus, engine::ReqStopAcquisition | engine::ReqReadStatus},
        {0, engine::ReqHardStop},
        {engine::ReqReadParameters, engine::ReqReadParameters | engine::ReqHardStop},
    };
    for (const Case& c : cases) {
        (dev().control.cancel(), dev().control.request(c.before));
        EXPECT_TRUE(frame->command(CmdStopAcquisition));
        EXPECT_EQ(request(), c.after) << std::hex << c.before;
    }
}

TEST_F(MainFrameTest, ExitIsRefusedWhileAnAcquisitionRunsAndAllowedAfterStop)
{
    build();
    frame->show();
    ws().scopeSetup.AcquisitionMode = blocks::ScopeSetup::StepMode;
    // The start bit stays pending without a worker, and that is enough to count as a running
    // acquisition.
    ASSERT_TRUE(frame->command(CmdStartAcquisition));
    ui.messages.clear();
    frame->command(CmdExit);
    QCoreApplication::processEvents();
    ASSERT_EQ(ui.messages.texts(), QStringList{"Communication active. Exit not possible!\n"
                                               "Press F5 (Stop Acquisition) to stop it, then exit."});
    EXPECT_EQ(ui.messages.shown[0].caption, "Pneumalink Software");
    EXPECT_TRUE(frame->isVisible());

    // The window's close button goes the same way.
    ui.messages.clear();
    frame->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(ui.messages.shown.size(), 1u);
    EXPECT_TRUE(frame->isVisible());

    ASSERT_TRUE(frame->command(CmdStopAcquisition));
    // A request is still pending here, but a stop must not hold up the exit the way a start does.
    EXPECT_EQ(request(), engine::ReqStopAcquisition);
    ui.messages.clear();
    frame->command(CmdExit);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ui.messages.shown.empty());
    EXPECT_FALSE(frame->isVisible());
    EXPECT_TRUE(frame->closing);
    EXPECT_EQ(frame->scopeView()->focusIndex(), ScopeView::kFocusReleased);
}

TEST_F(MainFrameTest, ExitAsksToSaveAModifiedProject)
{
    struct Case {
        MessageAnswer answer;
        bool closes;
        bool saved;
    };
    const Case cases[] = {
        {MessageAnswer::Cancel, false, false},
        {MessageAnswer::No, true, false},
        {MessageAnswer::Yes, true, true},
    };
    for (const Case& c : cases) {
        // Each case needs a new frame, because the one before may have closed. This also runs
        // before the first build() and once more when the test ends, so TearDown() has to cope
        // with having nothing to take down.
        TearDown();
        ui.messages.clear();
        build();
        frame->show();
        const QString path = scratch.path() + "/job.RGL";
        QFile::remove(path);
        ws().projectInfo.setText(blocks::ProjectInfo::Text::FilePath, path.toStdString());
        ws().projectModified = true;
        // Removes the caution shown by build(), so that the question is the first message.
        ui.messages.clear();
        // Queued before the command, since the question is answered from this list while Exit is
        // being handled.
        ui.messages.answers.push_back(c.answer);
        frame->command(CmdExit);
        QCoreApplication::processEvents();
        ASSERT_GE(ui.messages.shown.size(), 1u);
        const Message& q = ui.messages.shown[0];
        EXPECT_EQ(q.text, "Do you want to save the modified project ? ");
        EXPECT_EQ(q.caption, "Pneumalink Software");
        EXPECT_EQ(q.buttons, MessageButtons::YesNoCancel);
        EXPECT_EQ(q.defaultAnswer, MessageAnswer::No);
        EXPECT_EQ(q.icon, MessageIcon::Warning);
        EXPECT_EQ(frame->isVisible(), !c.closes) << static_cast<int>(c.answer);
        EXPECT_EQ(QFile::exists(path), c.saved) << static_cast<int>(c.answer);
    }
}

TEST_F(MainFrameTest, ExitStaysOpenWhenTheSaveFails)
{
    build();
    frame->show();
    // The directory does not exist, so the save fails after the user has answered Yes. Closing
    // anyway would lose the changes.
    ws().projectInfo.setText(blocks::ProjectInfo::Text::FilePath, "/nonexistent-dir/job.RGL");
    ws().projectModified = true;
    ui.messages.clear();
    ui.messages.answers.push_back(MessageAnswer::Yes);
    frame->command(CmdExit);
    QCoreApplication::processEvents();
    EXPECT_TRUE(frame->isVisible());
    EXPECT_GE(ui.messages.shown.size(), 2u);  // the question, then the failure
}

TEST_F(MainFrameTest, ActivationHandsTheFocusToTheScopeView)
{
    build();
    frame->show();
    frame->activateWindow();
    // Activation comes from the window system through the event loop; until it has arrived,
    // focusWidget() may still be null.
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    // The view passes it on to its control of FocusIndex, the readout time field at first.
    EXPECT_EQ(QApplication::focusWidget(), frame->scopeView()->readoutField());
}

TEST_F(MainFrameTest, ScreenClassThreshold)
{
    // The limit belongs to the lower class: 1000 still gives 800, 1001 gives 1024. Narrower
    // screens get 800 too, as there is no smaller class.
    EXPECT_EQ(MainFrame::screenClassFor(1000), 800);
    EXPECT_EQ(MainFrame::screenClassFor(1001), 1024);
    EXPECT_EQ(MainFrame::screenClassFor(640), 800);
}

TEST_F(MainFrameTest, DialogSlotIsClearedWhenTheDialogCloses)
{
    build();
    std::vector<std::pair<int, int>> log;
    ProbeDialog dialog(ui.context, log, 1);
    // runInSlot() returns only when the dialog has closed, so the checks are queued beforehand and
    // run from the dialog's event loop. Without accept() the test would never get past that call.
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(frame->router().dialog(DialogSlotId::Parameters), &dialog);
        frame->router().route({64});
        dialog.accept();
    });
    frame->router().runInSlot(DialogSlotId::Parameters, dialog);
    // The 1 is the tag given to the probe, not the number of the slot.
    EXPECT_EQ(log, (std::vector<std::pair<int, int>>{{1, 64}}));
    // The dialog lives on the stack of this test, so a pointer left in the slot would soon point
    // at a destroyed object.
    EXPECT_EQ(frame->router().dialog(DialogSlotId::Parameters), nullptr);
}

}  // namespace
}  // namespace pl::ui
