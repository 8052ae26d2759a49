#pragma once
#include <span>
#include <string_view>

#include "blocks/ParameterCatalog.h"
#include "values/ValueRules.h"

namespace pl::blocks {
struct ParameterSet;
}

namespace pl::ui {

class PageRules;

// A caption, label or button text of a page: the control's id, the numbered text that
// replaces it while a language library is loaded (kNoText: never replaced) and the page's own text.
inline constexpr unsigned kNoText = 0;
struct Caption {
    int id = 0;
    unsigned text = kNoText;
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

// One field of a page and its controls. Label, range, step and display format are the
// catalog's (blocks::ParameterField); the table gives the controls.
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

namespace page_rows {

constexpr int rounded(double v)
{
    return static_cast<int>(v < 0 ? v - 0.5 : v + 0.5);
}

// One spin position per step of the field.
constexpr values::SpinScale scaleOf(const blocks::ParameterField& f)
{
    if (f.step >= 1) return {1, rounded(f.step)};
    return {rounded(1 / f.step), 1};
}

// The field's label: its numbered text and the pages' own text, on the control `id`.
constexpr Caption captionOf(const blocks::ParameterField& f, int id)
{
    return {id, f.shown.caption, f.shown.own};
}

constexpr FieldDef placed(FieldDef::Kind kind, const char* field, int captionId, int device, int column,
                          int frame)
{
    return {.kind = kind,
            .field = field,
            .caption = captionOf(blocks::catalog::field(field), captionId),
            .device = device,
            .column = column,
            .frame = frame};
}

}  // namespace page_rows

// Rows of the page tables: which field stands where, on which controls. Labels, ranges, steps
// and the snapping rule come from the parameter catalog.
constexpr FieldDef number(const char* field, int label, int edit, int device, int spin, int column,
                          int frame = -1)
{
    const blocks::ParameterField& f = blocks::catalog::field(field);
    FieldDef d = page_rows::placed(FieldDef::Kind::Number, field, label, device, column, frame);
    d.edit = edit;
    d.spin = spin;
    d.scale = page_rows::scaleOf(f);
    d.lower = page_rows::rounded(f.min / f.step);
    d.upper = page_rows::rounded(f.max / f.step);
    d.finish = f.snaps ? Finish::Snap : Finish::None;
    return d;
}

constexpr FieldDef group(const char* field, int caption, std::span<const ButtonDef> buttons, int device,
                         int column, int frame = -1)
{
    FieldDef d = page_rows::placed(FieldDef::Kind::Group, field, caption, device, column, frame);
    d.buttons = buttons;
    return d;
}

// A group whose buttons stand in two columns.
constexpr FieldDef wideGroup(const char* field, int caption, std::span<const ButtonDef> buttons, int device,
                             int column, int frame = -1)
{
    FieldDef f = group(field, caption, buttons, device, column, frame);
    f.buttonColumns = 2;
    return f;
}

// A group under a label instead of its own frame.
constexpr FieldDef labelledGroup(const char* field, int label, std::span<const ButtonDef> buttons, int device,
                                 int column, int frame = -1)
{
    FieldDef f = group(field, label, buttons, device, column, frame);
    f.labelCaption = true;
    return f;
}

constexpr FieldDef list(const char* field, int label, int list, int count, int device, int column,
                        int frame = -1)
{
    FieldDef d = page_rows::placed(FieldDef::Kind::List, field, label, device, column, frame);
    d.list = list;
    d.count = count;
    return d;
}

constexpr FieldDef value(const char* field, int frame, int device, Caption note, int column)
{
    FieldDef d = page_rows::placed(FieldDef::Kind::Value, field, frame, device, column, -1);
    d.note = note;
    return d;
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
