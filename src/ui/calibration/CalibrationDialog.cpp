#include "calibration/CalibrationDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>
#include <cstring>
#include <utility>

#include "Workspace.h"
#include "blocks/CalibrationDifferences.h"
#include "engine/EngineListener.h"
#include "engine/EngineState.h"
#include "session/ValveSession.h"
#include "shell/MessageService.h"
#include "text/Texts.h"
#include "values/RangeCheck.h"

namespace pl::ui {

namespace {

using blocks::CalibrationData;
using Kind = CalibrationDialog::Kind;

// Text numbers.
constexpr unsigned kCalibrationTitle = 84;
constexpr unsigned kMatrixTitle = 326;
constexpr unsigned kCancel = 39;
constexpr unsigned kDisplayMatrix = 92;
constexpr unsigned kNoEcho = 134;
constexpr unsigned kProgress = 135;
constexpr unsigned kSelectArray = 136;
constexpr unsigned kTemperatureArray = 137;
constexpr unsigned kTemperature = 138;
constexpr unsigned kOutside = 139;
constexpr unsigned kValve = 140;
constexpr unsigned kWrite = 143;
constexpr unsigned kNoBackup = 806;
constexpr unsigned kRead = 144;
constexpr unsigned kMatrixValues = 178;
constexpr unsigned kOffsetDac = 179;
constexpr unsigned kSpanDac = 180;
constexpr unsigned kDisplayFactor = 327;
constexpr unsigned kDecimalPoint = 328;
constexpr unsigned kDecimalPointNo = 329;  // .. 332 Left
constexpr unsigned kCopy = 355;
constexpr unsigned kTargetDiffers = 440;
constexpr unsigned kCalibrationState = 441;
constexpr unsigned kTargetHeading = 442;
constexpr unsigned kEchoHeading = 443;
constexpr unsigned kCalibrationNothingSent = 502;
constexpr unsigned kCalibration2Title = 444;
constexpr unsigned kNeedsWriteEnable = 445;
constexpr unsigned kNeedsCopy = 446;
constexpr unsigned kMatricesOnly = 447;

// The matrix radios: their own captions and the language strings that replace them.
struct MatrixRadio {
    const char* name;
    const char* caption;
    unsigned text;
};
constexpr std::array<MatrixRadio, CalibrationDialog::kMatrices> kMatrixRadios = {{
    {"matrixSetpoint", "Setpoint", 93},
    {"matrixAnalogIn2", "Analog In 2", 94},
    {"matrixInternalSensor", "Internal Sensor", 95},
    {"matrixDisplay", "Display", 100},
    {"matrixCalibrationValues", "Calibration Values", 96},
    {"matrixCascadedControl", "Cascaded Control", 97},
    {"matrixSensorOffset", "Sensor Offset", 98},
    {"matrixSensorSpan", "Sensor Span", 99},
}};

constexpr std::array<const char*, CalibrationDialog::kValues> kCalibrationValueLabels = {
    "Corr.Setp.", "Corr.AOut", "Corr.AIn2",  "PWM0",      "PWM1",
    "Corr.PosL",  "PGA",       "Corr.PosH ", "EIZ L NC ", "EIZ H NC "};
constexpr std::array<const char*, CalibrationDialog::kValues> kCascadedControlLabels = {
    "Prop.Gain", "Deri.Time", "For.Gain", "For.Offset", " ", " ", "EIZ L NO ", "EIZ H NO ", " ", " "};

constexpr int kMaxValue = 255;
constexpr int kMaxTemperature = 40;
constexpr int kMaxDisplayFactor = 4095;
constexpr int kCalibrationDacMaximum = 4095;
constexpr int kSettingsDacMaximum = 255;
constexpr int kValueDigits = 3;

// Decimal point radios: the echo's in red, the others dimmed.
const QColor kEchoColour(255, 0, 0);
const QColor kOtherColour(120, 120, 120);
// A matrix or range whose rows differ from the valve, as the parameter pages mark a change.
const QColor kDiffersColour(255, 0, 0);

QString number(std::int32_t value)
{
    return QString::number(value);
}

void enableIf(QWidget* w, bool enabled)
{
    if (w != nullptr) w->setEnabled(enabled);
}

template <std::size_t N, class T>
void setAllEnabled(const std::array<T*, N>& widgets, bool enabled)
{
    for (T* w : widgets) enableIf(w, enabled);
}

// Checks the button with the id, or none; an exclusive group only lets go of its last
// checked button while it is not exclusive.
void checkOnly(QButtonGroup* group, int id)
{
    group->setExclusive(false);
    for (QAbstractButton* b : group->buttons()) b->setChecked(group->id(b) == id);
    group->setExclusive(true);
}

void setTextColour(QWidget* w, const QColor& colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, colour);
    p.setColor(QPalette::ButtonText, colour);
    p.setColor(QPalette::Text, colour);
    w->setPalette(p);
}

void markDifference(QRadioButton* button, bool differs, const QString& tip)
{
    if (button->property("differs").toBool() == differs) return;
    button->setProperty("differs", differs);
    if (differs) {
        QPalette p = button->palette();
        p.setColor(button->backgroundRole(), kDiffersColour);
        button->setPalette(p);
    } else {
        button->setPalette(QPalette());
    }
    button->setAutoFillBackground(differs);
    button->setToolTip(differs ? tip : QString());
}

}  // namespace

int CalibrationDialog::resourceIdOf(Kind kind)
{
    switch (kind) {
        case Kind::Calibration:
            return 109;
        case Kind::CalibrationMatrix:
            return 129;
        case Kind::CalibrationSettings:
            break;
    }
    return 130;
}

QString CalibrationDialog::valueLabel(Kind kind, int matrix, int range, int element)
{
    if (element < 0 || element >= kValues) return {};
    if (CalibrationData::hasTemperatureRanges(matrix)) {
        return QString::fromUtf8(" %1 °C").arg(CalibrationData::rangeFirstDegree(range) + element);
    }
    if (kind == Kind::Calibration && matrix == 4)
        return QString::fromLatin1(kCalibrationValueLabels[element]);
    if (kind == Kind::Calibration && matrix == 5) return QString::fromLatin1(kCascadedControlLabels[element]);
    return QString::asprintf(" %d %%", 10 * (element + 1));
}

QString CalibrationDialog::rangeCaption(int range)
{
    const int first = CalibrationData::rangeFirstDegree(range);
    return QString::fromUtf8("%1 °C ... %2 °C").arg(first).arg(first + 9);
}

CalibrationDialog::CalibrationDialog(Kind kind, UiContext& ui, QWidget* parent)
    : DialogBase(resourceIdOf(kind), ui, parent), kind_(kind), working_(ui.workspace().calibrationData)
{
    setObjectName(kind == Kind::Calibration         ? "calibrationDialog"
                  : kind == Kind::CalibrationMatrix ? "calibrationMatrixDialog"
                                                    : "calibrationSettingsDialog");
    translateTitle(kind == Kind::CalibrationMatrix     ? kMatrixTitle
                   : kind == Kind::CalibrationSettings ? kCalibration2Title
                                                       : kCalibrationTitle);

    auto* columns = new QHBoxLayout;
    if (hasMatrices()) {
        buildMatrixControls();
        columns->addWidget(displayGroup_, 1);
    }
    if (hasSettings()) {
        buildSettingsControls();
        columns->addWidget(progressGroup_);
    }
    buildButtons();

    auto* buttons = new QHBoxLayout;
    if (read_ != nullptr) buttons->addWidget(read_);
    if (noBackup_ != nullptr) buttons->addWidget(noBackup_);
    for (QPushButton* b : {write_, copy_}) {
        if (b != nullptr) buttons->addWidget(b);
    }
    buttons->addStretch(1);
    buttons->addWidget(close_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    if (hasMatrices()) {
        // Why Write or Copy cannot be pressed, and what makes them usable.
        hint_ = new QLabel(this);
        hint_->setObjectName("buttonHint");
        hint_->setWordWrap(true);
        layout->addWidget(hint_);
    }
    layout->addLayout(buttons);

    enablingTimer_ = new QTimer(this);
    enablingTimer_->setObjectName("enablingTimer");
    enablingTimer_->setInterval(kEnablingIntervalMs);
    connect(enablingTimer_, &QTimer::timeout, this, &CalibrationDialog::applyEnabling);
    enablingTimer_->start();

    applyEnabling();
    if (context().texts().libraryLoaded()) translateCaptions();
    refresh();
}

int CalibrationDialog::dacMaximum() const
{
    return kind_ == Kind::CalibrationSettings ? kSettingsDacMaximum : kCalibrationDacMaximum;
}

QLineEdit* CalibrationDialog::makeEdit(const char* name, int maxLength)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    if (maxLength > 0) edit->setMaxLength(maxLength);
    edit->setAlignment(Qt::AlignRight);
    edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 12);
    return edit;
}

QLineEdit* CalibrationDialog::makeEcho(const char* name)
{
    QLineEdit* edit = makeEdit(name);
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    // Read-only fields look like disabled ones, so targets and the valve's answers stand apart.
    QPalette p = edit->palette();
    p.setColor(QPalette::Base, p.color(QPalette::Window));
    edit->setPalette(p);
    return edit;
}

void CalibrationDialog::buildMatrixControls()
{
    matrixBox_ = new QGroupBox(text(kSelectArray), this);
    matrixBox_->setObjectName("matrixGroup");
    matrixGroup_ = new QButtonGroup(this);
    auto* matrixColumn = new QVBoxLayout(matrixBox_);
    for (int m = 0; m < kMatrices; ++m) {
        auto* b = new QRadioButton(QString::fromLatin1(kMatrixRadios[m].caption), matrixBox_);
        b->setObjectName(kMatrixRadios[m].name);
        matrixGroup_->addButton(b, m);
        matrixColumn->addWidget(b);
        matrixButtons_[m] = b;
    }
    matrixColumn->addStretch(1);

    rangeBox_ = new QGroupBox(text(kTemperatureArray), this);
    rangeBox_->setObjectName("rangeGroup");
    rangeGroup_ = new QButtonGroup(this);
    auto* rangeGrid = new QGridLayout(rangeBox_);
    for (int r = 0; r < kRanges; ++r) {
        auto* b = new QRadioButton(rangeCaption(r), rangeBox_);
        b->setObjectName(QStringLiteral("range%1").arg(r));
        rangeGroup_->addButton(b, r);
        rangeGrid->addWidget(b, r % 5, r / 5);
        rangeButtons_[r] = b;
    }

    valuesGroup_ = new QGroupBox(text(kMatrixValues), this);
    valuesGroup_->setObjectName("valuesGroup");
    auto* values = new QGridLayout(valuesGroup_);
    auto heading = [this](const char* name, unsigned n) {
        auto* l = new QLabel(text(n), valuesGroup_);
        l->setObjectName(name);
        return l;
    };
    values->addWidget(heading("valuesTargetHeading", kTargetHeading), 0, 1, Qt::AlignHCenter);
    values->addWidget(heading("valuesEchoHeading", kEchoHeading), 0, 2, Qt::AlignHCenter);
    for (int i = 0; i < kValues; ++i) {
        labels_[i] = new QLabel(valuesGroup_);
        labels_[i]->setObjectName(QStringLiteral("label%1").arg(i));
        labels_[i]->setMinimumWidth(
            labels_[i]->fontMetrics().horizontalAdvance(QStringLiteral("Corr.Setp.__")));
        targets_[i] = makeEdit(qPrintable(QStringLiteral("target%1").arg(i)), kValueDigits);
        echoes_[i] = makeEcho(qPrintable(QStringLiteral("echo%1").arg(i)));
        values->addWidget(labels_[i], i + 1, 0);
        values->addWidget(targets_[i], i + 1, 1);
        values->addWidget(echoes_[i], i + 1, 2);
        connect(targets_[i], &QLineEdit::editingFinished, this, [this, i] {
            storeTarget(i);
            showValueDifferences();
            showDifferences();
        });
    }

    auto* selection = new QVBoxLayout;
    selection->addWidget(matrixBox_);
    selection->addWidget(rangeBox_);
    selection->addStretch(1);

    displayGroup_ = new QGroupBox(text(kDisplayMatrix), this);
    displayGroup_->setObjectName("displayGroup");
    auto* display = new QHBoxLayout(displayGroup_);
    display->addLayout(selection);
    display->addWidget(valuesGroup_, 0, Qt::AlignTop);

    connect(matrixGroup_, &QButtonGroup::idClicked, this, [this] { selectMatrix(); });
    connect(rangeGroup_, &QButtonGroup::idClicked, this, [this] { selectMatrix(); });
}

void CalibrationDialog::buildSettingsControls()
{
    auto label = [this](const char* name, unsigned n) {
        auto* l = new QLabel(text(n), this);
        l->setObjectName(name);
        return l;
    };
    auto finish = [this](QLineEdit* edit, void (CalibrationDialog::*store)()) {
        connect(edit, &QLineEdit::editingFinished, this, store);
    };

    progressGroup_ = new QGroupBox(text(kProgress), this);
    progressGroup_->setObjectName("progressGroup");
    auto* column = new QVBoxLayout(progressGroup_);
    // One grid, so every target and every valve value stand in one column.
    auto* grid = new QGridLayout;
    column->addLayout(grid);
    int row = 0;
    grid->addWidget(label("targetHeading", kTargetHeading), row, 1, Qt::AlignHCenter);
    grid->addWidget(label("echoHeading", kEchoHeading), row++, 2, Qt::AlignHCenter);
    auto addRow = [grid, &row](QLabel* name, QLineEdit* target, QLineEdit* echo) {
        grid->addWidget(name, row, 0);
        if (target != nullptr) grid->addWidget(target, row, 1);
        grid->addWidget(echo, row++, 2);
    };

    if (kind_ == Kind::CalibrationSettings) {
        stateEcho_ = makeEcho("calibrationState");
        addRow(label("stateLabel", kCalibrationState), nullptr, stateEcho_);
    }

    offsetLabel_ = label("offsetLabel", kOffsetDac);
    spanLabel_ = label("spanLabel", kSpanDac);
    offsetTarget_ = makeEdit("offsetTarget");
    offsetEcho_ = makeEcho("offsetEcho");
    spanTarget_ = makeEdit("spanTarget");
    spanEcho_ = makeEcho("spanEcho");
    addRow(offsetLabel_, offsetTarget_, offsetEcho_);
    addRow(spanLabel_, spanTarget_, spanEcho_);
    finish(offsetTarget_, &CalibrationDialog::storeDac);
    finish(spanTarget_, &CalibrationDialog::storeDac);

    if (kind_ == Kind::CalibrationSettings) {
        displayFactorLabel_ = label("displayFactorLabel", kDisplayFactor);
        displayFactor_ = makeEdit("displayFactor");
        displayFactorEcho_ = makeEcho("displayFactorEcho");
        addRow(displayFactorLabel_, displayFactor_, displayFactorEcho_);
        finish(displayFactor_, &CalibrationDialog::storeDisplayFactor);
    }

    temperatureLabel_ = label("temperatureLabel", kTemperature);
    QFont heading = temperatureLabel_->font();
    heading.setBold(true);
    temperatureLabel_->setFont(heading);
    grid->addWidget(temperatureLabel_, row++, 0, 1, 3);
    outsideLabel_ = label("outsideLabel", kOutside);
    valveLabel_ = label("valveLabel", kValve);
    outsideTarget_ = makeEdit("outsideTarget");
    outsideEcho_ = makeEcho("outsideEcho");
    valveEcho_ = makeEcho("valveEcho");
    addRow(outsideLabel_, outsideTarget_, outsideEcho_);
    addRow(valveLabel_, nullptr, valveEcho_);
    // The valve temperature is never read; its field stays hidden with its label.
    valveEcho_->setVisible(false);
    valveLabel_->setVisible(false);
    finish(outsideTarget_, &CalibrationDialog::storeTemperature);

    if (kind_ == Kind::CalibrationSettings) {
        decimalPointGroup_ = new QGroupBox(text(kDecimalPoint), this);
        decimalPointGroup_->setObjectName("decimalPointGroup");
        decimalPointButtons_ = new QButtonGroup(this);
        auto* points = new QHBoxLayout(decimalPointGroup_);
        static constexpr std::array<const char*, 4> kNames = {"decimalPointNo", "decimalPointRight",
                                                              "decimalPointMiddle", "decimalPointLeft"};
        for (int i = 0; i < 4; ++i) {
            auto* b = new QRadioButton(text(kDecimalPointNo + static_cast<unsigned>(i)), decimalPointGroup_);
            b->setObjectName(kNames[i]);
            decimalPointButtons_->addButton(b, i);
            points->addWidget(b);
            decimalPoint_[i] = b;
        }
        column->addWidget(decimalPointGroup_);
    }
    column->addStretch(1);
}

void CalibrationDialog::buildButtons()
{
    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        // Return in an edit box must not press a button.
        b->setAutoDefault(false);
        return b;
    };
    if (hasMatrices()) {
        read_ = button("read", text(kRead));
        write_ = button("write", text(kWrite));
        noBackup_ = new QCheckBox(text(kNoBackup), this);
        noBackup_->setObjectName("noBackup");
        copy_ = button("copy", text(kCopy));
        connect(read_, &QPushButton::clicked, this, [this] { transfer(engine::ReqReadMatrix); });
        connect(write_, &QPushButton::clicked, this, [this] { transfer(engine::ReqWriteMatrix); });
        connect(copy_, &QPushButton::clicked, this, &CalibrationDialog::copyEchoes);
    }
    close_ = button("close", kind_ == Kind::Calibration ? QStringLiteral("Close") : text(kCancel));
    connect(close_, &QPushButton::clicked, this, &CalibrationDialog::closeDialog);
}

void CalibrationDialog::translateCaptions()
{
    auto caption = [this](QWidget* w, unsigned n) {
        if (w != nullptr) translateCaption(w, n);
    };
    caption(progressGroup_, kProgress);
    caption(displayGroup_, kDisplayMatrix);
    for (int m = 0; m < kMatrices && hasMatrices(); ++m) caption(matrixButtons_[m], kMatrixRadios[m].text);
    caption(matrixBox_, kSelectArray);
    caption(rangeBox_, kTemperatureArray);
    caption(temperatureLabel_, kTemperature);
    caption(outsideLabel_, kOutside);
    caption(valveLabel_, kValve);
    caption(write_, kWrite);
    caption(read_, kRead);
    caption(copy_, kCopy);
    caption(offsetLabel_, kOffsetDac);
    caption(spanLabel_, kSpanDac);
    caption(displayFactorLabel_, kDisplayFactor);
    caption(decimalPointGroup_, kDecimalPoint);
    for (int i = 0; i < 4; ++i) caption(decimalPoint_[i], kDecimalPointNo + static_cast<unsigned>(i));
    caption(close_, kCancel);
}

// ---- showing the copy

void CalibrationDialog::refresh()
{
    if (hasMatrices()) {
        showSelection();
        showRow();
    }
    if (hasSettings()) showSettings();
    showDifferences();
}

void CalibrationDialog::showSelection()
{
    const std::int32_t matrix =
        CalibrationData::row(working_.SelectedMatrix, 0) ? working_.SelectedMatrix : 0;
    checkOnly(matrixGroup_, matrix);
    const bool ranged = CalibrationData::hasTemperatureRanges(matrix);
    const std::int32_t range = CalibrationData::row(matrix, working_.SelectedTemperatureRange)
                                   ? working_.SelectedTemperatureRange
                                   : 0;
    checkOnly(rangeGroup_, ranged ? range : -1);
}

void CalibrationDialog::showRow()
{
    valuesGroup_->setTitle(text(kMatrixValues));
    const std::size_t row = working_.shownRow();
    const auto matrix = static_cast<int>(row) / kRanges;
    const auto range = static_cast<int>(row) % kRanges;
    const bool valid = working_.echoRowValid(row);
    for (int i = 0; i < kValues; ++i) {
        targets_[i]->setText(number(working_.MatrixTarget[row][i]));
        echoes_[i]->setText(valid ? number(working_.MatrixEcho[row][i]) : text(kNoEcho));
        labels_[i]->setText(valueLabel(kind_, matrix, range, i));
    }
    showValueDifferences();
}

void CalibrationDialog::showValueDifferences()
{
    const std::size_t row = working_.shownRow();
    const bool valid = working_.echoRowValid(row);
    for (int i = 0; i < kValues; ++i) {
        const bool differs = valid && working_.MatrixTarget[row][i] != working_.MatrixEcho[row][i];
        setTextColour(echoes_[i], differs ? kDiffersColour : palette().color(QPalette::Text));
    }
}

void CalibrationDialog::showSettings()
{
    const QString none = text(kNoEcho);
    const CalibrationData& c = working_;
    outsideTarget_->setText(number(c.OutsideTemperatureTarget));
    outsideEcho_->setText(c.TemperatureEchoValid != 0 ? number(c.OutsideTemperatureEcho) : none);
    valveEcho_->setText(c.TemperatureEchoValid != 0 ? number(c.ValveTemperatureEcho) : none);
    offsetTarget_->setText(number(c.OffsetDacTarget));
    offsetEcho_->setText(c.OffsetDacEchoValid != 0 ? number(c.OffsetDacEcho) : none);
    spanTarget_->setText(number(c.SpanDacTarget));
    spanEcho_->setText(c.SpanDacEchoValid != 0 ? number(c.SpanDacEcho) : none);
    if (kind_ != Kind::CalibrationSettings) return;
    stateEcho_->setText(c.CalibrationStateValid != 0 ? number(c.CalibrationState) : none);
    displayFactor_->setText(number(c.DisplayFactor));
    displayFactorEcho_->setText(c.DisplayFactorValid != 0 ? number(c.DisplayFactor) : none);
    checkOnly(decimalPointButtons_, c.DecimalPoint >= 0 && c.DecimalPoint <= 3 ? c.DecimalPoint : -1);
    showDecimalPointEcho();
}

void CalibrationDialog::showDecimalPointEcho()
{
    const bool valid = working_.DecimalPointEchoValid != 0 && working_.DecimalPointEcho >= 0 &&
                       working_.DecimalPointEcho <= 3;
    for (int i = 0; i < 4; ++i) {
        setTextColour(decimalPoint_[i], valid && i == working_.DecimalPointEcho ? kEchoColour : kOtherColour);
    }
}

void CalibrationDialog::showDifferences()
{
    if (!hasMatrices()) return;
    const blocks::CalibrationDifferences differences(working_);
    const QString tip = text(kTargetDiffers);
    for (int m = 0; m < kMatrices; ++m) markDifference(matrixButtons_[m], differences.matrix(m), tip);
    const auto matrix = static_cast<int>(working_.shownRow()) / kRanges;
    for (int r = 0; r < kRanges; ++r) markDifference(rangeButtons_[r], differences.range(matrix, r), tip);
}

// ---- storing the inputs

void CalibrationDialog::storeTarget(int element)
{
    // With a lower bound of 0 the signed integer rule and the digits-only rule agree.
    working_.MatrixTarget[working_.shownRow()][element] = applyIntegerRule(targets_[element], 0, kMaxValue);
}

void CalibrationDialog::storeTargets()
{
    for (int i = 0; i < kValues; ++i) {
        if (targets_[i]->isModified()) storeTarget(i);
    }
}

void CalibrationDialog::readSelection()
{
    const int matrix = matrixGroup_->checkedId();
    working_.SelectedMatrix = matrix < 0 ? 0 : matrix;
    const int range = rangeGroup_->checkedId();
    working_.SelectedTemperatureRange =
        CalibrationData::hasTemperatureRanges(working_.SelectedMatrix) && range >= 0 ? range : 0;
}

void CalibrationDialog::selectMatrix()
{
    storeTargets();
    readSelection();
    showSelection();
    showRow();
    showDifferences();
    applyEnabling();
}

void CalibrationDialog::storeTemperature()
{
    working_.OutsideTemperatureTarget = applyIntegerRule(outsideTarget_, 0, kMaxTemperature);
}

void CalibrationDialog::storeDac()
{
    if (offsetTarget_->isModified())
        working_.OffsetDacTarget = applyIntegerRule(offsetTarget_, 0, dacMaximum());
    if (spanTarget_->isModified()) working_.SpanDacTarget = applyIntegerRule(spanTarget_, 0, dacMaximum());
}

void CalibrationDialog::storeDisplayFactor()
{
    working_.DisplayFactor = applyIntegerRule(displayFactor_, 0, kMaxDisplayFactor);
}

void CalibrationDialog::storeDecimalPoint()
{
    const int checked = decimalPointButtons_->checkedId();
    if (checked >= 0) working_.DecimalPoint = checked;
}

void CalibrationDialog::collect()
{
    // Only what the user typed is taken: a value shown unchanged keeps the block's number even
    // where the field's bounds are narrower than what the block holds.
    if (hasMatrices()) {
        storeTargets();
        readSelection();
    }
    if (!hasSettings()) return;
    if (outsideTarget_->isModified()) storeTemperature();
    storeDac();
    if (kind_ != Kind::CalibrationSettings) return;
    if (displayFactor_->isModified()) storeDisplayFactor();
    storeDecimalPoint();
}

void CalibrationDialog::copyBack()
{
    CalibrationData& block = context().workspace().calibrationData;
    if (std::memcmp(&block, &working_, sizeof block) != 0) setModified();
    block = working_;
}

// ---- buttons

void CalibrationDialog::transfer(std::uint32_t request)
{
    if (!context().session().idle()) return;
    collect();
    copyBack();
    // A value the fields never clamped (from a damaged file) would reach the valve as its low
    // byte: nothing goes out then, and the value is shown where it can be put right.
    if (request == engine::ReqWriteMatrix) {
        // The user's opt-out of the backup holds for this write only.
        context().session().setBackup(noBackup_ == nullptr || !noBackup_->isChecked());
        if (auto bad = context().session().writeCalibration()) refuseWrite(*bad);
    } else {
        context().session().request(request);
    }
    applyEnabling();
}

void CalibrationDialog::refuseWrite(values::OutOfRange bad)
{
    const QString separator = QStringLiteral(" \u203a ");
    QLineEdit* box = nullptr;
    const auto plain = [](QString caption) { return caption.remove(QLatin1Char('&')).simplified(); };
    unsigned row = 0;
    unsigned element = 0;
    if (std::sscanf(bad.field.c_str(), "MatrixTarget[%u][%u]", &row, &element) == 2 &&
        row < CalibrationData::Rows && element < CalibrationData::RowValues) {
        const auto matrix = static_cast<int>(row) / kRanges;
        const auto range = static_cast<int>(row) % kRanges;
        working_.SelectedMatrix = matrix;
        working_.SelectedTemperatureRange = range;
        refresh();
        QString place = plain(matrixButtons_[matrix]->text());
        if (CalibrationData::hasTemperatureRanges(matrix)) place += separator + rangeCaption(range);
        place += separator + valueLabel(kind_, matrix, range, static_cast<int>(element)).trimmed();
        bad.field = place.toStdString();
        box = targets_[element];
    } else {
        const std::pair<const char*, std::pair<QLabel*, QLineEdit*>> named[] = {
            {"OffsetDacTarget", {offsetLabel_, offsetTarget_}},
            {"SpanDacTarget", {spanLabel_, spanTarget_}},
            {"OutsideTemperatureTarget", {outsideLabel_, outsideTarget_}},
        };
        for (const auto& [field, controls] : named) {
            if (bad.field != field || controls.first == nullptr) continue;
            bad.field = plain(controls.first->text()).toStdString();
            box = controls.second;
        }
    }
    context().messages().inform(
        this, windowTitle(),
        text(kCalibrationNothingSent) + QStringLiteral("\n") + QString::fromStdString(bad.describe()));
    if (box != nullptr && box->isEnabled()) {
        box->setFocus(Qt::OtherFocusReason);
        box->selectAll();
    }
}

void CalibrationDialog::copyEchoes()
{
    Workspace& ws = context().workspace();
    if (!context().session().idle()) return;
    collect();
    // The valve's answers become the targets in the block itself; edits not yet sent go.
    ws.calibrationData.takeValidEchoes();
    const std::int32_t matrix = working_.SelectedMatrix;
    const std::int32_t range = working_.SelectedTemperatureRange;
    working_ = ws.calibrationData;
    working_.SelectedMatrix = matrix;
    working_.SelectedTemperatureRange = range;
    refresh();
    setModified();
    ws.calibrationCopyDone = true;
    applyEnabling();
}

bool CalibrationDialog::closeAllowed() const
{
    // The engine fills the block during a matrix transfer: no copy back meanwhile.
    return kind_ != Kind::Calibration ||
           !context().session().pending(engine::ReqReadMatrix | engine::ReqWriteMatrix);
}

void CalibrationDialog::closeDialog()
{
    if (!closeAllowed()) return;
    collect();
    copyBack();
    enablingTimer_->stop();
    done(QDialog::Rejected);
}

void CalibrationDialog::reject()
{
    closeDialog();
}

// ---- enabling and notifications

void CalibrationDialog::applyEnabling()
{
    const Workspace& ws = context().workspace();
    const bool idle = context().session().idle();
    const bool ranged =
        CalibrationData::hasTemperatureRanges(static_cast<std::int32_t>(working_.shownRow()) / kRanges);

    if (hasMatrices()) {
        setAllEnabled(matrixButtons_, idle);
        setAllEnabled(targets_, idle);
        setAllEnabled(rangeButtons_, idle && ranged);
    }
    switch (kind_) {
        case Kind::Calibration: {
            const bool transfer = context().session().pending(engine::ReqReadMatrix | engine::ReqWriteMatrix);
            const bool copyOffered = idle && ws.calibrationData.matrixWriteEnable();
            enableIf(read_, idle);
            enableIf(copy_, copyOffered);
            enableIf(write_, copyOffered && ws.calibrationCopyDone);
            showHint(!ws.calibrationData.matrixWriteEnable() ? kNeedsWriteEnable
                     : !ws.calibrationCopyDone               ? kNeedsCopy
                                                             : 0);
            enableIf(outsideTarget_, idle);
            enableIf(close_, !transfer);
            enableIf(offsetTarget_, !transfer);
            enableIf(spanTarget_, !transfer);
            break;
        }
        case Kind::CalibrationMatrix:
            enableIf(read_, false);
            enableIf(write_, false);
            enableIf(copy_, false);
            enableIf(close_, true);
            showHint(kMatricesOnly);
            break;
        case Kind::CalibrationSettings:
            enableIf(outsideTarget_, idle);
            enableIf(close_, true);
            break;
    }
}

void CalibrationDialog::showHint(unsigned textNumber)
{
    if (hint_ == nullptr) return;
    hint_->setVisible(textNumber != 0);
    if (textNumber != 0) hint_->setText(text(textNumber));
}

void CalibrationDialog::engineNotification(int code, std::intptr_t /*detail*/)
{
    Workspace& ws = context().workspace();
    if (engine::isCalibrationNotification(code)) {
        working_ = ws.calibrationData;
        refresh();
        // Read back what was just written, so its echoes appear.
        if (kind_ == Kind::Calibration && code == engine::NotifyMatrixWritten && context().session().idle()) {
            collect();
            copyBack();
            context().session().request(engine::ReqReadMatrix);
        }
    }
    applyEnabling();
}

}  // namespace pl::ui
