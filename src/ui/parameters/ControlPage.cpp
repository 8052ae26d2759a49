/*
 * Describes the control page as constant tables and adds the rules that depend on the controller
 * structure. The structure decides which fields are locked, and cascaded control turns the forward
 * offset and gain boxes into slave offset and gain. Clicking a structure also switches the profile
 * flag of the feedback selection, which another page shows. The spin rule then redirects the gain
 * box to SLAVE_GAIN, so labels, flag and stored value have to change together.
 */
#include "parameters/ControlPage.h"

#include <QLabel>
#include <QLineEdit>

#include "Workspace.h"
#include "files/ParameterProfile.h"
#include "parameters/PageRules.h"
#include "parameters/ParameterPage.h"
#include "shell/UiContext.h"
#include "text/TextIds.h"
#include "values/ValueRules.h"
#include "widgets/SpinButton.h"

namespace pl::ui {

namespace {

// Must equal the value of the cascaded entry in kStructure, since it is compared both with the
// stored structure and with the clicked index.
constexpr int kCascadedControl = 6;
// In cascaded control the gain spin works on SLAVE_GAIN, 0.01 to 1.00.
constexpr int kSlaveGainLower = 1;
// Spin positions count hundredths, so position 25 stands for a gain of 0.25.
constexpr int kSlaveGainUpper = 100;

constexpr ButtonDef kStructure[] = {
    {0, {1388, text::id::PController, "P-Controller"}},
    {1, {1397, text::id::PiController, "PI-Controller"}},
    {2, {1630, text::id::PdController, "PD-Controller"}},
    {3, {1399, text::id::PidController, "PID-Controller"}},
    {4, {1632, text::id::ThreeRangePulse, "3 Range Pulse Controller"}},
    {5, {1401, text::id::ThreeRangeProportionalPulse, "3 Range Proportional Pulse Controller"}},
    {6, {1634, text::id::CascadedControl, "Cascaded control"}},
    {7, {1403, text::id::Reserved2, "Reserved 2"}},
};
constexpr ButtonDef kIValue[] = {
    {0, {1758, text::id::IValueHold, "Hold"}},
    {1, {1759, text::id::IValueReset, "Reset"}},
};

// clang-format off
constexpr FieldDef kFields[] = {
    number("FORWARD_OFFSET", 1359, 1360, 1361, 1378, 0),
    number("FORWARD_GAIN", 1362, 1363, 1364, 1570, 0),
    number("PROPORTIONAL_GAIN", 1365, 1366, 1367, 1074, 0),
    number("INTEGRATION_TIME", 1368, 1369, 1370, 1078, 0),
    number("INTEGRATION_LIMIT", 1371, 1372, 1373, 1395, 0),
    number("DEAD_BAND", 1375, 1376, 1377, 1086, 0),
    number("DERIVATION_TIME", 1379, 1380, 1381, 1082, 0),
    number("PWM_FREQUENCY", 1382, 1384, 1385, 1391, 0),
    number("CONTROL_CYCLE_TIME", 1383, 1386, 1387, 1628, 0),
    group("CONTROLLER_STRUCTURE", 1374, kStructure, 1389, 1),
    group("I_VALUE", 1757, kIValue, 1760, 1),
};
// clang-format on

bool cascaded(const blocks::ParameterSet& w)
{
    return w.CONTROLLER_STRUCTURE == kCascadedControl;
}

void setLabels(ParameterPage& page, const QString& offset, const QString& gain)
{
    page.label("FORWARD_OFFSET")->setText(offset);
    page.label("FORWARD_GAIN")->setText(gain);
}

class ControlRules final : public PageRules {
public:
    // Locks the fields the chosen structure has no use for. PI (1) locks only the derivation time,
    // PD (2) the two integration fields, P (0) all four named here; from 3 upwards nothing is
    // locked.
    bool locks(const FieldDef& f, const blocks::ParameterSet& w) const override
    {
        const std::int32_t s = w.CONTROLLER_STRUCTURE;
        if (f.is("INTEGRATION_TIME") || f.is("INTEGRATION_LIMIT")) return s == 0 || s == 2;  // P, PD
        if (f.is("DEAD_BAND")) return s == 0;                                                // P
        if (f.is("DERIVATION_TIME")) return s == 0 || s == 1;                                // P, PI
        return false;
    }

    void opening(ParameterPage& page) const override
    {
        // A set that never held a slave gain gets its smallest value.
        if (page.working().SLAVE_GAIN == 0.0f) page.working().SLAVE_GAIN = 0.01f;
    }

    // Puts the labels in line with the working set. Without a loaded text library and outside
    // cascaded control they are left as they are.
    void refreshed(ParameterPage& page) const override
    {
        if (cascaded(page.working())) {
            setLabels(page, UiContext::builtIn(text::id::SlaveOffset),
                      UiContext::builtIn(text::id::SlaveGain));
        } else if (page.ui().texts().libraryLoaded()) {
            setLabels(page, page.text(text::id::ForwardOffset), page.text(text::id::ForwardGain));
        }
    }

    // Index is the clicked structure. Cascaded control clears the feedback flag and any other
    // structure sets it again, so going from 6 to 1 brings the flag back to 1.
    void clicked(ParameterPage& page, const FieldDef& f, int index) const override
    {
        if (!f.is("CONTROLLER_STRUCTURE")) return;
        Workspace& ws = page.workspace();
        // The flag is found by its field name, which must stay the same as the one on the analog
        // page.
        const int feedbackFlag = files::parameter_profile::flagIndex("FEEDBACK_SELECT");
        if (index == kCascadedControl) {
            // The scope set-up reads the structure from the current set, before the dialog closes.
            ws.parameterSet.CONTROLLER_STRUCTURE = kCascadedControl;
            page.refresh();
            ws.showFlags.Flags[feedbackFlag] = 0;
            setLabels(page, UiContext::builtIn(text::id::SlaveOffset),
                      UiContext::builtIn(text::id::SlaveGain));
        } else {
            ws.showFlags.Flags[feedbackFlag] = 1;
            setLabels(page, UiContext::builtIn(text::id::ForwardOffset),
                      UiContext::builtIn(text::id::ForwardGain));
        }
        // Comes after the flag and labels are set. With a text library loaded, refreshed() can
        // then replace the built-in forward labels by the library's.
        page.refresh();
    }

    // Returning true tells the page that the step is done. False, for other fields or structures,
    // leaves it to the usual handling.
    bool spin(ParameterPage& page, const FieldDef& f, int change) const override
    {
        if (!f.is("FORWARD_GAIN") || !cascaded(page.working())) return false;
        // The box shows the slave gain; its focus loss stores what it shows into FORWARD_GAIN.
        SpinButton* spin = page.spin("FORWARD_GAIN");
        // The step is limited to 1 to 100, so the slave gain cannot be spun down to 0, the value
        // opening() takes for unset.
        const int position = values::stepPosition(spin->position(), change, kSlaveGainLower, kSlaveGainUpper);
        spin->setPosition(position);
        page.working().SLAVE_GAIN = kHundredths.floatValue(position);
        QLineEdit* edit = page.edit("FORWARD_GAIN");
        // The text is made from the stored value, with two decimals: position 25 shows as 0.25.
        edit->setText(QString::fromStdString(values::format("%1.2f", double{page.working().SLAVE_GAIN})));
        edit->setFocus(Qt::OtherFocusReason);
        // Puts the text cursor behind the number without selecting it.
        edit->end(false);
        return true;
    }
};

const ControlRules kRules{};

const PageDef kPage{120, {0, text::id::ControlTab, "Control"}, kFields, {}, 2, &kRules};

}  // namespace

const PageDef& controlPage()
{
    return kPage;
}

}  // namespace pl::ui
