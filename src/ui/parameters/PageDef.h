#pragma once
#include <span>
#include <string_view>

#include "values/ValueRules.h"

namespace pl::blocks {
struct ParameterSet;
}

namespace pl::ui {

class PageRules;

// A caption, label or button text of a page: the control's id, the numbered text that
// replaces it while a language library is loaded (0: never replaced) and the page's own text.
struct Caption {
    int id = 0;
    unsigned text = 0;
    const char* own = "";
};

// A radio button of a group: the list position it stands for and its text; a heading, when
// given, stands above it.
struct ButtonDef {
    int index;
    Caption caption;
    Caption heading = {};
};

// What a numeric field does after its edit rule.
enum class Finish {
    None,
    Snap,  // onto the 0.05 grid of the integration time
};

// One field of a page and its controls. Range, step and display format are the record's
// (blocks::ParameterField); the table gives the controls and the spin button's scale.
struct FieldDef {
    enum class Kind {
        Number,  // edit box with spin button
        Group,   // radio group
        List,    // drop-down list whose position is the field's index
        Value,   // read-only box of a value the valve reports
    };
    Kind kind;
    const char* field;  // the ParameterSet field
    Caption caption;    // number and list: the label; group: its frame or label
    int device = 0;     // read-only box with the valve's value
    int column = 0;     // where the page lays the field out
    int frame = -1;     // index into the page's frames, -1 for none

    // Number
    int edit = 0;
    int spin = 0;
    int lower = 0;  // spin positions
    int upper = 0;
    values::SpinScale scale = {};
    Finish finish = Finish::None;

    // Group
    std::span<const ButtonDef> buttons = {};
    bool labelCaption = false;  // the caption is a label above the buttons, not a frame
    int buttonColumns = 1;      // the buttons fill this many columns, top to bottom

    // List
    int list = 0;
    int count = 0;

    // Value
    Caption note = {};

    bool is(std::string_view name) const { return name == field; }
};

// Spin scales: how a position maps onto the field.
inline constexpr values::SpinScale kWhole{1, 1};
inline constexpr values::SpinScale kTens{1, 10};
inline constexpr values::SpinScale kTenths{10, 1};
inline constexpr values::SpinScale kHalves{2, 1};
inline constexpr values::SpinScale kTwentieths{20, 1};
inline constexpr values::SpinScale kHundredths{100, 1};

// Rows of the page tables.
constexpr FieldDef number(const char* field, Caption label, int edit, int device, int spin, int lower,
                          int upper, values::SpinScale scale, int column, int frame = -1,
                          Finish finish = Finish::None)
{
    return {.kind = FieldDef::Kind::Number,
            .field = field,
            .caption = label,
            .device = device,
            .column = column,
            .frame = frame,
            .edit = edit,
            .spin = spin,
            .lower = lower,
            .upper = upper,
            .scale = scale,
            .finish = finish};
}

constexpr FieldDef group(const char* field, Caption caption, std::span<const ButtonDef> buttons, int device,
                         int column, int frame = -1)
{
    return {.kind = FieldDef::Kind::Group,
            .field = field,
            .caption = caption,
            .device = device,
            .column = column,
            .frame = frame,
            .buttons = buttons};
}

// A group whose buttons stand in two columns.
constexpr FieldDef wideGroup(const char* field, Caption caption, std::span<const ButtonDef> buttons,
                             int device, int column, int frame = -1)
{
    FieldDef f = group(field, caption, buttons, device, column, frame);
    f.buttonColumns = 2;
    return f;
}

// A group under a label instead of its own frame.
constexpr FieldDef labelledGroup(const char* field, Caption label, std::span<const ButtonDef> buttons,
                                 int device, int column, int frame = -1)
{
    FieldDef f = group(field, label, buttons, device, column, frame);
    f.labelCaption = true;
    return f;
}

constexpr FieldDef list(const char* field, Caption label, int list, int count, int device, int column,
                        int frame = -1)
{
    return {.kind = FieldDef::Kind::List,
            .field = field,
            .caption = label,
            .device = device,
            .column = column,
            .frame = frame,
            .list = list,
            .count = count};
}

constexpr FieldDef value(const char* field, Caption frame, int device, Caption note, int column)
{
    return {.kind = FieldDef::Kind::Value,
            .field = field,
            .caption = frame,
            .device = device,
            .column = column,
            .note = note};
}

// A frame around several fields: in a column, or below all columns with its fields side by side.
struct FrameDef {
    Caption caption;
    bool below = false;
};

struct PageDef {
    int resource;
    Caption title;  // the tab
    std::span<const FieldDef> fields;
    std::span<const FrameDef> frames;
    int columns;
    const PageRules* rules;  // the page's own rules; null when it has none
};

}  // namespace pl::ui
