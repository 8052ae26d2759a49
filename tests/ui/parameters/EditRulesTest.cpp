// The edit, spin and list rules of the parameter pages, through the real widgets: typing and
// leaving a box, clicking spin arrows, choosing list items.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <cmath>

#include "ParametersFixture.h"
#include "blocks/ParameterField.h"

namespace pl::ui::test {
namespace {

// Every numeric field unlocked: structures and options that lock none of them.
class EditRules : public ParametersFixture {
protected:
    // The choices go into the record before open(), so the dialog starts with these fields
    // unlocked. A test that needs another record at opening uses ParametersFixture directly.
    void SetUp() override
    {
        ParametersFixture::SetUp();
        blocks::ParameterSet& p = ws().parameterSet;
        p.CONTROLLER_STRUCTURE = 3;  // PID
        p.SETPOINT_ADJUSTMENT = 1;   // custom
        p.RAMP_FUNCTION = 3;
        p.OPTION_INPUT_PRESSURE_SENSOR = 1;
        open();
    }

    // Reads the working copy through the field table, so one table of cases can cover fields of
    // different types. The result is dereferenced at once, so the name must be one the table
    // knows.
    double stored(const char* field) { return blocks::findParameterField(field)->value(working()); }
};

// Text, stored value and spin position are kept apart because they can differ: 12.345 shows as
// "12.3", is stored as 12.345 and puts the spin at 123.
struct TypedCase {
    Page page;
    const char* field;
    const char* typed;
    const char* shown;
    double stored;
    int position;
};

TEST_F(EditRules, TypedTextIsCutClampedAndReformattedWhenTheBoxLosesTheFocus)
{
    // The position is the value divided by the field's step, cut to a whole number: 33.3 at a step
    // of 0.5 gives 66.6 and so 66. INTEGRATION_TIME also snaps its value to the step of 0.05: 0.13
    // drops to 0.10 although 0.15 is nearer, while 0.149 ends at 0.15. A minus survives only where
    // the range goes below zero, as for SETPOINT_OFFSET.
    const TypedCase cases[] = {
        {Control, "FORWARD_OFFSET", "55", "40", 40, 40},
        {Control, "FORWARD_OFFSET", "", "0", 0, 0},
        {Control, "FORWARD_OFFSET", "1a2", "1", 1, 1},
        {Control, "FORWARD_OFFSET", "-7", "0", 0, 0},
        {Control, "FORWARD_OFFSET", "4-2", "4", 4, 4},
        {Control, "PROPORTIONAL_GAIN", "-3", "0.1", 0.1, 1},  // the minus is cut, 0.0 clamped
        {Control, "PROPORTIONAL_GAIN", "2,5", "2.0", 2.0, 20},
        {Control, "PROPORTIONAL_GAIN", "12.345", "12.3", 12.345, 123},  // kept as typed, shown rounded
        {Control, "PROPORTIONAL_GAIN", "1.2.3", "1.2", 1.2, 12},
        {Control, "FORWARD_GAIN", "1.234", "1.23", 1.234, 123},
        {Control, "FORWARD_GAIN", "0.29", "0.29", 0.29, 29},  // 0.29 x 100 is 29, not 28.999
        {Control, "INTEGRATION_TIME", "0.13", "0.10", 0.10, 2},
        {Control, "INTEGRATION_TIME", "0.149", "0.15", 0.15, 3},
        {Control, "INTEGRATION_TIME", "12", "10.00", 10.0, 200},
        {Control, "PWM_FREQUENCY", "1234", "1234", 1234, 123},  // no rounding to the step of 10
        {Control, "DERIVATION_TIME", "12345678901234567", "255", 255, 255},
        {Setpoint, "SETPOINT_OFFSET", "-60", "-50", -50, -50},
        {Setpoint, "SETPOINT_SPAN", "7", "10", 10, 10},
        {Setpoint, "RAMP_RISE_TIME", "25", "20.0", 20.0, 200},
        {Setpoint, "SHUT_OFF_LEVEL", "-1", "0.0", 0.0, 0},  // the minimum is 0: no sign kept
        {Autosafe, "CURRENT_LIMIT_LEVEL", "1234", "1234", 1234, 123},
        {Autosafe, "OVERTEMPERATURE_LIMIT", "130", "120", 120, 120},
        {Autosafe, "OVERTEMPERATURE_LIMIT", "20", "50", 50, 50},
        {PressureSwitch, "LIMIT_SIZE", "33.3", "33.3", 33.3, 66},
        {PressureSwitch, "WINDOW_SIZE", "0.5", "1.0", 1.0, 10},
    };
    for (const TypedCase& c : cases) {
        // Names the row in a failure message, since all rows share the same assertions.
        SCOPED_TRACE(std::string(c.field) + " typed '" + c.typed + "'");
        type(c.page, c.field, c.typed);
        EXPECT_EQ(page(c.page).edit(c.field)->text(), c.shown);
        // The tolerance allows for fields held as float, where 12.345 has no exact form.
        EXPECT_NEAR(stored(c.field), c.stored, 1e-5);
        EXPECT_EQ(page(c.page).spin(c.field)->position(), c.position);
    }
}

struct SpinCase {
    Page page;
    const char* field;
    const char* start;  // typed first
    bool up;
    const char* shown;
    int position;
};

// A click moves the whole-number position by one and rebuilds the value from it, so an off-step
// value lands on the grid: 1234 sits at position 123, and one click up gives 124 and 1240. In the
// same way 33.3 goes from 66 to 67 and becomes 33.5.
TEST_F(EditRules, SpinClicksStepThePositionWithinItsBounds)
{
    const SpinCase cases[] = {
        {Control, "PWM_FREQUENCY", "1234", true, "1240", 124},
        {Control, "PWM_FREQUENCY", "2000", true, "2000", 200},  // at the bound: nothing changes
        {Control, "FORWARD_OFFSET", "40", true, "40", 40},
        {Control, "FORWARD_OFFSET", "0", false, "0", 0},
        {Control, "PROPORTIONAL_GAIN", "20", true, "20.0", 200},
        {Control, "DEAD_BAND", "0.7", false, "0.6", 6},
        {Control, "FORWARD_GAIN", "0.29", true, "0.30", 30},
        {Control, "INTEGRATION_TIME", "0.35", true, "0.40", 8},
        {Setpoint, "SETPOINT_OFFSET", "-50", false, "-50", -50},
        {Setpoint, "SETPOINT_OFFSET", "-50", true, "-49", -49},
        {Autosafe, "CURRENT_LIMIT_LEVEL", "1234", true, "1240", 124},
        {PressureSwitch, "LIMIT_SIZE", "33.3", true, "33.5", 67},
        {PressureSwitch, "WINDOW_SIZE", "1.0", false, "1.0", 10},
    };
    for (const SpinCase& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " from " + c.start + (c.up ? " up" : " down"));
        type(c.page, c.field, c.start);
        clickSpin(c.page, c.field, c.up);
        EXPECT_EQ(page(c.page).edit(c.field)->text(), c.shown);
        EXPECT_EQ(page(c.page).spin(c.field)->position(), c.position);
        // After these clicks the stored value is exactly what the box shows, so the expected
        // number is read from the shown text.
        EXPECT_NEAR(stored(c.field), QString(c.shown).toDouble(), 1e-5);
    }
}

TEST_F(EditRules, ASpinClickTakesTheFocusSoTheBoxBeingTypedInStoresFirst)
{
    QLineEdit* offset = page(Control).edit("FORWARD_OFFSET");
    offset->setFocus(Qt::MouseFocusReason);
    // Selecting everything makes the keys replace the old text instead of adding to it.
    offset->selectAll();
    QTest::keyClicks(offset, "55");
    // The first box is never left explicitly; the click has to move the focus, and that stores 55
    // clamped to 40.
    clickSpin(Control, "PWM_FREQUENCY", true);
    EXPECT_EQ(working().FORWARD_OFFSET, 40);
    EXPECT_EQ(offset->text(), "40");
    EXPECT_EQ(QApplication::focusWidget(), page(Control).edit("PWM_FREQUENCY"));
    // Position 3 at a step of 10.
    EXPECT_EQ(working().PWM_FREQUENCY, 30);
}

TEST_F(EditRules, ArrowKeysInABoxWorkItsSpin)
{
    type(Control, "CONTROL_CYCLE_TIME", "10");
    QLineEdit* edit = page(Control).edit("CONTROL_CYCLE_TIME");
    edit->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(edit, Qt::Key_Up);
    QTest::keyClick(edit, Qt::Key_Up);
    // Checked with the focus still in the box: an arrow key stores at once, unlike typed text.
    EXPECT_EQ(edit->text(), "12");
    EXPECT_EQ(working().CONTROL_CYCLE_TIME, 12);
}

TEST_F(EditRules, TimingListsOfferTheirSecondsAndStoreTheIndexWhenLeft)
{
    // A widget on a hidden page cannot hold the focus, so the page is brought to the front before
    // the list is used.
    dialog->sheet()->setCurrentIndex(Autosafe);
    QComboBox* delay = page(Autosafe).list("DELAY_TIME");
    QStringList items;
    for (int i = 0; i < delay->count(); ++i) items << delay->itemText(i);
    EXPECT_EQ(items, QStringList({"5", "10", "15", "20", "25", "30", "35", "40"}));
    QComboBox* coilOn = page(Autosafe).list("COIL_ON_TIME");
    items.clear();
    for (int i = 0; i < coilOn->count(); ++i) items << coilOn->itemText(i);
    EXPECT_EQ(items, QStringList({"0.5", "1.0", "2.0", "4.0"}));

    delay->setFocus(Qt::MouseFocusReason);
    delay->setCurrentIndex(3);
    EXPECT_EQ(working().DELAY_TIME, 0) << "stored only when the list is left";
    leave(delay);
    // The record holds the index and not the seconds: index 3 is the entry "20".
    EXPECT_EQ(working().DELAY_TIME, 3);
}

// Runs on the plain fixture because the bad index must be in the record before the dialog opens.
// The list has eight entries, so the valid indexes are 0 to 7.
TEST_F(ParametersFixture, ATimingIndexOutsideTheListSelectsNothingAndStaysUntilChosen)
{
    ws().parameterSet.DELAY_TIME = 9;
    open();
    dialog->sheet()->setCurrentIndex(Autosafe);
    QComboBox* delay = page(Autosafe).list("DELAY_TIME");
    // Qt's value for a list with nothing selected.
    EXPECT_EQ(delay->currentIndex(), -1);
    delay->setFocus(Qt::MouseFocusReason);
    leave(delay);
    // Leaving the list and gathering the pages are both occasions to store; neither may write the
    // -1 over the 9.
    dialog->sheet()->gatherAll();
    EXPECT_EQ(working().DELAY_TIME, 9);
}

}  // namespace
}  // namespace pl::ui::test
