// What each page shows and locks: the valve's values and their marking, the dependencies between
// fields, cascaded control and the texts of a language library.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <functional>
#include <limits>

#include "ParametersFixture.h"
#include "files/ParameterProfile.h"

namespace pl::ui::test {
namespace {

// Asks for an edit box first, then a list, then a group of buttons, and takes the first kind the
// page has for the field. A box counts as editable only together with its spin. If the page has no
// widget for the name, the loop never runs, any stays false and all stays true, and the EXPECT_EQ
// reports it.
bool editable(ParameterPage& p, const char* field)
{
    if (QLineEdit* e = p.edit(field)) return e->isEnabled() && p.spin(field)->isEnabled();
    if (QComboBox* l = p.list(field)) return l->isEnabled();
    bool any = false;
    bool all = true;
    for (int i = 0; ColoredButton* b = p.button(field, i); ++i) {
        any = any || b->isEnabled();
        all = all && b->isEnabled();
    }
    EXPECT_EQ(any, all) << field << ": the buttons of a group are enabled together";
    return all;
}

// Position of a field's entry in showFlags.Flags. Callers use it as a subscript unchecked, so the
// name must have a flag.
int flag(const char* field)
{
    return files::parameter_profile::flagIndex(field);
}

// One page's dependency rule: with `field` set to `value`, which fields are locked.
struct DependencyCase {
    Page page;
    const char* field;
    int value;
    // May be empty. The first entry also serves as the probe that a click alone changes nothing.
    std::vector<const char*> locked;
    std::vector<const char*> unlocked;
};

// Enabling is worked out in updateButtons() and not in the click handler, so each row checks
// twice: once after the click, when nothing may have changed, and once after the update.
TEST_F(ParametersFixture, DependentFieldsFollowAtTheNextUpdateOfTheButtons)
{
    const DependencyCase cases[] = {
        {Control,
         "CONTROLLER_STRUCTURE",
         0,
         {"INTEGRATION_TIME", "INTEGRATION_LIMIT", "DEAD_BAND", "DERIVATION_TIME"},
         {"FORWARD_OFFSET", "FORWARD_GAIN", "PROPORTIONAL_GAIN", "PWM_FREQUENCY", "CONTROL_CYCLE_TIME"}},
        {Control,
         "CONTROLLER_STRUCTURE",
         1,
         {"DERIVATION_TIME"},
         {"INTEGRATION_TIME", "INTEGRATION_LIMIT", "DEAD_BAND"}},
        {Control,
         "CONTROLLER_STRUCTURE",
         2,
         {"INTEGRATION_TIME", "INTEGRATION_LIMIT"},
         {"DEAD_BAND", "DERIVATION_TIME"}},
        {Control,
         "CONTROLLER_STRUCTURE",
         3,
         {},
         {"INTEGRATION_TIME", "INTEGRATION_LIMIT", "DEAD_BAND", "DERIVATION_TIME"}},
        {Setpoint, "SETPOINT_ADJUSTMENT", 0, {"SETPOINT_OFFSET", "SETPOINT_SPAN"}, {"SHUT_OFF_LEVEL"}},
        {Setpoint, "SETPOINT_ADJUSTMENT", 1, {}, {"SETPOINT_OFFSET", "SETPOINT_SPAN"}},
        {Setpoint, "RAMP_FUNCTION", 0, {"RAMP_RISE_TIME", "RAMP_FALL_TIME"}, {}},
        {Setpoint,
         "RAMP_FUNCTION",
         1,
         {},
         {"RAMP_RISE_TIME", "RAMP_FALL_TIME"}},  // both, also for rising only
        {Setpoint, "RAMP_FUNCTION", 2, {}, {"RAMP_RISE_TIME", "RAMP_FALL_TIME"}},
        {Autosafe, "OPTION_INPUT_PRESSURE_SENSOR", 0, {"INPUT_PRESSURE_LIMIT"}, {"CURRENT_LIMIT_LEVEL"}},
        {Autosafe, "OPTION_INPUT_PRESSURE_SENSOR", 3, {}, {"INPUT_PRESSURE_LIMIT"}},
    };
    // One dialog serves all rows, so a row inherits the choices of the rows before it. That is why
    // each row first moves its field to another value.
    open();
    for (const DependencyCase& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + std::to_string(c.value));
        // Start from the other side of the rule, then choose the value as a user does.
        const int other = c.value == 0 ? 1 : 0;
        clickButton(c.page, c.field, other);
        dialog->updateButtons();
        // With nothing locked there is no front() to look at, and the comparison below is skipped
        // too. For CONTROLLER_STRUCTURE 0 the row starts from 1, where INTEGRATION_TIME is open;
        // it must stay open after the click and lock at the update.
        const bool before = c.locked.empty() ? false : editable(page(c.page), c.locked.front());
        clickButton(c.page, c.field, c.value);
        if (!c.locked.empty()) {
            EXPECT_EQ(editable(page(c.page), c.locked.front()), before)
                << "a click alone changes no enabling";
        }
        dialog->updateButtons();
        for (const char* f : c.locked) EXPECT_FALSE(editable(page(c.page), f)) << f;
        for (const char* f : c.unlocked) EXPECT_TRUE(editable(page(c.page), f)) << f;
    }
}

TEST_F(ParametersFixture, ProfileFlagsLockTheirFieldsAndTheTimerReappliesTheRule)
{
    // A flag of 0 locks its field from the moment the dialog opens, so the flags are set before
    // open().
    ws().showFlags.Flags[flag("PWM_FREQUENCY")] = 0;
    ws().showFlags.Flags[flag("LED_RED")] = 0;
    ws().showFlags.Flags[flag("COIL_OFF_TIME")] = 0;
    open();
    EXPECT_FALSE(editable(page(Control), "PWM_FREQUENCY"));
    EXPECT_TRUE(editable(page(Control), "CONTROL_CYCLE_TIME"));
    EXPECT_FALSE(editable(page(DisplayKeys), "LED_RED"));
    EXPECT_TRUE(editable(page(DisplayKeys), "LED_GREEN"));
    EXPECT_FALSE(editable(page(Autosafe), "COIL_OFF_TIME"));

    // A pending request locks everything; the 5-second timer catches up with it.
    auto* timer = dialog->findChild<QTimer*>("buttonTimer");
    ASSERT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 5000);
    dev().control.request(engine::ReqReadStatus);
    // Fires the timer's signal by name, which runs the connected update at once instead of after
    // five seconds.
    QMetaObject::invokeMethod(timer, "timeout");
    EXPECT_FALSE(editable(page(Control), "CONTROL_CYCLE_TIME"));
    // Checked on a second page, since a pending request has to lock more than the page in front.
    EXPECT_FALSE(editable(page(Error), "ERROR_SELECT"));
    dev().control.withdraw(engine::ReqReadStatus);
    QMetaObject::invokeMethod(timer, "timeout");
    EXPECT_TRUE(editable(page(Control), "CONTROL_CYCLE_TIME"));
}

TEST_F(ParametersFixture, CascadedControlRelabelsAndMovesTheGainSpinToTheSlaveGain)
{
    ws().parameterSet.FORWARD_GAIN = 0.5f;
    open();
    // 6 is the cascaded structure. The click has to swap two labels, write the structure into the
    // current set and clear the feedback flag, all before any update of the buttons.
    clickButton(Control, "CONTROLLER_STRUCTURE", 6);
    EXPECT_EQ(page(Control).label("FORWARD_OFFSET")->text(), "Slave Offset / %");
    EXPECT_EQ(page(Control).label("FORWARD_GAIN")->text(), "Slave Gain");
    EXPECT_EQ(ws().parameterSet.CONTROLLER_STRUCTURE, 6) << "stored in the current set before closing";
    EXPECT_EQ(ws().showFlags.Flags[flag("FEEDBACK_SELECT")], 0);

    // The spin works on SLAVE_GAIN within 0.01..1.00; the box shows it and stores it on leaving.
    const float gainBefore = working().FORWARD_GAIN;
    clickSpin(Control, "FORWARD_GAIN", true);
    // One step of 0.01 up from the 0.50 in the box, so the spin starts from the shown value.
    EXPECT_FLOAT_EQ(working().SLAVE_GAIN, 0.51f);
    EXPECT_EQ(page(Control).edit("FORWARD_GAIN")->text(), "0.51");
    EXPECT_FLOAT_EQ(working().FORWARD_GAIN, gainBefore);
    leave(page(Control).edit("FORWARD_GAIN"));
    EXPECT_FLOAT_EQ(working().FORWARD_GAIN, 0.51f);
    // At a step of 0.01 the typed 2 is position 200, while the slave gain ends at 100. The click
    // therefore brings the value down to 1.00 and does not go on to 2.01.
    type(Control, "FORWARD_GAIN", "2");
    clickSpin(Control, "FORWARD_GAIN", true);  // position 200 is above the slave bound
    EXPECT_EQ(page(Control).edit("FORWARD_GAIN")->text(), "1.00");

    // The feedback selection of the analog page is locked at the next update, whatever the profile.
    dialog->updateButtons();
    // The flag was cleared by the click, but the widget follows only after updateButtons().
    EXPECT_FALSE(editable(page(Analog), "FEEDBACK_SELECT"));

    clickButton(Control, "CONTROLLER_STRUCTURE", 1);
    EXPECT_EQ(page(Control).label("FORWARD_OFFSET")->text(), "Forward Offset / %");
    EXPECT_EQ(page(Control).label("FORWARD_GAIN")->text(), "Forward Gain");
    EXPECT_EQ(ws().showFlags.Flags[flag("FEEDBACK_SELECT")], 1);
    // Steps from the 1.00 left in the box. 1.01 lies above the slave gain's bound, so the result
    // also shows that the wider range is back.
    clickSpin(Control, "FORWARD_GAIN", true);
    EXPECT_FLOAT_EQ(working().FORWARD_GAIN, 1.01f)
        << "outside cascaded control the spin is the forward gain's";
}

TEST_F(ParametersFixture, LeavingCascadedControlUnlocksTheFeedbackEvenWhenTheProfileHidesIt)
{
    // The profile hides the field from the start, so it is locked before any structure is chosen.
    ws().showFlags.Flags[flag("FEEDBACK_SELECT")] = 0;
    open();
    EXPECT_FALSE(editable(page(Analog), "FEEDBACK_SELECT"));
    // Choosing a structure other than the cascaded one sets the flag to 1, whatever the profile
    // had put there, and the next update opens the field.
    clickButton(Control, "CONTROLLER_STRUCTURE", 2);
    dialog->updateButtons();
    EXPECT_TRUE(editable(page(Analog), "FEEDBACK_SELECT"));
}

TEST_F(ParametersFixture, AnOffsetSpinInCascadedControlStepsFromTheShownValue)
{
    // The record is cascaded already when the dialog opens, so no click has prepared the spin. It
    // must still start from the 20 in the box to arrive at 21.
    ws().parameterSet.CONTROLLER_STRUCTURE = 6;
    ws().parameterSet.FORWARD_OFFSET = 20;
    open();
    clickSpin(Control, "FORWARD_OFFSET", true);
    EXPECT_EQ(working().FORWARD_OFFSET, 21);
}

TEST_F(ParametersFixture, BeforeAnyReadEveryValveBoxShowsNoValueAndNoButtonIsMarked)
{
    open();
    // Walks the pages by their enum values, so it covers those from Control to Error and relies on
    // them being consecutive.
    for (int p = Control; p <= Error; ++p) {
        const QList<ColoredEdit*> boxes = page(Page(p)).findChildren<ColoredEdit*>();
        // Without a box the loop below would check nothing and still pass.
        ASSERT_FALSE(boxes.isEmpty());
        for (ColoredEdit* box : boxes) {
            EXPECT_EQ(box->text(), " -- ") << box->objectName().toStdString();
            EXPECT_EQ(box->backgroundColor(), kColorWhite) << box->objectName().toStdString();
        }
        for (ColoredButton* b : page(Page(p)).findChildren<ColoredButton*>())
            EXPECT_EQ(b->backgroundColor(), kColorGrey) << b->objectName().toStdString();
    }
    EXPECT_EQ(dialog->findChild<QLabel*>("differences")->text(), "No values read from the valve yet");
}

// One value changed in the valve's set, and how the page must show it. A field with buttons is
// marked on the button holding the valve's value, a box or list on the valve's box, so a row has
// at most one of the two marks.
struct ValveCase {
    Page page;
    const char* field;
    std::function<void(blocks::ParameterSet&)> valve;
    const char* shown;  // in the valve's box
    int markedButton;   // -1: no button of the field is red
    bool boxMarked;     // the valve's box itself is red
};

TEST_F(ParametersFixture, TheValvesValuesAreShownAndWhatDiffersIsMarkedRed)
{
    // Differences count as shown: 2.5 is marked, but 1.04 reads "1.0" like the working value and
    // stays unmarked. Timing fields show the list entry for the stored index, so DELAY_TIME 3
    // reads "20".
    const ValveCase cases[] = {
        {DisplayKeys, "LED_RED", [](auto& v) { v.LED_RED = 2; }, "Range Signal", 2, false},
        {Control, "CONTROLLER_STRUCTURE", [](auto& v) { v.CONTROLLER_STRUCTURE = 1; }, "PI-Controller", 1,
         false},
        {Control, "CONTROLLER_STRUCTURE", [](auto& v) { v.CONTROLLER_STRUCTURE = 0; }, "P-Controller", -1,
         false},
        {Setpoint, "SETPOINT_SIGNAL", [](auto& v) { v.SETPOINT_SIGNAL = 2; }, "4 - 20 mA", 2, false},
        {Error, "SETPOINT_RANGE_DETECTION", [](auto& v) { v.SETPOINT_RANGE_DETECTION = 0; }, "Off", -1,
         false},
        {DisplayKeys, "KEY_FUNCTION", [](auto& v) { v.KEY_FUNCTION = 1; }, "Manual Setpoint", 1, false},
        {Analog, "AUTO_ZERO_VALUE", [](auto& v) { v.AUTO_ZERO_VALUE = -12; }, "-12", -1, false},
        {Control, "PROPORTIONAL_GAIN", [](auto& v) { v.PROPORTIONAL_GAIN = 2.5f; }, "2.5", -1, true},
        {Control, "PROPORTIONAL_GAIN", [](auto& v) { v.PROPORTIONAL_GAIN = 1.04f; }, "1.0", -1, false},
        {Autosafe, "DELAY_TIME", [](auto& v) { v.DELAY_TIME = 3; }, "20", -1, true},
        {Autosafe, "COIL_ON_TIME", [](auto& v) { v.COIL_ON_TIME = 2; }, "2.0", -1, true},
        {PressureSwitch, "LIMIT_SIZE", [](auto& v) { v.LIMIT_SIZE = 0.0f; }, "0.0", -1, false},
    };
    for (const ValveCase& c : cases) {
        SCOPED_TRACE(c.field);
        valveRead();
        c.valve(ws().deviceParameterSet);
        ws().deviceParameterSet.PARAMETER_SETTING = 0;
        // Opened anew for each row, after the valve's values are in place.
        open();
        ParameterPage& p = page(c.page);
        EXPECT_EQ(p.device(c.field)->text(), c.shown);
        EXPECT_EQ(p.device(c.field)->backgroundColor(), c.boxMarked ? kColorRed : kColorWhite);
        // Goes through the whole group until button() returns null, so a mark on a wrong button
        // fails as well. With markedButton at -1 every button must be grey.
        for (int i = 0; ColoredButton* b = p.button(c.field, i); ++i)
            EXPECT_EQ(b->backgroundColor(), i == c.markedButton ? kColorRed : kColorGrey) << "button " << i;
        if (c.markedButton >= 0) {
            // In the rows with a marked button the working value is 0. The mark must not move the
            // selection to the valve's value.
            EXPECT_TRUE(p.button(c.field, 0)->isChecked()) << "the working value stays selected";
        }
    }
}

TEST_F(ParametersFixture, MarksAndTheCountFollowEveryEdit)
{
    // valveRead() leaves the valve's set equal to the working one, so this single change makes the
    // count exactly 1.
    valveRead().PROPORTIONAL_GAIN = 2.5f;
    open();
    auto* count = dialog->findChild<QLabel*>("differences");
    EXPECT_EQ(count->text(), "1 value differs from the valve");
    // Typing the valve's own value removes the difference, and mark and count must follow without
    // a call to updateButtons().
    type(Control, "PROPORTIONAL_GAIN", "2.5");
    EXPECT_EQ(page(Control).device("PROPORTIONAL_GAIN")->backgroundColor(), kColorWhite);
    EXPECT_EQ(count->text(), "No value differs from the valve");
    clickButton(DisplayKeys, "LED_GREEN", 3);
    // The working value is now 3 and the valve still holds 0, so button 0 gets the mark and not
    // the one just clicked.
    EXPECT_EQ(page(DisplayKeys).button("LED_GREEN", 0)->backgroundColor(), kColorRed);
    type(Control, "FORWARD_OFFSET", "2");
    type(Setpoint, "SHUT_OFF_LEVEL", "5");
    // LED_GREEN, FORWARD_OFFSET and SHUT_OFF_LEVEL; PROPORTIONAL_GAIN agrees with the valve since
    // the first edit.
    EXPECT_EQ(count->text(), "3 values differ from the valve");
}

TEST_F(ParametersFixture, AValueOutsideItsListChecksNoButtonAndIsKept)
{
    // The buttons stand for 0 to 7, so 9 matches none of them.
    ws().parameterSet.CONTROLLER_STRUCTURE = 9;
    open();
    for (int i = 0; i < 8; ++i)
        EXPECT_FALSE(page(Control).button("CONTROLLER_STRUCTURE", i)->isChecked()) << i;
    // Makes the pages store what they show. A group with no checked button has nothing to store,
    // so the 9 must survive.
    dialog->sheet()->gatherAll();
    EXPECT_EQ(working().CONTROLLER_STRUCTURE, 9);
}

TEST_F(ParametersFixture, ARecordHoldingNoNumberOpensAndIsCorrectedWhenEdited)
{
    // Converting NaN or infinity to an integer is undefined in C++, so the spin position cannot
    // simply be computed from such a value; 0 is expected instead.
    ws().parameterSet.PROPORTIONAL_GAIN = std::numeric_limits<float>::quiet_NaN();
    ws().parameterSet.LIMIT_SIZE = std::numeric_limits<float>::infinity();
    open();
    EXPECT_EQ(page(Control).spin("PROPORTIONAL_GAIN")->position(), 0);
    EXPECT_EQ(page(PressureSwitch).spin("LIMIT_SIZE")->position(), 0);
    // Once a real number is typed, nothing of the NaN may remain in the working copy.
    type(Control, "PROPORTIONAL_GAIN", "4.2");
    EXPECT_FLOAT_EQ(working().PROPORTIONAL_GAIN, 4.2f);
}

TEST_F(ParametersFixture, ClickingTheCheckedButtonKeepsItChecked)
{
    open();
    // Button 0 is the checked one here. A lone checkable button would switch off on a second
    // click; in a group one choice has to remain.
    clickButton(Error, "ERROR_SELECT", 0);
    EXPECT_TRUE(page(Error).button("ERROR_SELECT", 0)->isChecked());
    clickButton(Error, "ERROR_SELECT", 4);
    EXPECT_EQ(working().ERROR_SELECT, 4);
    EXPECT_FALSE(page(Error).button("ERROR_SELECT", 0)->isChecked());
}

TEST_F(ParametersFixture, APageNeverShownLeavesTheWorkingCopyAsItFoundIt)
{
    // 0.15 shows as "0.2"; only a page that was opened would store what it shows.
    ws().parameterSet.SHUT_OFF_LEVEL = 0.15f;
    ws().parameterSet.PWM_FREQUENCY = 5;  // outside the range, as a profile may give it
    open(false);
    // Cancelling does not bring the old record back: after reject() the set holds the
    // PWM_FREQUENCY that the control page corrected from 5 to its minimum of 20. SHUT_OFF_LEVEL
    // keeps 0.15 because its page was never shown.
    dialog->reject();
    EXPECT_FLOAT_EQ(ws().parameterSet.SHUT_OFF_LEVEL, 0.15f);
    EXPECT_EQ(ws().parameterSet.PWM_FREQUENCY, 20) << "the control page is open from the start";
}

TEST_F(ParametersFixture, ALanguageLibraryReplacesTheTextsByTheirNumbers)
{
    open();
    // The built-in texts are compared letter for letter. The three chosen here read differently in
    // the library, so the second half can show that each was replaced.
    EXPECT_EQ(page(Error).button("SETPOINT_RANGE_DETECTION", 0)->text(), "Disabled");
    EXPECT_EQ(page(DisplayKeys).label("KEY_LOCK")->text(), "Key Look");
    EXPECT_EQ(page(Analog).button("ANALOG_OUT_SELECT", 4)->text(), "P - Valve (yp)");
    // The first dialog goes before the library is loaded, and open() then builds a new one that
    // looks its texts up again.
    dialog.reset();

    ASSERT_TRUE(ws().texts.loadLibrary(PL_LANG_DLL));
    open();
    EXPECT_EQ(page(Error).button("SETPOINT_RANGE_DETECTION", 0)->text(), "Off");
    EXPECT_EQ(page(DisplayKeys).label("KEY_LOCK")->text(), "Key Lock");
    EXPECT_EQ(page(Analog).button("ANALOG_OUT_SELECT", 4)->text(), "P-Value (yp)");
    EXPECT_EQ(page(Setpoint).button("SETPOINT_SIGNAL", 2)->text(), "4 - 20 mA");
    EXPECT_EQ(dialog->sheet()->tabText(PressureSwitch), "Digital Out");
    EXPECT_EQ(dialog->windowTitle(), "Parameters");
    // Stays empty only if neither loading the library nor building the dialog raised a message.
    EXPECT_TRUE(ui.messages.shown.empty()) << "the library holds every text the dialog asks for";
}

}  // namespace
}  // namespace pl::ui::test
