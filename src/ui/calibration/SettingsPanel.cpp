/*
 * Builds the settings column of a calibration dialog from a row table and moves values between its
 * boxes and the working copy of the block. The constructor creates the widgets once and keeps a
 * Row for each line that carries a value; show() writes the copy into the boxes, and store()
 * brings typed numbers back, either as a box is left or from collect(). QLineEdit's modified flag
 * links the two directions: setText() clears it, so a box counts as typed into only after the last
 * show().
 */
#include "calibration/SettingsPanel.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "calibration/CalibrationWidgets.h"
#include "shell/DialogBase.h"
#include "shell/UiContext.h"
#include "text/TextIds.h"

namespace pl::ui {

namespace {

namespace cw = calibration_widgets;

constexpr std::array<const char*, 4> kDecimalPointNames = {"decimalPointNo", "decimalPointRight",
                                                           "decimalPointMiddle", "decimalPointLeft"};

// Decimal point radios: the echo's in red, the others dimmed.
const QColor kEchoColour(255, 0, 0);
const QColor kOtherColour(120, 120, 120);

}  // namespace

// The table behind `rows` must outlive the panel, because each Row keeps a pointer to its
// definition and not a copy.
SettingsPanel::SettingsPanel(QWidget* dialog, const UiContext& ui, blocks::CalibrationData& working,
                             std::span<const SettingRowDef> rows, bool decimalPoint)
    : ui_(ui), working_(working)
{
    auto label = [dialog, &ui](const char* name, unsigned n) {
        auto* l = new QLabel(ui.text(n), dialog);
        l->setObjectName(name);
        return l;
    };

    progressGroup_ = new QGroupBox(ui.text(text::id::CalibrationProgress), dialog);
    progressGroup_->setObjectName("progressGroup");
    auto* column = new QVBoxLayout(progressGroup_);
    // One grid, so every target and every valve value stand in one column.
    auto* grid = new QGridLayout;
    column->addLayout(grid);
    int line = 0;
    grid->addWidget(label("targetHeading", text::id::TargetHeading), line, 1, Qt::AlignHCenter);
    grid->addWidget(label("echoHeading", text::id::EchoHeading), line++, 2, Qt::AlignHCenter);

    rows_.reserve(rows.size());
    for (const SettingRowDef& def : rows) {
        QLabel* name = label(def.label, def.text);
        // A heading spans all three columns and gets no Row, so show(), collect() and findTarget()
        // never meet it.
        if (def.isHeading()) {
            QFont bold = name->font();
            bold.setBold(true);
            name->setFont(bold);
            grid->addWidget(name, line++, 0, 1, 3);
            continue;
        }
        Row row{&def, name, def.target != nullptr ? cw::makeEdit(dialog, def.target) : nullptr,
                cw::makeEcho(dialog, def.echo)};
        grid->addWidget(row.label, line, 0);
        if (row.target != nullptr) grid->addWidget(row.target, line, 1);
        grid->addWidget(row.echo, line++, 2);
        if (def.hidden) {
            row.label->setVisible(false);
            row.echo->setVisible(false);
        }
        rows_.push_back(row);
        if (row.target != nullptr) {
            // The lambda holds its own copy of the Row, since a reference to the loop's local
            // would dangle. It also captures `this`, so the panel must stay at its address while
            // the box lives.
            QObject::connect(row.target, &QLineEdit::editingFinished, progressGroup_, [this, row] {
                if (row.def->storeWhenLeft || row.target->isModified()) store(row);
            });
        }
    }

    if (decimalPoint) {
        auto* group = new QGroupBox(ui.text(text::id::DecimalPoint), dialog);
        group->setObjectName("decimalPointGroup");
        decimalPointButtons_ = new QButtonGroup(dialog);
        auto* points = new QHBoxLayout(group);
        for (int i = 0; i < 4; ++i) {
            const auto at = static_cast<std::size_t>(i);
            // The button ids 0 to 3 are the block's DecimalPoint numbers, and the captions rely on
            // four consecutive text ids starting at DecimalPointNo.
            auto* b = new QRadioButton(ui.text(text::id::DecimalPointNo + static_cast<unsigned>(i)), group);
            b->setObjectName(kDecimalPointNames[at]);
            decimalPointButtons_->addButton(b, i);
            points->addWidget(b);
            decimalPoint_[at] = b;
        }
        column->addWidget(group);
    }
    column->addStretch(1);
}

void SettingsPanel::show()
{
    const QString none = ui_.text(text::id::NoValue);
    for (const Row& row : rows_) {
        const SettingRowDef& d = *row.def;
        if (row.target != nullptr) row.target->setText(QString::number(working_.*d.targetField));
        row.echo->setText(working_.*d.echoValid != 0 ? QString::number(working_.*d.echoField) : none);
    }
    if (decimalPointButtons_ == nullptr) return;
    const std::int32_t point = working_.DecimalPoint;
    // A number outside 0 to 3 becomes -1, which is no button's id. With 7 in the block and no
    // radio checked afterwards, checkedId() gives -1 and collect() leaves the 7 alone.
    cw::checkOnly(decimalPointButtons_, point >= 0 && point <= 3 ? point : -1);
    showDecimalPointEcho();
}

void SettingsPanel::showDecimalPointEcho()
{
    const bool valid = working_.DecimalPointEchoValid != 0 && working_.DecimalPointEcho >= 0 &&
                       working_.DecimalPointEcho <= 3;
    for (int i = 0; i < 4; ++i) {
        cw::setTextColour(decimalPoint_[static_cast<std::size_t>(i)],
                          valid && i == working_.DecimalPointEcho ? kEchoColour : kOtherColour);
    }
}

void SettingsPanel::store(const Row& row)
{
    working_.*row.def->targetField = DialogBase::applyIntegerRule(row.target, 0, row.def->max);
}

void SettingsPanel::collect()
{
    // Picks up a box whose typed text has not been stored through editingFinished yet, such as the
    // one that still has the focus.
    for (const Row& row : rows_) {
        if (row.target != nullptr && row.target->isModified()) store(row);
    }
    if (decimalPointButtons_ == nullptr) return;
    const int checked = decimalPointButtons_->checkedId();
    if (checked >= 0) working_.DecimalPoint = checked;
}

void SettingsPanel::enable(bool idle, bool transferring)
{
    for (const Row& row : rows_) {
        if (row.target == nullptr) continue;
        // With idle and transferring both false, a WhenIdle box is disabled while an
        // OutsideTransfer box is enabled.
        switch (row.def->enabling) {
            case CalibrationEnabling::Always:
                break;
            case CalibrationEnabling::WhenIdle:
                row.target->setEnabled(idle);
                break;
            case CalibrationEnabling::OutsideTransfer:
                row.target->setEnabled(!transferring);
                break;
        }
    }
}

bool SettingsPanel::findTarget(std::string_view field, QString& label, QLineEdit*& box) const
{
    for (const Row& row : rows_) {
        // The null test comes first because comparing a string_view with a null char pointer is
        // undefined. The outputs are written only on a match, and box is null when the matching
        // row has no target.
        if (row.def->field == nullptr || field != row.def->field) continue;
        label = row.label->text().remove(QLatin1Char('&')).simplified();
        box = row.target;
        return true;
    }
    return false;
}

}  // namespace pl::ui
