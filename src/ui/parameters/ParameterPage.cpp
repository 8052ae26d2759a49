/*
 * Builds the widgets of one parameter page from its PageDef table and moves values between them,
 * the working parameter set and the set reported by the valve. The constructor creates the
 * widgets, but refreshing, gathering and enabling do nothing until open() has run. Typed text is
 * stored when its box loses the focus, while steps, clicks and list choices are stored at once;
 * the store steps end by emitting stored(). The valve's set is read here for display and
 * comparison only, and only while the session's engine is idle. An optional PageRules object can
 * lock fields, take over spin steps and act after clicks and refreshes.
 */
#include "parameters/ParameterPage.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>

#include "Workspace.h"
#include "blocks/ParameterField.h"
#include "files/ParameterProfile.h"
#include "parameters/ColoredButton.h"
#include "parameters/ColoredEdit.h"
#include "parameters/PageRules.h"
#include "session/ValveSession.h"
#include "shell/UiContext.h"
#include "text/TextIds.h"
#include "values/ParameterDiff.h"
#include "values/ParameterDisplay.h"
#include "values/ValueRules.h"
#include "widgets/SpinButton.h"

namespace pl::ui {

namespace {

using Kind = FieldDef::Kind;

QString fromStd(const std::string& s)
{
    return QString::fromStdString(s);
}

QString controlName(const FieldDef& f, const char* part)
{
    return QString::fromLatin1(f.field) + QLatin1Char('_') + QLatin1String(part);
}

// The object name lets placeOf() find a frame again later; a control id of 0 means the widget has
// none, so no property is set.
void tag(QWidget* w, int controlId, const QString& name)
{
    w->setObjectName(name);
    if (controlId != 0) w->setProperty("controlId", controlId);
}

// A caption as a sentence names it: without its shortcut mark, colon and line breaks.
QString pageCaptionAsNamed(QString text)
{
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // simplified() trims the ends first, so a colon followed by blanks is already the last
    // character when the loop looks for it. The final trim drops a blank that stood before the
    // colon: "&Gain :\n" becomes "Gain :" and then "Gain".
    text = text.simplified();
    while (text.endsWith(QLatin1Char(':'))) text.chop(1);
    return text.trimmed();
}

// A null pointer or another kind of widget gives an empty string, which placeOf() treats as a
// field without a caption of its own.
QString pageCaptionShownBy(const QWidget* w)
{
    if (const auto* label = qobject_cast<const QLabel*>(w)) return pageCaptionAsNamed(label->text());
    if (const auto* box = qobject_cast<const QGroupBox*>(w)) return pageCaptionAsNamed(box->title());
    return {};
}

// Wide enough for the longest text a box of this field shows.
int boxWidth(const QWidget* w, int characters)
{
    // Measured with the widget's own font, so the width follows the font size: with a zero 8
    // pixels wide, 7 characters give 8 * 7 + 12 = 68 pixels.
    return w->fontMetrics().horizontalAdvance(QLatin1Char('0')) * characters + 12;
}

}  // namespace

// The widgets belonging to one table row. Pointers stay null for parts that the field's kind
// lacks, so loops over all fields test for null before using a part. The widgets belong to the Qt
// parent and are not deleted through this struct.
struct ParameterPage::Controls {
    const FieldDef* def = nullptr;
    // The catalog's description of the field, whose member pointers select the value in both the
    // working set and the valve's set.
    const blocks::ParameterField* field = nullptr;
    // A negative index keeps the field disabled, because updateEnabling() demands a flag that
    // exists and is set.
    int flag = -1;  // ShowFlags index
    QWidget* caption = nullptr;
    QLineEdit* edit = nullptr;
    SpinButton* spin = nullptr;
    ColoredEdit* device = nullptr;
    QComboBox* list = nullptr;
    // Indexed by the value a button stores, not by its place in the table, so numbers without a
    // button leave null entries.
    std::vector<ColoredButton*> buttons;
};

// The table's rows must outlive the page, since the controls and signal handlers keep pointers to
// them. No values are shown yet; that is left to open().
ParameterPage::ParameterPage(const PageDef& def, UiContext& ui, blocks::ParameterSet& working,
                             QWidget* parent)
    : QWidget(parent), def_(def), ui_(ui), working_(working)
{
    setObjectName(QStringLiteral("page%1").arg(def.resource));
    build();
}

ParameterPage::~ParameterPage()
{
    // The boxes outlive this object by a moment; a focus change then must not reach it.
    for (const Controls& c : controls_) {
        if (c.edit != nullptr) c.edit->removeEventFilter(this);
        if (c.list != nullptr) c.list->removeEventFilter(this);
    }
}

Workspace& ParameterPage::workspace() const
{
    return ui_.workspace();
}

QString ParameterPage::text(unsigned n) const
{
    return ui_.text(n);
}

// The numbered text is used only if the caption has one and a language library is loaded.
// Otherwise the table's own text is taken, which must be UTF-8.
QString ParameterPage::captionText(const Caption& caption) const
{
    if (caption.text != 0 && ui_.texts().libraryLoaded()) return ui_.text(caption.text);
    return QString::fromUtf8(caption.own);
}

// ---- building ----

QBoxLayout* ParameterPage::container(const FieldDef& f, const std::vector<QVBoxLayout*>& columns,
                                     QVBoxLayout* below, std::vector<QBoxLayout*>& frames)
{
    if (f.frame < 0) return columns[static_cast<std::size_t>(f.column)];
    // A reference to the slot, so assigning the new layout below also records it. The first field
    // of a frame creates the box, and later fields of that frame get the same layout back.
    QBoxLayout*& frame = frames[static_cast<std::size_t>(f.frame)];
    if (frame == nullptr) {
        const FrameDef& def = def_.frames[static_cast<std::size_t>(f.frame)];
        auto* box = new QGroupBox(captionText(def.caption), this);
        tag(box, def.caption.id, QStringLiteral("frame%1").arg(def.caption.id));
        if (def.below) {
            frame = new QHBoxLayout(box);
            below->addWidget(box);
        } else {
            frame = new QVBoxLayout(box);
            // The first field listed for a frame decides its column; the column numbers of later
            // fields in the same frame are not looked at.
            columns[static_cast<std::size_t>(f.column)]->addWidget(box);
        }
    }
    return frame;
}

void ParameterPage::build()
{
    auto* page = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    page->addLayout(row);
    auto* below = new QVBoxLayout;
    page->addLayout(below);
    page->addStretch(1);
    std::vector<QVBoxLayout*> columns;
    for (int i = 0; i < def_.columns; ++i) {
        auto* column = new QVBoxLayout;
        row->addLayout(column);
        columns.push_back(column);
    }
    std::vector<QBoxLayout*> frames(def_.frames.size(), nullptr);

    // Numbers and lists that follow each other in one place share a grid, so their boxes line
    // up: the last grid of each place, null once something else was placed after it.
    std::vector<std::pair<QBoxLayout*, QGridLayout*>> grids;
    controls_.reserve(def_.fields.size());
    for (const FieldDef& f : def_.fields) {
        Controls c;
        c.def = &f;
        // Each name in a page table has to exist in the catalog, because the refresh and store
        // steps reach the value through this description.
        c.field = blocks::findParameterField(f.field);
        c.flag = files::parameter_profile::flagIndex(f.field);
        QBoxLayout* into = container(f, columns, below, frames);
        const bool inGrid = f.kind == Kind::Number || f.kind == Kind::List;
        // There is one entry per target layout, so fields of different columns may alternate in
        // the table without breaking up each other's grids.
        auto last =
            std::find_if(grids.begin(), grids.end(), [into](const auto& g) { return g.first == into; });
        if (last == grids.end()) last = grids.insert(grids.end(), {into, nullptr});
        if (inGrid && last->second == nullptr) {
            last->second = new QGridLayout;
            last->second->setColumnStretch(0, 1);
            // The column of the valve's values is headed once per grid.
            auto* heading = new QLabel(text(text::id::Valve), this);
            heading->setObjectName(QStringLiteral("valveHeading"));
            // Row 0 is taken by this heading and column 3 holds the valve's boxes. Columns 0 to 2
            // are for the label, the edit box and the spin button.
            last->second->addWidget(heading, 0, 3, Qt::AlignHCenter);
            into->addLayout(last->second);
        }
        QGridLayout* grid = inGrid ? last->second : nullptr;
        // A group or value box ends the current grid of its place. Two numbers, a group and
        // another number in one column thus give one grid with two rows, the group, and a second
        // grid with its own heading; otherwise the last number would appear above the group.
        if (!inGrid) last->second = nullptr;
        switch (f.kind) {
            case Kind::Number:
                buildNumber(c, grid);
                break;
            case Kind::List:
                buildList(c, grid);
                break;
            case Kind::Group:
                buildGroup(c, into);
                break;
            case Kind::Value:
                buildValue(c, into);
                break;
        }
        // The local entry is moved from here, so signal handlers made while building must not
        // refer to it.
        controls_.push_back(std::move(c));
    }
    // The stretch takes up spare height, so a short column keeps its fields at the top beside a
    // taller one.
    for (QVBoxLayout* column : columns) column->addStretch(1);
}

QLabel* ParameterPage::addCaption(Controls& c)
{
    const FieldDef& f = *c.def;
    auto* label = new QLabel(captionText(f.caption), this);
    tag(label, f.caption.id, controlName(f, "label"));
    c.caption = label;
    return label;
}

// The valve's value beside the edited one: read-only and out of the tab order; a box that
// shares its row with a heading takes the rest of the row instead of a fixed width.
void ParameterPage::addDeviceBox(Controls& c, bool fixedWidth)
{
    const FieldDef& f = *c.def;
    c.device = new ColoredEdit(this);
    tag(c.device, f.device, controlName(f, "device"));
    c.device->setReadOnly(true);
    c.device->setFocusPolicy(Qt::NoFocus);
    if (fixedWidth) c.device->setFixedWidth(boxWidth(c.device, 7));
}

void ParameterPage::buildNumber(Controls& c, QGridLayout* grid)
{
    const FieldDef& f = *c.def;
    QLabel* label = addCaption(c);
    c.edit = new QLineEdit(this);
    tag(c.edit, f.edit, controlName(f, "edit"));
    c.edit->setFixedWidth(boxWidth(c.edit, 7));
    // The filter brings the box's focus loss, which stores the text, and its up and down keys to
    // eventFilter().
    c.edit->installEventFilter(this);
    label->setBuddy(c.edit);
    c.spin = new SpinButton(this);
    tag(c.spin, f.spin, controlName(f, "spin"));
    c.spin->setRange(f.lower, f.upper);
    // The handler captures the pointer to the table row, which stays valid, and not the entry c,
    // which is moved into controls_ after this method returns.
    const FieldDef* def = c.def;
    connect(c.spin, &SpinButton::stepped, this, [this, def](int change) { stepSpin(*def, change); });
    addDeviceBox(c);

    // rowCount() is one past the last row in use. With the heading in row 0, the first field lands
    // in row 1.
    const int at = grid->rowCount();
    grid->addWidget(label, at, 0);
    grid->addWidget(c.edit, at, 1);
    grid->addWidget(c.spin, at, 2);
    grid->addWidget(c.device, at, 3);
}

void ParameterPage::buildList(Controls& c, QGridLayout* grid)
{
    const FieldDef& f = *c.def;
    QLabel* label = addCaption(c);
    // The list stays empty here because refreshField() fills it on every refresh. Qt sends
    // activated only for a choice by the user, so refilling the list does not store anything.
    c.list = new QComboBox(this);
    tag(c.list, f.list, controlName(f, "list"));
    c.list->setEditable(false);
    c.list->installEventFilter(this);
    label->setBuddy(c.list);
    const FieldDef* def = c.def;
    // Storing on a choice as well as on focus loss keeps the marking current.
    connect(c.list, &QComboBox::activated, this, [this, def] { storeList(*def); });
    addDeviceBox(c);
    const int at = grid->rowCount();
    grid->addWidget(label, at, 0);
    // Spans the columns of the edit box and the spin button, which keeps the valve's boxes of
    // lists and numbers aligned in column 3.
    grid->addWidget(c.list, at, 1, 1, 2);
    grid->addWidget(c.device, at, 3);
}

void ParameterPage::buildGroup(Controls& c, QBoxLayout* into)
{
    const FieldDef& f = *c.def;
    QVBoxLayout* buttons = nullptr;
    if (f.labelCaption) {
        auto* label = new QLabel(captionText(f.caption), this);
        tag(label, f.caption.id, controlName(f, "label"));
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        c.caption = label;
        auto* stack = new QVBoxLayout;
        stack->addWidget(label);
        buttons = new QVBoxLayout;
        buttons->setContentsMargins(label->fontMetrics().averageCharWidth() * 2, 0, 0, 0);
        stack->addLayout(buttons);
        into->addLayout(stack);
    } else {
        auto* box = new QGroupBox(captionText(f.caption), this);
        tag(box, f.caption.id, controlName(f, "group"));
        c.caption = box;
        buttons = new QVBoxLayout(box);
        into->addWidget(box);
    }
    buttons->setSpacing(2);
    // Buttons (with their headings) fill the columns top to bottom.
    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(2);
    buttons->addLayout(grid);
    // Rounded up, so the earlier columns take the surplus: 7 buttons in 2 columns give (7 + 2 - 1)
    // / 2 = 4, that is 4 and then 3.
    const int perColumn =
        static_cast<int>((f.buttons.size() + static_cast<std::size_t>(f.buttonColumns) - 1) /
                         static_cast<std::size_t>(f.buttonColumns));
    int row = 0;
    int column = 0;
    const FieldDef* def = c.def;
    for (const ButtonDef& b : f.buttons) {
        if (row == perColumn) {
            row = 0;
            ++column;
        }
        if (b.heading.id != 0) {
            auto* heading = new QLabel(captionText(b.heading), this);
            tag(heading, b.heading.id, controlName(f, "heading") + QString::number(b.index));
            QFont italic = heading->font();
            italic.setItalic(true);
            heading->setFont(italic);
            grid->addWidget(heading, 2 * row, column);
        }
        auto* button = new ColoredButton(captionText(b.caption), this);
        tag(button, b.caption.id, QString::fromLatin1(f.field) + QLatin1Char('_') + QString::number(b.index));
        // Exclusive by the page's own rule, so a value outside the list can check none.
        button->setAutoExclusive(false);
        const int index = b.index;
        // Qt sends clicked for user action but not for setChecked(), so a refresh that checks
        // buttons does not come back here as a store.
        connect(button, &QAbstractButton::clicked, this, [this, def, index] { clickButton(*def, index); });
        // Every button owns two grid rows, the even one for an optional heading and the odd one
        // for itself. The button with row 3 stands in grid row 7, with its heading in 6, so
        // buttons line up across columns whether or not they have headings.
        grid->addWidget(button, 2 * row + 1, column);
        ++row;
        // Only grows the vector, so the table may list its indices in any order and with gaps.
        if (static_cast<std::size_t>(b.index) >= c.buttons.size())
            c.buttons.resize(static_cast<std::size_t>(b.index) + 1, nullptr);
        c.buttons[static_cast<std::size_t>(b.index)] = button;
    }
    addDeviceBox(c, false);
    auto* deviceRow = new QHBoxLayout;
    auto* heading = new QLabel(text(text::id::Valve), this);
    heading->setObjectName(QStringLiteral("valveHeading"));
    deviceRow->addWidget(heading);
    deviceRow->addWidget(c.device, 1);
    buttons->addSpacing(4);
    buttons->addLayout(deviceRow);
}

// A value row gets only a caption and the valve's box. With nothing to edit, gather() skips it and
// updateEnabling() finds no part to switch.
void ParameterPage::buildValue(Controls& c, QBoxLayout* into)
{
    const FieldDef& f = *c.def;
    auto* box = new QGroupBox(captionText(f.caption), this);
    tag(box, f.caption.id, controlName(f, "group"));
    c.caption = box;
    auto* layout = new QVBoxLayout(box);
    addDeviceBox(c);
    layout->addWidget(c.device);
    if (f.note.id != 0) {
        auto* note = new QLabel(captionText(f.note), this);
        tag(note, f.note.id, controlName(f, "note"));
        layout->addWidget(note);
    }
    into->addWidget(box);
}

// ---- the three page operations ----

void ParameterPage::open()
{
    if (open_) return;
    // Must be set before the calls below, since refresh() and updateEnabling() return at once
    // while it is false.
    open_ = true;
    if (def_.rules != nullptr) def_.rules->opening(*this);
    refresh();
    updateEnabling();
}

bool ParameterPage::valveSettled() const
{
    // A running action may be filling the valve's set: it is read only once the engine is done.
    return ui_.session().engineIdle();
}

// Updates only the valve's side: its boxes and the marking of buttons. Text being typed and the
// working values stay untouched, unlike with refresh().
void ParameterPage::refreshValve()
{
    if (!open_ || !valveSettled()) return;
    for (Controls& c : controls_) showValve(c);
}

void ParameterPage::showValve(Controls& c)
{
    // Tested here as well because refreshField() calls this without a check. While the engine is
    // busy, the box keeps its previous text and colour.
    if (!valveSettled()) return;
    if (c.def->kind == Kind::Group) markGroup(c);
    c.device->setText(deviceText(*c.field));
    markDevice(c);
}

bool ParameterPage::readValid() const
{
    return ui_.workspace().deviceParameterSet.READ_VALID == 1;
}

QString ParameterPage::deviceText(const blocks::ParameterField& f) const
{
    // Until a valid read has taken place the valve's set holds nothing to show, so a placeholder
    // text stands in the box.
    if (!readValid()) return text(text::id::NoValue);
    return fromStd(values::shownValue(f, ui_.workspace().deviceParameterSet,
                                      [this](unsigned n) { return ui_.text(n).toStdString(); }));
}

// Overwrites the widgets from the working set, so typed text that has not been stored is lost;
// gather() has to run first if it is to be kept. The page's rules come last and can adjust what
// the refresh has shown.
void ParameterPage::refresh()
{
    if (!open_) return;
    for (Controls& c : controls_) refreshField(c);
    if (def_.rules != nullptr) def_.rules->refreshed(*this);
}

void ParameterPage::refreshField(Controls& c)
{
    const blocks::ParameterField& f = *c.field;
    const FieldDef& s = *c.def;
    switch (s.kind) {
        case Kind::Number:
            if (f.isFloat()) {
                const float v = working_.*f.floatField;
                c.edit->setText(fromStd(values::format(f.format, double{v})));
                // A snapping field takes its position from the same 0.05 grid function as in
                // storeNumber(), so both paths give one value the same position.
                c.spin->setPosition(s.finish == Finish::Snap ? values::twentieths(v) : s.scale.position(v));
            } else {
                const std::int32_t v = working_.*f.intField;
                c.edit->setText(fromStd(values::format(f.format, v)));
                c.spin->setPosition(s.scale.position(v));
            }
            c.spin->setRange(s.lower, s.upper);
            break;
        case Kind::List: {
            const auto lookup = [this](unsigned n) { return ui_.text(n).toStdString(); };
            // Filled anew each time, so the entries follow the language texts that are loaded now.
            c.list->clear();
            for (int i = 0; i < s.count; ++i) c.list->addItem(fromStd(values::listText(f, i, lookup)));
            const std::int32_t index = working_.*f.intField;
            // A value outside the list selects nothing, and storeList() then leaves it alone. With
            // 3 entries, a working value of 7 shows a blank list and is still 7 after gather().
            c.list->setCurrentIndex(index >= 0 && index < s.count ? index : -1);
            break;
        }
        case Kind::Group: {
            const std::int32_t index = working_.*f.intField;
            for (std::size_t i = 0; i < c.buttons.size(); ++i) {
                // An index without a button unchecks them all; storeGroup() finds none checked and
                // keeps the working value.
                if (c.buttons[i] != nullptr) c.buttons[i]->setChecked(static_cast<std::int32_t>(i) == index);
            }
            break;
        }
        case Kind::Value:
            break;
    }
    showValve(c);
}

void ParameterPage::markGroup(const Controls& c)
{
    if (!valveSettled()) return;
    const blocks::ParameterSet& device = ui_.workspace().deviceParameterSet;
    const std::int32_t reported = device.*c.field->intField;
    // Compares the stored indices directly. With 1 in the working set and 2 reported, button 2
    // turns red; once both are 2 it goes back to grey. A reported index without a button marks
    // nothing.
    const bool differs = reported != working_.*c.field->intField;
    for (std::size_t i = 0; i < c.buttons.size(); ++i) {
        if (c.buttons[i] == nullptr) continue;
        const bool isReported = readValid() && static_cast<std::int32_t>(i) == reported;
        c.buttons[i]->setBackgroundColor(isReported && differs ? kColorRed : kColorGrey);
    }
}

void ParameterPage::markDevice(const Controls& c)
{
    // Groups mark the valve's button; every other field marks its box with the valve's value.
    if (!valveSettled()) return;
    const bool marks = c.def->kind == Kind::Number || c.def->kind == Kind::List;
    // Without a valid read there is nothing to compare with, so the box stays white.
    const bool differs = marks && readValid() &&
                         values::shownValuesDiffer(*c.field, working_, ui_.workspace().deviceParameterSet);
    c.device->setBackgroundColor(differs ? kColorRed : kColorWhite);
}

// Runs the store step of every editable field, which also picks up text in a box that still has
// the focus. Each step that stores emits stored(), so one call can send the signal many times.
void ParameterPage::gather()
{
    if (!open_) return;
    for (const Controls& c : controls_) {
        switch (c.def->kind) {
            case Kind::Number:
                storeNumber(*c.def);
                break;
            case Kind::List:
                storeList(*c.def);
                break;
            case Kind::Group:
                storeGroup(*c.def);
                break;
            case Kind::Value:
                break;
        }
    }
}

void ParameterPage::updateEnabling()
{
    if (!open_) return;
    const Workspace& ws = ui_.workspace();
    // Either condition locks the whole page: a session that is not idle, or a PARAMETER_SETTING of
    // 1 in the working set.
    const bool locked = !ui_.session().idle() || working_.PARAMETER_SETTING == 1;
    for (const Controls& c : controls_) {
        const bool flag = c.flag >= 0 && ws.showFlags.Flags[c.flag] == 1;
        // All three conditions must hold: page not locked, show flag set, and no objection from
        // the page's rules. The rules look at the working values, and the store steps do not call
        // this method, so it has to be run again after a change that affects them. The valve's
        // boxes are left out and stay readable.
        const bool enabled =
            !locked && flag && !(def_.rules != nullptr && def_.rules->locks(*c.def, working_));
        if (c.edit != nullptr) c.edit->setEnabled(enabled);
        if (c.spin != nullptr) c.spin->setEnabled(enabled);
        if (c.list != nullptr) c.list->setEnabled(enabled);
        for (ColoredButton* b : c.buttons) {
            if (b != nullptr) b->setEnabled(enabled);
        }
    }
}

// ---- store steps ----

void ParameterPage::storeNumber(const FieldDef& def)
{
    Controls* c = controls(def.field);
    const blocks::ParameterField& f = *c->field;
    const std::string typed = c->edit->text().toStdString();
    QString shown;
    if (f.isFloat()) {
        // The edit rule receives the raw text together with the field's limits, and its result,
        // not the text, is what gets stored and shown.
        float v = values::decimalEditRule(typed, f.min, f.max);
        int position = def.scale.position(v);
        if (def.finish == Finish::Snap) {
            // Position and value are both moved onto the grid, so the spin button and the working
            // set agree.
            position = values::twentieths(v);
            v = values::snapToTwentieths(v);
        }
        working_.*f.floatField = v;
        shown = fromStd(values::format(f.format, double{v}));
        c->spin->setPosition(position);
    } else {
        const auto v = values::integerEditRule(typed, static_cast<std::int32_t>(f.min),
                                               static_cast<std::int32_t>(f.max));
        working_.*f.intField = v;
        shown = QString::number(v);
        c->spin->setPosition(def.scale.position(v));
    }
    // setText() clears the undo history of the box, so it is skipped when the text already reads
    // as stored.
    if (c->edit->text() != shown) c->edit->setText(shown);
    c->edit->end(false);
    markDevice(*c);
    emit stored();
}

void ParameterPage::storeList(const FieldDef& def)
{
    Controls* c = controls(def.field);
    const int index = c->list->currentIndex();
    if (index < 0) return;
    working_.*c->field->intField = index;
    markDevice(*c);
    emit stored();
}

void ParameterPage::storeGroup(const FieldDef& def)
{
    Controls* c = controls(def.field);
    for (std::size_t i = 0; i < c->buttons.size(); ++i) {
        if (c->buttons[i] != nullptr && c->buttons[i]->isChecked()) {
            working_.*c->field->intField = static_cast<std::int32_t>(i);
            emit stored();
            return;
        }
    }
}

void ParameterPage::stepSpin(const FieldDef& def, int change)
{
    // A rule that returns true has handled the step completely: nothing below runs, so storing the
    // value and any signal are then up to the rule.
    if (def_.rules != nullptr && def_.rules->spin(*this, def, change)) return;
    Controls* c = controls(def.field);
    const blocks::ParameterField& f = *c->field;
    // The step is taken in whole positions and converted afterwards, so repeated steps do not add
    // up rounding errors. With a field step of 0.1, position 25 stands for 2.5 and one step up
    // gives 26, or 2.6.
    const int position = values::stepPosition(c->spin->position(), change, def.lower, def.upper);
    c->spin->setPosition(position);
    if (f.isFloat()) {
        const float v = def.scale.floatValue(position);
        working_.*f.floatField = v;
        c->edit->setText(fromStd(values::format(f.format, double{v})));
    } else {
        const std::int32_t v = def.scale.intValue(position);
        working_.*f.intField = v;
        c->edit->setText(fromStd(values::format(f.format, v)));
    }
    // The box that had the focus runs its own rule as it loses it.
    c->edit->setFocus(Qt::OtherFocusReason);
    c->edit->end(false);
    markDevice(*c);
    emit stored();
}

void ParameterPage::clickButton(const FieldDef& def, int index)
{
    Controls* c = controls(def.field);
    for (std::size_t i = 0; i < c->buttons.size(); ++i) {
        // Replaces the automatic exclusion switched off in buildGroup(). It also checks the
        // clicked button again, since a second click on a chosen button would otherwise uncheck
        // it.
        if (c->buttons[i] != nullptr) c->buttons[i]->setChecked(static_cast<int>(i) == index);
    }
    // Stored before the rule runs, so the rule already sees the new index. The marking follows the
    // rule and so takes in any change it makes to this field.
    working_.*c->field->intField = index;
    if (def_.rules != nullptr) def_.rules->clicked(*this, def, index);
    // The valve's button shows at once whether the choice now differs from it.
    markGroup(*c);
    emit stored();
}

bool ParameterPage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        if (Controls* c = controlsOf(watched)) {
            // The event is passed on below after storing, so the box still does its own focus
            // handling.
            if (watched == c->edit) storeNumber(*c->def);
            if (watched == c->list) storeList(*c->def);
        }
    } else if (event->type() == QEvent::KeyPress) {
        // Up and down in an edit box work its spin button.
        const int key = static_cast<QKeyEvent*>(event)->key();
        Controls* c = controlsOf(watched);
        if (c != nullptr && watched == c->edit && (key == Qt::Key_Up || key == Qt::Key_Down)) {
            // Goes the same way as a click on the spin button, so the page's rules and the limits
            // apply to the keys too.
            stepSpin(*c->def, key == Qt::Key_Up ? +1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- lookups ----

ParameterPage::Controls* ParameterPage::controls(std::string_view name) const
{
    // Returns the first row with this name, or null if the page has no such field. The cast lets
    // const lookups hand out entries that the store steps can pass on and change.
    for (const Controls& c : controls_) {
        if (c.def->is(name)) return const_cast<Controls*>(&c);
    }
    return nullptr;
}

ParameterPage::Controls* ParameterPage::controlsOf(const QObject* widget) const
{
    for (const Controls& c : controls_) {
        // Only edit boxes and lists are compared, as these are the widgets on which the event
        // filter is installed.
        if (widget == c.edit || widget == c.list) return const_cast<Controls*>(&c);
    }
    return nullptr;
}

const FieldDef* ParameterPage::field(std::string_view name) const
{
    const Controls* c = controls(name);
    return c != nullptr ? c->def : nullptr;
}

// The member pointer picks the part to return. Null means either that the field is not on this
// page or that its kind lacks the part, as with edit() for a radio group.
template <class Widget>
Widget* ParameterPage::part(std::string_view name, Widget* Controls::*member) const
{
    const Controls* c = controls(name);
    return c != nullptr ? c->*member : nullptr;
}

QLabel* ParameterPage::label(std::string_view name) const
{
    // A group with its own frame has a QGroupBox as caption, so the cast gives null for it; a
    // labelled group returns its label.
    return qobject_cast<QLabel*>(part(name, &Controls::caption));
}

// Joins the frame's title and the field's caption, so a frame "LED" and a caption "Green:" give
// "LED › Green". If one of them is empty, the other stands alone without a separator.
QString ParameterPage::placeOf(std::string_view name) const
{
    const Controls* c = controls(name);
    if (c == nullptr) return {};
    const QString separator = QStringLiteral(" \u203a ");
    QString place = pageCaptionShownBy(c->caption);
    if (c->def->frame >= 0) {
        const FrameDef& frame = def_.frames[static_cast<std::size_t>(c->def->frame)];
        // Finds the box by the object name that container() gave it, so the two name patterns must
        // stay the same.
        const auto* box = findChild<QGroupBox*>(QStringLiteral("frame%1").arg(frame.caption.id));
        const QString framed = box != nullptr ? pageCaptionAsNamed(box->title()) : QString();
        if (!framed.isEmpty()) place = place.isEmpty() ? framed : framed + separator + place;
    }
    return place;
}

bool ParameterPage::focusField(std::string_view name)
{
    const Controls* c = controls(name);
    if (c == nullptr) return false;
    QWidget* target = c->edit != nullptr ? static_cast<QWidget*>(c->edit) : c->list;
    if (target == nullptr && !c->buttons.empty()) {
        // The first button is the fallback when none is checked, which happens for a working value
        // without a button.
        target = c->buttons.front();
        for (ColoredButton* b : c->buttons) {
            if (b->isChecked()) target = b;
        }
    }
    if (target == nullptr || !target->isEnabled()) return false;
    target->setFocus(Qt::OtherFocusReason);
    if (c->edit != nullptr) c->edit->selectAll();
    // On a page that is not visible, hasFocus() is false although Qt keeps the request for later,
    // so that case counts as success.
    return target->hasFocus() || !isVisible();
}

QWidget* ParameterPage::caption(std::string_view name) const
{
    return part(name, &Controls::caption);
}

QLineEdit* ParameterPage::edit(std::string_view name) const
{
    return part(name, &Controls::edit);
}

SpinButton* ParameterPage::spin(std::string_view name) const
{
    return part(name, &Controls::spin);
}

ColoredEdit* ParameterPage::device(std::string_view name) const
{
    return part(name, &Controls::device);
}

QComboBox* ParameterPage::list(std::string_view name) const
{
    return part(name, &Controls::list);
}

// The index is the value the button stores. A negative index, one past the end or a gap in the
// numbering gives null.
ColoredButton* ParameterPage::button(std::string_view name, int index) const
{
    const Controls* c = controls(name);
    if (c == nullptr || index < 0 || static_cast<std::size_t>(index) >= c->buttons.size()) return nullptr;
    return c->buttons[static_cast<std::size_t>(index)];
}

}  // namespace pl::ui
