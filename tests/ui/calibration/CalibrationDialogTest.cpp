/*
 * Drives the calibration dialog in its three kinds without a valve: the tests fill the workspace's
 * calibration block with targets, echoes and valid flags, then work the widgets by object name.
 * The dialog edits a working copy, which goes back into the block on Close, Read or Write, while
 * Copy changes the block at once; many checks therefore compare both sides. No engine serves the
 * requests here, so they stay in the device's control until a test cancels them, and engine
 * notifications are imitated through a router. The block has to be prepared before a dialog is
 * opened, since the dialog takes its values and selection from it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <memory>

#include "FrameFixture.h"
#include "UiTestContext.h"
#include "Workspace.h"
#include "calibration/CalibrationDialog.h"
#include "engine/EngineListener.h"
#include "engine/EngineState.h"
#include "files/ProjectFileHooks.h"
#include "frame/NotificationRouter.h"
#include "session/ProjectSession.h"

namespace pl::ui {
namespace {

using Kind = CalibrationDialog::Kind;

// Looks a widget up by type and object name. A missing one is reported by name at this point,
// before the caller uses the null pointer.
template <class T>
T* child(QWidget* parent, const QString& name)
{
    T* w = parent->findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name.toStdString();
    return w;
}

QLineEdit* edit(QWidget* d, const QString& name)
{
    return child<QLineEdit>(d, name);
}
QRadioButton* radio(QWidget* d, const QString& name)
{
    return child<QRadioButton>(d, name);
}
QPushButton* button(QWidget* d, const QString& name)
{
    return child<QPushButton>(d, name);
}
// Element i, 0 to 9, of the row on show. The boxes stay the same while the matrix and range radios
// change the row behind them.
QLineEdit* target(QWidget* d, int i)
{
    return edit(d, QStringLiteral("target%1").arg(i));
}
QLineEdit* echo(QWidget* d, int i)
{
    return edit(d, QStringLiteral("echo%1").arg(i));
}

// Types into a field as a user does and leaves it.
void type(QLineEdit* e, const QString& text)
{
    e->selectAll();
    // Typing an empty string sends no key at all, so Backspace is what removes the selected text.
    if (text.isEmpty()) {
        QTest::keyClick(e, Qt::Key_Backspace);
    } else {
        QTest::keyClicks(e, text);
    }
    // Neither Enter nor a change of focus happens here, so the signal that ends an edit is emitted
    // by hand.
    emit e->editingFinished();
}

class CalibrationDialogTest : public ::testing::Test {
protected:
    // Stays the first member: the references below are bound to its contents, and members are
    // initialised in the order of declaration.
    test::UiTestContext ctx;
    Workspace& ws = *ctx.workspace;
    engine::Device& dev = *ctx.device;
    blocks::CalibrationData& block = ws.calibrationData;

    std::unique_ptr<CalibrationDialog> open(Kind kind)
    {
        // Shown without a modal loop, so the test goes on at once and can work the dialog
        // directly. The caller owns it.
        auto d = std::make_unique<CalibrationDialog>(kind, ctx.context);
        d->show();
        return d;
    }
    // Targets r*2 + i in every row; echoes equal to them in every valid row.
    void fillRows(std::initializer_list<std::size_t> validRows)
    {
        for (std::size_t r = 0; r < blocks::CalibrationData::Rows; ++r) {
            for (std::size_t i = 0; i < blocks::CalibrationData::RowValues; ++i) {
                // Gives neighbouring rows and elements predictable numbers: row 75, element 4
                // holds 75 * 2 + 4 = 154. Echoes are filled in for rows without a valid flag as
                // well, so the flag alone decides whether they count.
                block.MatrixTarget[r][i] = static_cast<std::int32_t>(r * 2 + i);
                block.MatrixEcho[r][i] = static_cast<std::int32_t>(r * 2 + i);
            }
        }
        // Flags are only set here, never cleared; a test that fills the rows again has to reset
        // the block first.
        for (std::size_t r : validRows) block.setEchoRowValid(r, true);
    }
    void notify(CalibrationDialog& d, int code)
    {
        NotificationRouter router(ctx.context, nullptr);
        router.setSlot(DialogSlotId::Calibration, &d);
        router.route({code});
        // Delivers what the router posted to the dialog, so its reaction is complete when this
        // helper returns.
        QCoreApplication::sendPostedEvents(&d);
    }
};

TEST_F(CalibrationDialogTest, SensorSpanRangeEditsItsRowAndSetpointLeavesTheRangesOff)
{
    // Rows are numbered matrix * 10 + range: matrix 7 (sensor span) with range 5 is row 75, the
    // only one given a valid echo.
    fillRows({75});
    auto d = open(Kind::Calibration);

    radio(d.get(), "matrixSensorSpan")->click();
    radio(d.get(), "range5")->click();
    EXPECT_EQ(d->workingCopy().SelectedMatrix, 7);
    EXPECT_EQ(d->workingCopy().SelectedTemperatureRange, 5);
    // A range covers ten degrees, starting at -20: range 5 begins at -20 + 5 * 10 = 30, and
    // element 9 is 39.
    EXPECT_EQ(child<QLabel>(d.get(), "label0")->text(), QString::fromUtf8(" 30 °C"));
    EXPECT_EQ(child<QLabel>(d.get(), "label9")->text(), QString::fromUtf8(" 39 °C"));
    EXPECT_EQ(target(d.get(), 4)->text(), "154");
    EXPECT_EQ(echo(d.get(), 4)->text(), "154");
    type(target(d.get(), 4), "77");
    EXPECT_EQ(d->workingCopy().MatrixTarget[75][4], 77);
    EXPECT_TRUE(radio(d.get(), "range0")->isEnabled());

    // The setpoint matrix has no temperature ranges, so the range falls back to 0 and row 0 is
    // shown. Element 4 holds 0 * 2 + 4 = 4, and its echo is dashes because row 0 was not marked
    // valid.
    radio(d.get(), "matrixSetpoint")->click();
    EXPECT_EQ(d->workingCopy().SelectedMatrix, 0);
    EXPECT_EQ(d->workingCopy().SelectedTemperatureRange, 0);
    EXPECT_EQ(target(d.get(), 4)->text(), "4");
    EXPECT_EQ(echo(d.get(), 4)->text(), " -- ");
    EXPECT_EQ(child<QLabel>(d.get(), "label0")->text(), " 10 %");
    for (int r = 0; r < CalibrationDialog::kRanges; ++r) {
        QRadioButton* range = radio(d.get(), QStringLiteral("range%1").arg(r));
        EXPECT_FALSE(range->isEnabled()) << r;
        // Range 0 is selected in the copy, yet no range radio may look chosen while the ranges do
        // not apply.
        EXPECT_FALSE(range->isChecked()) << r;
    }
    // Back to sensor span: the edit of row 75 is still there, in the copy only.
    radio(d.get(), "matrixSensorSpan")->click();
    // The range has to be chosen again, since the visit to the setpoint matrix set it to 0.
    radio(d.get(), "range5")->click();
    EXPECT_EQ(target(d.get(), 4)->text(), "77");
    EXPECT_EQ(block.MatrixTarget[75][4], 154);
}

// Percent labels are (element + 1) * 10, so element 2 reads 30 %. Temperature labels are -20 +
// range * 10 + element, so range 3 with element 4 reads 14 °C. Matrices 4 and 5 have named values
// instead, but only in the Calibration kind, and an element without a name shows a blank.
TEST_F(CalibrationDialogTest, LabelsOfEachMatrix)
{
    struct Case {
        Kind kind;
        int matrix;
        int range;
        int element;
        const char* label;
    };
    const Case cases[] = {
        {Kind::Calibration, 4, 0, 0, "Corr.Setp."},
        {Kind::Calibration, 4, 0, 7, "Corr.PosH "},
        {Kind::Calibration, 5, 0, 3, "For.Offset"},
        {Kind::Calibration, 5, 0, 9, " "},
        // The matrix dialog shows percent labels for those two.
        {Kind::CalibrationMatrix, 4, 0, 0, " 10 %"},
        {Kind::CalibrationMatrix, 5, 0, 9, " 100 %"},
        {Kind::Calibration, 1, 0, 2, " 30 %"},
        // Range 3 starts at 10 degrees.
        {Kind::CalibrationMatrix, 6, 3, 4, " 14 °C"},
        {Kind::Calibration, 7, 0, 0, " -20 °C"},
    };
    for (const Case& c : cases) {
        // The selection is placed in the block before opening, because that is where the dialog
        // takes its first matrix and range from.
        block.SelectedMatrix = c.matrix;
        block.SelectedTemperatureRange = c.range;
        auto d = open(c.kind);
        EXPECT_EQ(child<QLabel>(d.get(), QStringLiteral("label%1").arg(c.element))->text(),
                  QString::fromUtf8(c.label))
            << c.matrix << "/" << c.element;
    }
    EXPECT_EQ(CalibrationDialog::rangeCaption(0), QString::fromUtf8("-20 °C ... -11 °C"));
    EXPECT_EQ(CalibrationDialog::rangeCaption(9), QString::fromUtf8("70 °C ... 79 °C"));
}

TEST_F(CalibrationDialogTest, SelectionsFromAFileOutsideTheListShowTheFirstMatrixAndRange)
{
    fillRows({});
    // 12 is not among the matrices. The range is dropped along with it, although 3 would be a
    // proper range for a temperature matrix.
    block.SelectedMatrix = 12;
    block.SelectedTemperatureRange = 3;
    auto d = open(Kind::Calibration);
    EXPECT_TRUE(radio(d.get(), "matrixSetpoint")->isChecked());
    EXPECT_EQ(target(d.get(), 1)->text(), "1");
    // Closing takes the selection the radios show.
    button(d.get(), "close")->click();
    EXPECT_EQ(block.SelectedMatrix, 0);
    EXPECT_EQ(block.SelectedTemperatureRange, 0);
    // Nothing was typed, but Close replaced 12 and 3 by 0 and 0, and that counts as a change of
    // the block.
    EXPECT_TRUE(d->modified());
}

// Each case types into one field, then checks both the text shown after the edit and the number
// that Close puts into the block. The bounds depend on the kind of dialog as well as on the field:
// 5000 as the offset target becomes 4095 in one and 255 in the other. Text after the leading
// digits is dropped, and an empty field counts as 0.
TEST_F(CalibrationDialogTest, EditsAreClampedToTheirFieldsBounds)
{
    struct Case {
        Kind kind;
        const char* field;
        const char* typed;
        const char* shown;
        std::int32_t blocks::CalibrationData::*stored;
    };
    using C = blocks::CalibrationData;
    const Case cases[] = {
        {Kind::Calibration, "offsetTarget", "5000", "4095", &C::OffsetDacTarget},
        {Kind::Calibration, "spanTarget", "12x5", "12", &C::SpanDacTarget},
        {Kind::CalibrationSettings, "offsetTarget", "5000", "255", &C::OffsetDacTarget},
        {Kind::CalibrationSettings, "spanTarget", "-7", "0", &C::SpanDacTarget},
        {Kind::Calibration, "outsideTarget", "55", "40", &C::OutsideTemperatureTarget},
        {Kind::CalibrationSettings, "outsideTarget", "", "0", &C::OutsideTemperatureTarget},
        {Kind::CalibrationSettings, "displayFactor", "99999", "4095", &C::DisplayFactor},
    };
    for (const Case& c : cases) {
        block = blocks::CalibrationData{};
        // 9 is none of the expected results, so a field that was never stored cannot pass by
        // chance.
        block.*(c.stored) = 9;
        auto d = open(c.kind);
        QLineEdit* e = edit(d.get(), c.field);
        type(e, c.typed);
        EXPECT_EQ(e->text(), c.shown) << c.field << " " << c.typed;
        button(d.get(), "close")->click();
        EXPECT_EQ(block.*(c.stored), QString(c.shown).toInt()) << c.field << " " << c.typed;
    }

    // A matrix value holds a byte; its box takes no more than three characters.
    block = blocks::CalibrationData{};
    auto d = open(Kind::CalibrationMatrix);
    type(target(d.get(), 0), "300");
    // The box stops at three characters, so 1000 arrives as 100 and needs no clamping, while 300
    // fits the box and is cut to 255.
    type(target(d.get(), 9), "1000");
    EXPECT_EQ(target(d.get(), 0)->text(), "255");
    EXPECT_EQ(d->workingCopy().MatrixTarget[0][0], 255);
    EXPECT_EQ(d->workingCopy().MatrixTarget[0][9], 100);
}

TEST_F(CalibrationDialogTest, AValueShownButNotTouchedKeepsTheBlocksNumber)
{
    // Dialog 130 edits the DAC values with a narrower bound than dialog 109 stores.
    block.OffsetDacTarget = 3000;
    block.SpanDacTarget = 4000;
    auto d = open(Kind::CalibrationSettings);
    // Loading does not clamp. Only an edit does, so opening and closing this dialog must not turn
    // 3000 into its own bound of 255.
    EXPECT_EQ(edit(d.get(), "offsetTarget")->text(), "3000");
    button(d.get(), "close")->click();
    EXPECT_EQ(block.OffsetDacTarget, 3000);
    EXPECT_EQ(block.SpanDacTarget, 4000);
    EXPECT_FALSE(d->modified());
}

TEST_F(CalibrationDialogTest, CopyAndWriteFollowTheWriteEnableAndTheCopyDoneFlag)
{
    // The dialog says what a disabled Copy or Write needs.
    const QString needsProject = ctx.context.text(445);
    const QString needsCopy = ctx.context.text(446);
    struct Case {
        bool writeEnable;
        bool copyDone;
        bool copy;
        bool write;
        QString hint;
    };
    // Copy needs the write enable alone; Write needs the copy-done flag too. Without the write
    // enable the hint asks for the project whatever the flag says, and an empty hint means the
    // label is hidden.
    const Case cases[] = {
        {false, false, false, false, needsProject},
        {false, true, false, false, needsProject},
        {true, false, true, false, needsCopy},
        {true, true, true, true, {}},
    };
    for (const Case& c : cases) {
        block.setMatrixWriteEnable(c.writeEnable);
        ws.calibrationCopyDone = c.copyDone;
        auto d = open(Kind::Calibration);
        EXPECT_TRUE(button(d.get(), "read")->isEnabled());
        EXPECT_EQ(button(d.get(), "copy")->isEnabled(), c.copy) << c.writeEnable << c.copyDone;
        EXPECT_EQ(button(d.get(), "write")->isEnabled(), c.write) << c.writeEnable << c.copyDone;
        auto* hint = child<QLabel>(d.get(), "buttonHint");
        EXPECT_EQ(hint->isVisible(), !c.hint.isEmpty()) << c.writeEnable << c.copyDone;
        if (!c.hint.isEmpty()) {
            EXPECT_EQ(hint->text(), c.hint);
        }
        // The matrix dialog never offers them, and says where they are.
        auto m = open(Kind::CalibrationMatrix);
        // Checked in every case, so even with both flags set the matrix dialog keeps the three
        // buttons off.
        for (const char* name : {"read", "write", "copy"}) EXPECT_FALSE(button(m.get(), name)->isEnabled());
        EXPECT_EQ(child<QLabel>(m.get(), "buttonHint")->text(), ctx.context.text(447));
    }
}

TEST_F(CalibrationDialogTest, WriteComesWithCopyAndStaysUntilNewProject)
{
    block.setMatrixWriteEnable(true);
    {
        auto d = open(Kind::Calibration);
        EXPECT_FALSE(button(d.get(), "write")->isEnabled());
        button(d.get(), "copy")->click();
        EXPECT_TRUE(ws.calibrationCopyDone);
        EXPECT_TRUE(button(d.get(), "write")->isEnabled());
        button(d.get(), "close")->click();
        EXPECT_TRUE(d->modified());
    }
    {
        // The copy-done flag lives in the workspace, not in the dialog, so a second dialog offers
        // Write without another Copy.
        auto again = open(Kind::Calibration);
        EXPECT_TRUE(button(again.get(), "write")->isEnabled());
        button(again.get(), "close")->click();
    }
    files::ProjectFileHooks quiet;
    session::startNewProject(ws, "UNKNOWN", quiet);
    EXPECT_FALSE(ws.calibrationCopyDone);
    // New Project clears the block and with it the write enable; a loaded one brings it back.
    EXPECT_FALSE(open(Kind::Calibration)->findChild<QPushButton*>("copy")->isEnabled());
    block.setMatrixWriteEnable(true);
    auto after = open(Kind::Calibration);
    EXPECT_TRUE(button(after.get(), "copy")->isEnabled());
    // Bringing back the write enable restores Copy only; the flag was cleared with the old
    // project, so Write waits for a new Copy.
    EXPECT_FALSE(button(after.get(), "write")->isEnabled());
}

// Copy moves echoes to targets only where they are valid, then reloads the working copy from the
// block. Row 63 is matrix 6 with range 3 and has a valid echo; row 64, its neighbour at range 4,
// has none. Both get an unsent edit first, to show that neither survives.
TEST_F(CalibrationDialogTest, CopyTakesTheValvesValuesAndDropsUnsentEdits)
{
    fillRows({0, 63});
    // Differs from the target 63 * 2 + 2 = 128, so a copied value can be told from an untouched
    // one.
    block.MatrixEcho[63][2] = 200;
    block.OffsetDacEcho = 784;
    // The offset has a valid echo and will be copied; the span is given none, so its target of 321
    // has to stay.
    block.OffsetDacEchoValid = 1;
    block.SpanDacTarget = 321;
    block.setMatrixWriteEnable(true);
    block.SelectedMatrix = 6;
    block.SelectedTemperatureRange = 3;
    auto d = open(Kind::Calibration);
    type(target(d.get(), 0), "5");
    radio(d.get(), "range4")->click();
    type(target(d.get(), 0), "6");
    radio(d.get(), "range3")->click();

    button(d.get(), "copy")->click();
    // Copy changes the block itself, at once.
    EXPECT_EQ(block.MatrixTarget[63][2], 200);
    // The valid echo, 63 * 2 = 126, and not the 5 typed before.
    EXPECT_EQ(block.MatrixTarget[63][0], 126);
    EXPECT_EQ(block.OffsetDacTarget, 784);
    EXPECT_EQ(block.SpanDacTarget, 321);
    // The edit of row 64, which has no valid echo, is gone too: the block's target is back.
    EXPECT_EQ(d->workingCopy().MatrixTarget[64][0], 128);
    EXPECT_EQ(target(d.get(), 2)->text(), "200");
    EXPECT_EQ(edit(d.get(), "offsetTarget")->text(), "784");
    // The reload keeps the range on show, although the values behind it were replaced.
    EXPECT_EQ(d->workingCopy().SelectedTemperatureRange, 3);
    EXPECT_TRUE(d->modified());
}

TEST_F(CalibrationDialogTest, ClosingSetsModifiedOnlyWhenTheBlockChanged)
{
    struct Case {
        const char* what;
        std::function<void(CalibrationDialog*)> act;
        bool modified;
    };
    // With matrix 1 selected, the row is 10 and element 3 holds 10 * 2 + 3 = 23, so typing 23
    // changes nothing. The selection is stored in the block too, which is why merely showing
    // another matrix counts as a change.
    const Case cases[] = {
        {"nothing", [](CalibrationDialog*) {}, false},
        {"the same value typed again", [](CalibrationDialog* d) { type(target(d, 3), "23"); }, false},
        {"another matrix", [](CalibrationDialog* d) { radio(d, "matrixDisplay")->click(); }, true},
        {"a value", [](CalibrationDialog* d) { type(target(d, 3), "7"); }, true},
        {"the DAC span", [](CalibrationDialog* d) { type(edit(d, "spanTarget"), "7"); }, true},
    };
    for (const Case& c : cases) {
        // Starts each case from a fresh block, so the change stored by one Close does not leak
        // into the next.
        block = blocks::CalibrationData{};
        fillRows({});
        block.SelectedMatrix = 1;
        auto d = open(Kind::Calibration);
        c.act(d.get());
        EXPECT_EQ(block.SelectedMatrix, 1) << c.what << ": nothing reaches the block before Close";
        button(d.get(), "close")->click();
        EXPECT_FALSE(d->isVisible()) << c.what;
        EXPECT_EQ(d->modified(), c.modified) << c.what;
    }
}

TEST_F(CalibrationDialogTest, SettingsDialogShowsAndStoresDisplayFactorAndDecimalPoint)
{
    block.DisplayFactor = 1234;
    block.DecimalPoint = 1;
    block.CalibrationState = 5;
    struct Case {
        bool stateValid;
        bool factorValid;
        bool echoValid;
        std::int32_t echo;
        int red;  // index of the red radio, -1 for none
    };
    // The valve's decimal point is marked by a red radio. Echo 2 marks the third one; echo 4 is
    // valid but has no radio, and echo 0 would have one but is not valid, so neither marks any.
    const Case cases[] = {
        {true, true, true, 2, 2},
        {false, false, true, 4, -1},
        {true, false, false, 0, -1},
    };
    // The order matters: the position in this list is the number stored in the block, so the last
    // entry is 3.
    const char* names[] = {"decimalPointNo", "decimalPointRight", "decimalPointMiddle", "decimalPointLeft"};
    for (const Case& c : cases) {
        block.CalibrationStateValid = c.stateValid;
        block.DisplayFactorValid = c.factorValid;
        block.DecimalPointEchoValid = c.echoValid;
        block.DecimalPointEcho = c.echo;
        auto d = open(Kind::CalibrationSettings);
        EXPECT_EQ(edit(d.get(), "calibrationState")->text(), c.stateValid ? "5" : " -- ");
        EXPECT_EQ(edit(d.get(), "displayFactor")->text(), "1234");
        // Both boxes show the same number of the block; the valid flag only decides whether the
        // valve's side shows it or dashes.
        EXPECT_EQ(edit(d.get(), "displayFactorEcho")->text(), c.factorValid ? "1234" : " -- ");
        EXPECT_TRUE(radio(d.get(), "decimalPointRight")->isChecked());
        for (int i = 0; i < 4; ++i) {
            const QColor colour = radio(d.get(), names[i])->palette().color(QPalette::WindowText);
            // Also checks that the other radios are not red; with -1 no index matches, so none may
            // be.
            EXPECT_EQ(colour == QColor(255, 0, 0), i == c.red) << names[i] << " echo " << c.echo;
        }
    }
    auto d = open(Kind::CalibrationSettings);
    radio(d.get(), "decimalPointLeft")->click();
    button(d.get(), "close")->click();
    EXPECT_EQ(block.DecimalPoint, 3);
    EXPECT_TRUE(d->modified());
}

TEST_F(CalibrationDialogTest, RadiosOfMatricesWhoseRowsDifferFromTheValveAreMarked)
{
    // Row 75 is the only valid row made to differ: its target 9 is 75 * 2 + 9 = 159, its echo 0.
    // Rows 60 and 61 are ranges 0 and 1 of matrix 6, which is the one shown first.
    fillRows({0, 10, 60, 61, 75});
    block.MatrixEcho[75][9] = 0;
    block.SelectedMatrix = 6;
    auto d = open(Kind::Calibration);
    // Marked as the parameter pages mark a change: a red background.
    auto marked = [&](const char* name) {
        QRadioButton* b = radio(d.get(), name);
        // Both parts are needed: a background colour in the palette is not painted over the
        // widget's area unless it fills its background.
        return b->autoFillBackground() && b->palette().color(b->backgroundRole()) == QColor(255, 0, 0);
    };
    EXPECT_TRUE(marked("matrixSensorSpan"));
    EXPECT_FALSE(marked("matrixSensorOffset"));
    EXPECT_FALSE(marked("matrixSetpoint"));
    // Ranges belong to the matrix shown.
    EXPECT_FALSE(marked("range5"));
    EXPECT_EQ(radio(d.get(), "matrixSensorSpan")->toolTip(),
              "The target values differ from the values read from the valve");

    // The target was 60 * 2 + 1 = 121 and equal to its echo. The edit marks the matrix, its range
    // 0 and this one echo, while range 1 (row 61) still agrees.
    type(target(d.get(), 1), "99");  // row 60
    EXPECT_TRUE(marked("matrixSensorOffset"));
    EXPECT_TRUE(marked("range0"));
    EXPECT_FALSE(marked("range1"));
    EXPECT_EQ(echo(d.get(), 1)->palette().color(QPalette::Text), QColor(255, 0, 0));
    EXPECT_NE(echo(d.get(), 2)->palette().color(QPalette::Text), QColor(255, 0, 0));

    radio(d.get(), "matrixSensorSpan")->click();
    radio(d.get(), "range5")->click();
    // The same radio was unmarked a moment ago, when it stood for row 65; now it stands for row
    // 75.
    EXPECT_TRUE(marked("range5"));
    EXPECT_FALSE(marked("range0"));
    // Typing the valve's value back clears the mark.
    type(target(d.get(), 9), "0");
    EXPECT_FALSE(marked("matrixSensorSpan"));
    EXPECT_FALSE(marked("range5"));

    // A row without a valid echo is never marked, whatever its target.
    radio(d.get(), "matrixInternalSensor")->click();
    // This matrix has no row among those marked valid, so there is nothing to compare the new
    // target with.
    type(target(d.get(), 0), "1");
    EXPECT_FALSE(marked("matrixInternalSensor"));
}

TEST_F(CalibrationDialogTest, PendingRequestsLockTheControls)
{
    // Matrix 7 makes the ranges selectable, and the write enable with the copy-done flag makes
    // Copy and Write available. What is found disabled below is therefore due to the pending
    // request.
    block.SelectedMatrix = 7;
    block.setMatrixWriteEnable(true);
    ws.calibrationCopyDone = true;
    struct Case {
        std::uint32_t pending;
        bool closeEnabled;
    };
    // A matrix transfer also locks Close and the DAC values; any other request only the rest.
    const Case cases[] = {
        {engine::ReqReadMatrix, false}, {engine::ReqWriteMatrix, false}, {engine::ReqReadStatus, true}};
    for (const Case& c : cases) {
        // Drops the request left by the case before, so the dialog opens with nothing pending.
        dev.control.cancel();
        auto d = open(Kind::Calibration);
        dev.control.request(c.pending);
        // Called directly, so the test need not wait for the dialog's timer to notice the request.
        d->applyEnabling();
        for (const char* name : {"read", "write", "copy"})
            EXPECT_FALSE(button(d.get(), name)->isEnabled()) << name;
        EXPECT_FALSE(radio(d.get(), "matrixSetpoint")->isEnabled());
        EXPECT_FALSE(radio(d.get(), "range3")->isEnabled());
        EXPECT_FALSE(target(d.get(), 0)->isEnabled());
        EXPECT_FALSE(edit(d.get(), "outsideTarget")->isEnabled());
        EXPECT_EQ(button(d.get(), "close")->isEnabled(), c.closeEnabled);
        EXPECT_EQ(edit(d.get(), "offsetTarget")->isEnabled(), c.closeEnabled);
        EXPECT_EQ(edit(d.get(), "spanTarget")->isEnabled(), c.closeEnabled);
        // Escape is Close: not while the engine fills the block.
        QTest::keyClick(d.get(), Qt::Key_Escape);
        EXPECT_EQ(d->isVisible(), !c.closeEnabled) << std::hex << c.pending;
    }
    dev.control.cancel();
    // The settings dialog locks only the temperature.
    auto s = open(Kind::CalibrationSettings);
    dev.control.request(engine::ReqReadStatus);
    s->applyEnabling();
    EXPECT_FALSE(edit(s.get(), "outsideTarget")->isEnabled());
    EXPECT_TRUE(edit(s.get(), "offsetTarget")->isEnabled());
    EXPECT_TRUE(button(s.get(), "close")->isEnabled());
    dev.control.cancel();
}

TEST_F(CalibrationDialogTest, ReadAndWriteCopyBackAndAskTheEngine)
{
    block.setMatrixWriteEnable(true);
    ws.calibrationCopyDone = true;
    auto d = open(Kind::Calibration);
    // Left unsaved on purpose: Read has to put the working copy into the block before it asks the
    // engine, or the reload after the transfer would lose this edit.
    type(edit(d.get(), "offsetTarget"), "1000");
    button(d.get(), "read")->click();
    EXPECT_EQ(dev.control.requests(), engine::ReqReadMatrix);
    EXPECT_EQ(block.OffsetDacTarget, 1000);
    EXPECT_TRUE(d->modified());
    EXPECT_FALSE(button(d.get(), "close")->isEnabled());

    // Stands in for the end of the transfer. Until the request is gone and the enabling is applied
    // again, Write cannot be clicked.
    dev.control.cancel();
    d->applyEnabling();
    type(target(d.get(), 0), "42");
    button(d.get(), "write")->click();
    EXPECT_EQ(dev.control.requests(), engine::ReqWriteMatrix);
    EXPECT_EQ(block.MatrixTarget[0][0], 42);
    dev.control.cancel();
}

// Write checks the whole block's targets, not only the row on show. On a value out of range it
// sends no request, names the place and the bounds in one message, switches to the matrix
// concerned and puts the focus in the box.
TEST_F(CalibrationDialogTest, AWriteOfAValueOutOfRangeSendsNothingAndShowsTheValue)
{
    // Values from a damaged file that no field ever clamped, shown or not.
    struct Case {
        void (*damage)(blocks::CalibrationData&);
        const char* described;
        const char* box;
        int matrix;
    };
    // The message follows from the indexes: row 73 is matrix 7 with range 3, which starts at -20 +
    // 3 * 10 = 10 °C, so element 2 is 12 °C. A DAC value belongs to no matrix, hence the -1.
    const Case cases[] = {
        {[](auto& c) { c.MatrixTarget[0][3] = 300; }, "Setpoint \u203a 40 % holds 300, outside 0 .. 255",
         "target3", 0},
        {[](auto& c) { c.MatrixTarget[73][2] = -1; },
         "Sensor Span \u203a 10 \u00b0C ... 19 \u00b0C \u203a 12 \u00b0C holds -1, outside 0 .. 255",
         "target2", 7},
        {[](auto& c) { c.OffsetDacTarget = 5000; }, "Offset DAC holds 5000, outside 0 .. 4095",
         "offsetTarget", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.described);
        block = blocks::CalibrationData{};
        block.setMatrixWriteEnable(true);
        c.damage(block);
        ws.calibrationCopyDone = true;
        ctx.messages.clear();
        auto d = open(Kind::Calibration);
        d->activateWindow();
        // Keyboard focus exists only in an active window, so the focus check at the end depends on
        // this wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(d.get()));
        // Moves away from the damaged row, so the dialog has to find its way back by itself.
        radio(d.get(), "matrixDisplay")->click();  // another matrix is shown
        button(d.get(), "write")->click();
        EXPECT_EQ(dev.control.requests(), 0u);
        ASSERT_EQ(ctx.messages.shown.size(), 1u);
        EXPECT_EQ(ctx.messages.shown[0].text,
                  "Nothing was sent to the valve: a value is outside its range.\n" +
                      QString::fromUtf8(c.described));
        if (c.matrix >= 0) {
            EXPECT_EQ(d->workingCopy().SelectedMatrix, c.matrix);
        }
        EXPECT_EQ(QApplication::focusWidget(), edit(d.get(), c.box));
        button(d.get(), "close")->click();
    }
}

TEST_F(CalibrationDialogTest, AWrittenMatrixIsReadBackAndEchoesAppear)
{
    auto d = open(Kind::Calibration);
    type(target(d.get(), 0), "42");
    // The engine wrote the block's targets; a notification reloads what the block holds.
    block.OffsetDacEcho = 17;
    block.OffsetDacEchoValid = 1;
    // The dialog answers the written notification with a read request, which fetches the valve's
    // new echoes. It also reloads from the block, so the 42 that was typed but never stored gives
    // way to 0.
    notify(*d, engine::NotifyMatrixWritten);
    EXPECT_EQ(dev.control.requests(), engine::ReqReadMatrix);
    EXPECT_EQ(edit(d.get(), "offsetEcho")->text(), "17");
    EXPECT_EQ(target(d.get(), 0)->text(), "0");

    dev.control.cancel();
    block.MatrixEcho[0][0] = 8;
    block.setEchoRowValid(0, true);
    notify(*d, engine::NotifyMatrixRead);
    EXPECT_EQ(echo(d.get(), 0)->text(), "8");
    // A finished read must not ask for another one, or reading would never end.
    EXPECT_EQ(dev.control.requests(), 0u);
    EXPECT_TRUE(button(d.get(), "close")->isEnabled());

    // A failure only re-applies the enabling; the echoes stay.
    dev.control.request(engine::ReqReadMatrix);
    // The notification alone does not unlock Close: the request is still set here. The same
    // notification after the cancel does.
    notify(*d, engine::NotifyNoAnswer);
    EXPECT_FALSE(button(d.get(), "close")->isEnabled());
    dev.control.cancel();
    notify(*d, engine::NotifyNoAnswer);
    EXPECT_TRUE(button(d.get(), "close")->isEnabled());
    EXPECT_EQ(echo(d.get(), 0)->text(), "8");
}

// Stop clears the request word at once, but the engine may still be in the step that fills
// the block: nothing the dialog holds goes into it until the engine has left that step.
TEST_F(CalibrationDialogTest, ACancelledTransferStillInItsStepKeepsTheBlockFromTheDialog)
{
    block.setMatrixWriteEnable(true);
    ws.calibrationCopyDone = true;
    auto d = open(Kind::Calibration);
    type(edit(d.get(), "offsetTarget"), "1000");
    // Kept for comparison, and checked to differ from the typed 1000, so a copy-back that came too
    // early would show.
    const std::int32_t before = block.OffsetDacTarget;
    ASSERT_NE(before, 1000);

    // The request word is empty in this state; the step number alone has to hold the dialog back.
    dev.engine.ActionStep.store(0x710);  // what a cancelled matrix read leaves for a moment
    d->applyEnabling();
    EXPECT_FALSE(button(d.get(), "close")->isEnabled());
    QTest::keyClick(d.get(), Qt::Key_Escape);
    EXPECT_TRUE(d->isVisible());
    for (const char* name : {"read", "write", "copy"}) {
        // A click on a disabled button does nothing, so neither a request nor a copy-back may
        // follow.
        QMetaObject::invokeMethod(button(d.get(), name), "click");
        EXPECT_EQ(dev.control.requests(), 0u) << name;
        EXPECT_EQ(block.OffsetDacTarget, before) << name;
    }

    // Looked at again once the step is over, without the timer's tick.
    d->findChild<QTimer*>("enablingTimer")->stop();
    dev.engine.ActionStep.store(0);
    // The periodic timer is stopped, so Close has to become available by another route; the limit
    // is ten of its intervals.
    ASSERT_TRUE(test::waitFor([&] { return button(d.get(), "close")->isEnabled(); },
                              10 * CalibrationDialog::kEnablingIntervalMs));
    QTest::keyClick(d.get(), Qt::Key_Escape);
    EXPECT_FALSE(d->isVisible());
    // The edit was held in the working copy all along and reaches the block only now, with the
    // close that was finally allowed.
    EXPECT_EQ(block.OffsetDacTarget, 1000);
}

TEST_F(CalibrationDialogTest, TheTimerReappliesTheEnabling)
{
    auto d = open(Kind::Calibration);
    auto* timer = d->findChild<QTimer*>("enablingTimer");
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 1000);
    dev.control.request(engine::ReqReadMatrix);
    // Emits the timer's signal directly instead of waiting a second for it. The request was made
    // behind the dialog's back, so only the tick can lock Read.
    QMetaObject::invokeMethod(timer, "timeout");
    EXPECT_FALSE(button(d.get(), "read")->isEnabled());
    dev.control.cancel();
}

TEST_F(CalibrationDialogTest, TitlesAndTheLanguageLibrarysCaptions)
{
    auto d = open(Kind::Calibration);
    EXPECT_EQ(d->windowTitle(), "Calibration");
    EXPECT_EQ(radio(d.get(), "matrixSensorSpan")->text(), "Sensor Span");
    EXPECT_EQ(button(d.get(), "close")->text(), "Close");
    EXPECT_EQ(child<QGroupBox>(d.get(), "valuesGroup")->title(), "Calibration Matrix Values");
    EXPECT_EQ(open(Kind::CalibrationMatrix)->windowTitle(), "Calibration Matrix");
    EXPECT_EQ(open(Kind::CalibrationSettings)->windowTitle(), "Calibration 2");

    // The first dialogs show the built-in captions. One opened after the library is loaded takes
    // its captions from there, where the close button reads Cancel.
    ASSERT_TRUE(ws.texts.loadLibrary(PL_LANG_DLL));
    auto translated = open(Kind::Calibration);
    EXPECT_EQ(radio(translated.get(), "matrixSensorSpan")->text(), "Internal Sensor Span");
    EXPECT_EQ(radio(translated.get(), "matrixAnalogIn2")->text(), "Analog IN 2");
    EXPECT_EQ(button(translated.get(), "close")->text(), "Cancel");
    EXPECT_TRUE(ctx.messages.shown.empty());
}

}  // namespace
}  // namespace pl::ui
