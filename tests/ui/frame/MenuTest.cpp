/*
 * Builds the main frame under different start conditions and compares its whole menu bar,
 * flattened to text, with an exact expected outline. What shapes the menu, the calibration flag
 * and the language library, is put into the workspace before build(); the frame is looked at only
 * afterwards. The remaining tests drive the built frame by key press, by menu action or by command
 * id, and read the effect from the pending device request, the scope view or the manual window.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "FrameFixture.h"
#include "frame/MainFrame.h"
#include "frame/ManualWindow.h"
#include "scope/ScopeView.h"

namespace pl::ui {
namespace {

// The menu bar as text: "title" for a top-level command, "title: item|item|..." for a popup,
// "-" for a separator.
QStringList menuOutline(QMenuBar* bar)
{
    QStringList out;
    for (QAction* top : bar->actions()) {
        if (QMenu* popup = top->menu()) {
            QStringList items;
            for (QAction* item : popup->actions()) {
                // The text is taken raw, so the "&" mnemonics and the key caption after a tab are
                // compared too. A moved mnemonic fails the test just like a missing item.
                items << (item->isSeparator() ? QStringLiteral("-") : item->text());
            }
            // A popup with no items would still give "title: ", which keeps it distinct from a
            // plain top-level command.
            out << top->text() + ": " + items.join('|');
        } else {
            out << top->text();
        }
    }
    return out;
}

class MenuTest : public test::FrameFixture {};

// The part after "\t" is just the key caption shown in the menu. The working shortcuts sit on the
// frame's own actions, which the accelerator tests check.
const QString kProjectPopup =
    "&Project: &New Project...|&Open Project...|&Save Project|Save Project &as...|Open Long-Term Log…|"
    "Project &Info...|"
    "&Print Project...|Export Report as PDF…|Seria&l Port...|&Exit \tAlt+F4";
const QString kDiagnosisPopup = "&Diagnosis: Valve &Info|Valve History…|&Serial Setpoint|T&est Function";
const QString kScopePopup =
    "&Scope: &Setup\tF3|St&art Acquisition\tF4|Sto&p Acquisition\tF5|Show G&rid|Reset &Zoom\tF10|-|"
    "Export Picture…|Export Data…|Step Analysis|Load Reference…";
const QString kHelpPopup = "&?: About &Pneumalink...|&Help...\tF1";

TEST_F(MenuTest, BuiltInMenuWithoutCalibration)
{
    build();
    EXPECT_EQ(menuOutline(frame->menuBar()),
              (QStringList{kProjectPopup, "P&arameters", kDiagnosisPopup, kScopePopup, kHelpPopup}));
    for (int id : {CmdCalibration, CmdCalibrationMatrix, CmdCalibration2}) {
        // Null means the command has no menu item at all, not one that is hidden or greyed out.
        EXPECT_EQ(frame->menuAction(id), nullptr) << id;
    }
}

TEST_F(MenuTest, BuiltInMenuWithCalibrationKeepsItBetweenParametersAndDiagnosis)
{
    ws().flags.calibrationEnabled = true;
    build();
    EXPECT_EQ(menuOutline(frame->menuBar()), (QStringList{kProjectPopup, "P&arameters", "Ca&libration",
                                                          kDiagnosisPopup, kScopePopup, kHelpPopup}));
}

TEST_F(MenuTest, LanguageLibraryMenuReplacesTheBuiltInOne)
{
    // Asserted, because after a failed load the rest would be measured against the wrong menu.
    ASSERT_TRUE(ws().texts.loadLibrary(PL_LANG_DLL)) << PL_LANG_DLL;
    build();
    // The shipped library's menu has a Calibration popup and Status Info; without -CAL the
    // three calibration commands go, and with them the popup that would be left empty.
    const QStringList outline = menuOutline(frame->menuBar());
    // Five entries, as in the built-in menu without calibration; with calibration the same library
    // gives six. The assertion also guards the indexing below.
    ASSERT_EQ(outline.size(), 5);
    EXPECT_EQ(outline[1], "P&arameters");
    EXPECT_EQ(outline[2],
              "&Diagnosis: Valve &Info|Valve History…|&Serial Setpoint|T&est Function|S&tatus Info");
    EXPECT_NE(frame->menuAction(CmdStatusInfo), nullptr);
    for (int id : {CmdCalibration, CmdCalibrationMatrix, CmdCalibration2}) {
        EXPECT_EQ(frame->menuAction(id), nullptr) << id;
    }
}

TEST_F(MenuTest, LanguageLibraryMenuWithCalibration)
{
    ASSERT_TRUE(ws().texts.loadLibrary(PL_LANG_DLL));
    ws().flags.calibrationEnabled = true;
    build();
    const QStringList outline = menuOutline(frame->menuBar());
    ASSERT_EQ(outline.size(), 6);
    EXPECT_EQ(outline[1], "P&arameters");
    // The library groups the three calibration commands in a popup, where the built-in menu has a
    // single top-level "Ca&libration" command.
    EXPECT_EQ(outline[2], "Ca&libration: Ca&libration|Calibration &Matrix|Calibration &2");
}

TEST_F(MenuTest, AcceleratorsAreExactlyTheNineKeys)
{
    build();
    std::map<QString, int> bound;  // key -> command
    // Keys come from the actions attached to the frame itself. Every value is 0 on both sides, so
    // the comparison is about which keys are bound.
    for (QAction* action : frame->actions()) {
        for (const QKeySequence& key : action->shortcuts()) {
            bound[key.toString()] = 0;
        }
    }
    // Some keys need two entries: Qt can report Shift+Tab as Backtab, and Return and the keypad's
    // Enter are different keys.
    const std::map<QString, int> expected = {
        {"F1", 0},  {"F3", 0},      {"F4", 0},        {"F5", 0},     {"F10", 0},   {"Ctrl+Shift+Q", 0},
        {"Tab", 0}, {"Backtab", 0}, {"Shift+Tab", 0}, {"Return", 0}, {"Enter", 0},
    };
    EXPECT_EQ(bound, expected);
    // Menu items carry no shortcuts of their own: the keys work whatever menu is installed.
    for (QAction* top : frame->menuBar()->actions()) {
        if (QMenu* popup = top->menu()) {
            for (QAction* item : popup->actions()) {
                EXPECT_TRUE(item->shortcuts().isEmpty()) << item->text().toStdString();
            }
        }
    }
}

TEST_F(MenuTest, AcceleratorKeysRunTheirCommands)
{
    build();
    // Qt delivers window shortcuts to the active window, so the frame must be shown and active
    // before a key is sent.
    frame->show();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));

    QTest::keyClick(frame.get(), Qt::Key_F5);
    EXPECT_EQ(request(), engine::ReqHardStop);

    // Drops the stop request that F5 left; while it is pending, F4 would be ignored.
    dev().control.cancel();
    ws().scopeSetup.AcquisitionMode = blocks::ScopeSetup::StepMode;
    QTest::keyClick(frame.get(), Qt::Key_F4);
    EXPECT_EQ(request(), engine::ReqStep);

    // F4 again while the request is pending does nothing.
    QTest::keyClick(frame.get(), Qt::Key_F4);
    EXPECT_EQ(request(), engine::ReqStep);

    // No help file of the site in the scratch directory: F1 opens the program's manual.
    ui.messages.clear();
    frame->manualFolder = QStringLiteral(PL_MANUAL_DIR);
    QTest::keyClick(frame.get(), Qt::Key_F1);
    EXPECT_TRUE(ui.messages.shown.empty());
    auto* manual = frame->findChild<ManualWindow*>("manualWindow");
    ASSERT_NE(manual, nullptr);
    EXPECT_EQ(manual->currentTopic(), "window.html#main-window");
    // The manual may have taken the activation, so the frame has to get it back before Tab can
    // reach it.
    manual->close();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));

    // Compared with the starting index rather than a fixed number: Tab must leave it and Shift+Tab
    // must return to it.
    const int focus = frame->scopeView()->focusIndex();
    QTest::keyClick(frame.get(), Qt::Key_Tab);
    EXPECT_NE(frame->scopeView()->focusIndex(), focus);
    QTest::keyClick(frame.get(), Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(frame->scopeView()->focusIndex(), focus);
}

TEST_F(MenuTest, StartAndResetZoomAreEnabledOnlyWhileNoRequestIsPending)
{
    build();
    // A command's action has its popup as parent. An action that opens a menu itself gives null
    // here and stops at the assertion.
    QMenu* scope = frame->menuAction(CmdStartAcquisition)->menu() == nullptr
                       ? qobject_cast<QMenu*>(frame->menuAction(CmdStartAcquisition)->parent())
                       : nullptr;
    ASSERT_NE(scope, nullptr);
    (dev().control.cancel(), dev().control.request(engine::ReqReadParameters));
    // The enabled states are refreshed when the popup is about to show. Emitting the signal by
    // hand does that without opening a menu.
    emit scope->aboutToShow();
    EXPECT_FALSE(frame->menuAction(CmdStartAcquisition)->isEnabled());
    EXPECT_FALSE(frame->menuAction(CmdResetZoom)->isEnabled());
    EXPECT_TRUE(frame->menuAction(CmdStopAcquisition)->isEnabled());
    // The command refuses as well, not just the greyed item, and the pending request stays as it
    // was.
    EXPECT_FALSE(frame->command(CmdStartAcquisition));
    EXPECT_EQ(request(), engine::ReqReadParameters);

    dev().control.cancel();
    emit scope->aboutToShow();
    EXPECT_TRUE(frame->menuAction(CmdStartAcquisition)->isEnabled());
    EXPECT_TRUE(frame->menuAction(CmdResetZoom)->isEnabled());
}

TEST_F(MenuTest, ShowGridTogglesTheViewAndTheCheckMark)
{
    build();
    QAction* grid = frame->menuAction(CmdShowGrid);
    ASSERT_NE(grid, nullptr);
    EXPECT_FALSE(grid->isChecked());
    grid->trigger();
    EXPECT_TRUE(frame->scopeView()->showGrid());
    EXPECT_TRUE(grid->isChecked());
    grid->trigger();
    EXPECT_FALSE(frame->scopeView()->showGrid());
    EXPECT_FALSE(grid->isChecked());
}

}  // namespace
}  // namespace pl::ui
