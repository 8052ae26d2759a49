/*
 * Shows one row of the calibration matrices at a time and takes edits to it. The row follows from
 * the selected matrix and temperature range in the working copy, which the panel shares with its
 * dialog by reference. A finished edit goes straight into that copy, then the marks are renewed.
 * On a change of selection the dialog has to call storeTargets, readSelection and show in this
 * order: the boxes belong to the old row until readSelection moves the selection.
 */
#include "calibration/MatrixPanel.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>
#include <utility>

#include "blocks/CalibrationDifferences.h"
#include "calibration/CalibrationWidgets.h"
#include "shell/DialogBase.h"
#include "shell/UiContext.h"
#include "text/TextIds.h"
#include "text/Texts.h"

namespace pl::ui {

namespace {

using blocks::CalibrationData;
namespace cw = calibration_widgets;

// The matrix radios: their own captions and the language strings that replace them.
struct MatrixRadio {
    // Object name of the radio button; the caption below is used only while no language library is
    // loaded.
    const char* name;
    const char* caption;
    unsigned text;
};
// The position in this array is the matrix number: it becomes the button id and is stored as
// SelectedMatrix. Entries must not be reordered, even though the text numbers are out of sequence.
constexpr std::array<MatrixRadio, MatrixPanel::kMatrices> kMatrixRadios = {{
    {"matrixSetpoint", "Setpoint", 93},
    {"matrixAnalogIn2", "Analog In 2", 94},
    {"matrixInternalSensor", "Internal Sensor", 95},
    {"matrixDisplay", "Display", 100},
    {"matrixCalibrationValues", "Calibration Values", 96},
    {"matrixCascadedControl", "Cascaded Control", 97},
    {"matrixSensorOffset", "Sensor Offset", 98},
    {"matrixSensorSpan", "Sensor Span", 99},
}};

// One label per element, used for matrix 4 and, in the next array, matrix 5. Elements labelled
// with a blank still have their boxes.
constexpr std::array<const char*, MatrixPanel::kValues> kCalibrationValueLabels = {
    "Corr.Setp.", "Corr.AOut", "Corr.AIn2",  "PWM0",      "PWM1",
    "Corr.PosL",  "PGA",       "Corr.PosH ", "EIZ L NC ", "EIZ H NC "};
constexpr std::array<const char*, MatrixPanel::kValues> kCascadedControlLabels = {
    "Prop.Gain", "Deri.Time", "For.Gain", "For.Offset", " ", " ", "EIZ L NO ", "EIZ H NO ", " ", " "};

// Three digits admit entries up to 999, so the length limit alone does not keep a value within
// 255; storeTarget applies the bound.
constexpr int kMaxValue = 255;
constexpr int kValueDigits = 3;

}  // namespace

// Temperature ranges are tested first, then the dialog's own labels, and percent is the fallback.
// In the range that starts at -20 °C, element 3 is labelled -17 °C; in a percent matrix, element 0
// is 10 % and element 9 is 100 %. An element outside the row gives an empty string.
QString MatrixPanel::valueLabel(bool ownLabels, int matrix, int range, int element)
{
    if (element < 0 || element >= kValues) return {};
    if (CalibrationData::hasTemperatureRanges(matrix)) {
        return QString::fromUtf8(" %1 °C").arg(CalibrationData::rangeFirstDegree(range) + element);
    }
    if (ownLabels && matrix == 4) return QString::fromLatin1(kCalibrationValueLabels[element]);
    if (ownLabels && matrix == 5) return QString::fromLatin1(kCascadedControlLabels[element]);
    return QString::asprintf(" %d %%", 10 * (element + 1));
}

QString MatrixPanel::rangeCaption(int range)
{
    const int first = CalibrationData::rangeFirstDegree(range);
    // A range spans ten whole degrees, one for each value of the row, so the last is first + 9.
    return QString::fromUtf8("%1 °C ... %2 °C").arg(first).arg(first + 9);
}

// The widgets belong to the dialog through their Qt parents, and the panel keeps plain pointers to
// them. The working copy is held by reference and must outlive the panel.
MatrixPanel::MatrixPanel(QWidget* dialog, const UiContext& ui, CalibrationData& working, bool ownValueLabels,
                         std::function<void()> selected, std::function<void()> edited)
    : ui_(ui), working_(working), ownValueLabels_(ownValueLabels)
{
    const bool translated = ui.texts().libraryLoaded();
    auto* matrixBox = new QGroupBox(ui.text(text::id::SelectArray), dialog);
    matrixBox->setObjectName("matrixGroup");
    matrixGroup_ = new QButtonGroup(dialog);
    auto* matrixColumn = new QVBoxLayout(matrixBox);
    for (int m = 0; m < kMatrices; ++m) {
        const MatrixRadio& r = kMatrixRadios[static_cast<std::size_t>(m)];
        auto* b = new QRadioButton(translated ? ui.text(r.text) : QString::fromLatin1(r.caption), matrixBox);
        b->setObjectName(r.name);
        // The id equals the matrix number, so checkedId() can be stored as the selection directly.
        matrixGroup_->addButton(b, m);
        matrixColumn->addWidget(b);
        matrixButtons_[static_cast<std::size_t>(m)] = b;
    }
    matrixColumn->addStretch(1);

    auto* rangeBox = new QGroupBox(ui.text(text::id::TemperatureArray), dialog);
    rangeBox->setObjectName("rangeGroup");
    rangeGroup_ = new QButtonGroup(dialog);
    auto* rangeGrid = new QGridLayout(rangeBox);
    for (int r = 0; r < kRanges; ++r) {
        auto* b = new QRadioButton(rangeCaption(r), rangeBox);
        b->setObjectName(QStringLiteral("range%1").arg(r));
        rangeGroup_->addButton(b, r);
        // Fills columns of five from the top: range 7 lands in row 2 of column 1.
        rangeGrid->addWidget(b, r % 5, r / 5);
        rangeButtons_[static_cast<std::size_t>(r)] = b;
    }

    valuesGroup_ = new QGroupBox(ui.text(text::id::MatrixValues), dialog);
    valuesGroup_->setObjectName("valuesGroup");
    auto* values = new QGridLayout(valuesGroup_);
    auto heading = [this, &ui](const char* name, unsigned n) {
        auto* l = new QLabel(ui.text(n), valuesGroup_);
        l->setObjectName(name);
        return l;
    };
    values->addWidget(heading("valuesTargetHeading", text::id::TargetHeading), 0, 1, Qt::AlignHCenter);
    values->addWidget(heading("valuesEchoHeading", text::id::EchoHeading), 0, 2, Qt::AlignHCenter);
    for (int i = 0; i < kValues; ++i) {
        const auto at = static_cast<std::size_t>(i);
        labels_[at] = new QLabel(valuesGroup_);
        labels_[at]->setObjectName(QStringLiteral("label%1").arg(i));
        // A fixed minimum keeps the column from jumping when another matrix brings shorter labels.
        labels_[at]->setMinimumWidth(
            labels_[at]->fontMetrics().horizontalAdvance(QStringLiteral("Corr.Setp.__")));
        targets_[at] = cw::makeEdit(dialog, qPrintable(QStringLiteral("target%1").arg(i)), kValueDigits);
        echoes_[at] = cw::makeEcho(dialog, qPrintable(QStringLiteral("echo%1").arg(i)));
        values->addWidget(labels_[at], i + 1, 0);
        values->addWidget(targets_[at], i + 1, 1);
        values->addWidget(echoes_[at], i + 1, 2);
        // Qt emits editingFinished on Return or when the box loses focus, not on setText, so
        // showing a row stores nothing. The value is stored first because both marking steps
        // compare what is in the working copy.
        QObject::connect(targets_[at], &QLineEdit::editingFinished, valuesGroup_, [this, i, edited] {
            storeTarget(i);
            showValueDifferences();
            edited();
        });
    }

    auto* selection = new QVBoxLayout;
    selection->addWidget(matrixBox);
    selection->addWidget(rangeBox);
    selection->addStretch(1);

    displayGroup_ = new QGroupBox(ui.text(text::id::DisplayMatrix), dialog);
    displayGroup_->setObjectName("displayGroup");
    auto* display = new QHBoxLayout(displayGroup_);
    display->addLayout(selection);
    display->addWidget(valuesGroup_, 0, Qt::AlignTop);

    // idClicked comes from clicks and not from setChecked, so checkOnly can update the radios
    // without calling back into the dialog.
    QObject::connect(matrixGroup_, &QButtonGroup::idClicked, displayGroup_, [selected] { selected(); });
    QObject::connect(rangeGroup_, &QButtonGroup::idClicked, displayGroup_, [selected] { selected(); });
}

void MatrixPanel::show()
{
    showSelection();
    showRow();
}

void MatrixPanel::showSelection()
{
    // A selection that the row lookup rejects is shown as matrix 0 or range 0. Only the display
    // falls back; the numbers in the working copy stay as they are.
    const std::int32_t matrix =
        CalibrationData::row(working_.SelectedMatrix, 0) ? working_.SelectedMatrix : 0;
    cw::checkOnly(matrixGroup_, matrix);
    const bool ranged = CalibrationData::hasTemperatureRanges(matrix);
    const std::int32_t range = CalibrationData::row(matrix, working_.SelectedTemperatureRange)
                                   ? working_.SelectedTemperatureRange
                                   : 0;
    // A matrix without temperature ranges shows no range as checked.
    cw::checkOnly(rangeGroup_, ranged ? range : -1);
}

void MatrixPanel::showRow()
{
    valuesGroup_->setTitle(ui_.text(text::id::MatrixValues));
    const std::size_t row = working_.shownRow();
    // Rows are numbered matrix by matrix, one for each range: with ten ranges, row 37 is matrix 3,
    // range 7.
    const auto matrix = static_cast<int>(row) / kRanges;
    const auto range = static_cast<int>(row) % kRanges;
    const bool valid = working_.echoRowValid(row);
    for (std::size_t i = 0; i < targets_.size(); ++i) {
        // setText also clears the box's modified flag, which is how storeTargets tells typed
        // values from those merely shown.
        targets_[i]->setText(QString::number(working_.MatrixTarget[row][i]));
        echoes_[i]->setText(valid ? QString::number(working_.MatrixEcho[row][i])
                                  : ui_.text(text::id::NoValue));
        labels_[i]->setText(valueLabel(ownValueLabels_, matrix, range, static_cast<int>(i)));
    }
    showValueDifferences();
}

void MatrixPanel::showValueDifferences()
{
    const std::size_t row = working_.shownRow();
    const bool valid = working_.echoRowValid(row);
    for (std::size_t i = 0; i < echoes_.size(); ++i) {
        // Without a valid echo there is nothing to compare, so the box is not marked.
        const bool differs = valid && working_.MatrixTarget[row][i] != working_.MatrixEcho[row][i];
        // The normal colour comes from the group box because the echo's own palette may still hold
        // the red of an earlier call.
        cw::setTextColour(echoes_[i],
                          differs ? cw::kDiffersColour : displayGroup_->palette().color(QPalette::Text));
    }
}

// Marks the radios from the whole working copy, so differences in rows not on screen show up too.
// The range marks refer to the shown matrix only and have to be renewed when the selection
// changes.
void MatrixPanel::showDifferences()
{
    const blocks::CalibrationDifferences differences(working_);
    const QString tip = ui_.text(text::id::TargetDiffers);
    for (int m = 0; m < kMatrices; ++m)
        cw::markDifference(matrixButtons_[static_cast<std::size_t>(m)], differences.matrix(m), tip);
    const auto matrix = static_cast<int>(working_.shownRow()) / kRanges;
    for (int r = 0; r < kRanges; ++r)
        cw::markDifference(rangeButtons_[static_cast<std::size_t>(r)], differences.range(matrix, r), tip);
}

// Writes to the row the working copy currently selects, so that selection must still be the one
// the boxes were filled for.
void MatrixPanel::storeTarget(int element)
{
    // With a lower bound of 0 the signed integer rule and the digits-only rule agree.
    working_.MatrixTarget[working_.shownRow()][element] =
        DialogBase::applyIntegerRule(targets_[static_cast<std::size_t>(element)], 0, kMaxValue);
}

void MatrixPanel::storeTargets()
{
    for (int i = 0; i < kValues; ++i) {
        // Untouched boxes are skipped, so a stored number beyond 255 is not cut down just because
        // it was displayed.
        if (targets_[static_cast<std::size_t>(i)]->isModified()) storeTarget(i);
    }
}

void MatrixPanel::readSelection()
{
    const int matrix = matrixGroup_->checkedId();
    // checkedId() is -1 when no button is checked; this and the range below then become 0.
    working_.SelectedMatrix = matrix < 0 ? 0 : matrix;
    const int range = rangeGroup_->checkedId();
    // A matrix without ranges gets range 0, whatever was chosen for the matrix before it.
    working_.SelectedTemperatureRange =
        CalibrationData::hasTemperatureRanges(working_.SelectedMatrix) && range >= 0 ? range : 0;
}

// The range radios also need a shown matrix that has ranges, so this has to run again after a
// change of selection as well as when the engine state changes.
void MatrixPanel::setIdle(bool idle)
{
    const bool ranged =
        CalibrationData::hasTemperatureRanges(static_cast<std::int32_t>(working_.shownRow()) / kRanges);
    for (QRadioButton* b : matrixButtons_) b->setEnabled(idle);
    for (QLineEdit* e : targets_) e->setEnabled(idle);
    for (QRadioButton* b : rangeButtons_) b->setEnabled(idle && ranged);
}

// Brings a value on screen and returns its target box, with its readable location in place. Row
// and element must be within the matrix bounds; the dialog checks them first. Refilling the boxes
// drops typed text that has not been stored yet, so the inputs have to be collected before.
QLineEdit* MatrixPanel::showValue(std::size_t row, std::size_t element, QString& place)
{
    const QString separator = QStringLiteral(" \u203a ");
    const auto matrix = static_cast<int>(row) / kRanges;
    const auto range = static_cast<int>(row) % kRanges;
    working_.SelectedMatrix = matrix;
    working_.SelectedTemperatureRange = range;
    show();
    // The ampersand that marks a keyboard shortcut in a caption is removed, as it would appear
    // literally in a message.
    place = matrixButtons_[static_cast<std::size_t>(matrix)]->text().remove(QLatin1Char('&')).simplified();
    // For a ranged matrix the location reads caption, range, value, ending for example in "-20 °C
    // ... -11 °C › -17 °C"; otherwise the range part is left out.
    if (CalibrationData::hasTemperatureRanges(matrix)) place += separator + rangeCaption(range);
    place += separator + valueLabel(ownValueLabels_, matrix, range, static_cast<int>(element)).trimmed();
    return targets_[element];
}

}  // namespace pl::ui
