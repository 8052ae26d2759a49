#include "calibration/CalibrationDialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>
#include <cstring>

#include "Workspace.h"
#include "session/Notifications.h"
#include "session/Requests.h"
#include "session/ValveSession.h"
#include "shell/MessageService.h"
#include "text/TextIds.h"
#include "text/Texts.h"

namespace pl::ui {

namespace {

using blocks::CalibrationData;

void enableIf(QWidget* w, bool enabled)
{
    if (w != nullptr) w->setEnabled(enabled);
}

}  // namespace

int CalibrationDialog::resourceIdOf(Kind kind)
{
    return calibrationDialogDef(kind).resource;
}

QString CalibrationDialog::valueLabel(Kind kind, int matrix, int range, int element)
{
    return MatrixPanel::valueLabel(calibrationDialogDef(kind).ownValueLabels, matrix, range, element);
}

QString CalibrationDialog::rangeCaption(int range)
{
    return MatrixPanel::rangeCaption(range);
}

CalibrationDialog::CalibrationDialog(Kind kind, UiContext& ui, QWidget* parent)
    : DialogBase(resourceIdOf(kind), ui, parent),
      def_(calibrationDialogDef(kind)),
      working_(ui.workspace().calibrationData)
{
    setObjectName(def_.objectName);
    translateTitle(def_.title);

    auto* columns = new QHBoxLayout;
    if (def_.matrices) {
        matrix_ = std::make_unique<MatrixPanel>(
            this, ui, working_, def_.ownValueLabels, [this] { selectMatrix(); },
            [this] { matrix_->showDifferences(); });
        columns->addWidget(matrix_->box(), 1);
    }
    if (!def_.settings.empty()) {
        settings_ = std::make_unique<SettingsPanel>(this, ui, working_, def_.settings, def_.decimalPoint);
        columns->addWidget(settings_->box());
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
    if (def_.matrices) {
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
    refresh();
}

CalibrationDialog::~CalibrationDialog() = default;

void CalibrationDialog::buildButtons()
{
    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        // Return in an edit box must not press a button.
        b->setAutoDefault(false);
        return b;
    };
    if (def_.matrices) {
        read_ = button("read", text(text::id::Read));
        write_ = button("write", text(text::id::Write));
        noBackup_ = new QCheckBox(text(text::id::NoBackup), this);
        noBackup_->setObjectName("noBackup");
        copy_ = button("copy", text(text::id::CopyEchoes));
        connect(read_, &QPushButton::clicked, this, [this] { transfer(session::ReqReadMatrix); });
        connect(write_, &QPushButton::clicked, this, [this] { transfer(session::ReqWriteMatrix); });
        connect(copy_, &QPushButton::clicked, this, &CalibrationDialog::copyEchoes);
    }
    const bool ownClose = def_.closeCaption != nullptr && !context().texts().libraryLoaded();
    close_ = button("close", ownClose ? QString::fromLatin1(def_.closeCaption) : text(text::id::Cancel));
    connect(close_, &QPushButton::clicked, this, &CalibrationDialog::closeDialog);
}

// ---- showing the copy

void CalibrationDialog::refresh()
{
    if (matrix_) matrix_->show();
    if (settings_) settings_->show();
    if (matrix_) matrix_->showDifferences();
}

void CalibrationDialog::selectMatrix()
{
    matrix_->storeTargets();
    matrix_->readSelection();
    matrix_->show();
    matrix_->showDifferences();
    applyEnabling();
}

// ---- storing the inputs

void CalibrationDialog::collect()
{
    // Only what the user typed is taken: a value shown unchanged keeps the block's number even
    // where the field's bounds are narrower than what the block holds.
    if (matrix_) {
        matrix_->storeTargets();
        matrix_->readSelection();
    }
    if (settings_) settings_->collect();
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
    // Only once the engine has left its last step: the copy back writes the block it fills.
    if (!context().session().engineIdle()) return;
    collect();
    copyBack();
    // A value the fields never clamped (from a damaged file) would reach the valve as its low
    // byte: nothing goes out then, and the value is shown where it can be put right.
    if (request == session::ReqWriteMatrix) {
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
    QLineEdit* box = nullptr;
    unsigned row = 0;
    unsigned element = 0;
    if (std::sscanf(bad.field.c_str(), "MatrixTarget[%u][%u]", &row, &element) == 2 &&
        row < CalibrationData::Rows && element < CalibrationData::RowValues && matrix_) {
        QString place;
        box = matrix_->showValue(row, element, place);
        if (settings_) settings_->show();
        matrix_->showDifferences();
        bad.field = place.toStdString();
    } else if (QString label; settings_ && settings_->findTarget(bad.field, label, box)) {
        bad.field = label.toStdString();
    }
    context().messages().inform(
        this, windowTitle(),
        text(text::id::NothingSent) + QStringLiteral("\n") + QString::fromStdString(bad.describe()));
    if (box != nullptr && box->isEnabled()) {
        box->setFocus(Qt::OtherFocusReason);
        box->selectAll();
    }
}

void CalibrationDialog::copyEchoes()
{
    Workspace& ws = context().workspace();
    if (!context().session().engineIdle()) return;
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
    // The engine fills the block during a matrix transfer: no copy back meanwhile, nor while a
    // cancelled one finishes its step.
    const session::ValveSession& control = context().session();
    return !def_.transfers || (!control.pending(session::ReqReadMatrix | session::ReqWriteMatrix) &&
                               !(control.idle() && !control.engineIdle()));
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
    const bool transferring = context().session().pending(session::ReqReadMatrix | session::ReqWriteMatrix);

    if (matrix_) matrix_->setIdle(idle);
    if (settings_) settings_->enable(idle, def_.transfers && transferring);
    if (def_.transfers) {
        const bool copyOffered = idle && ws.calibrationData.matrixWriteEnable();
        enableIf(read_, idle);
        enableIf(copy_, copyOffered);
        enableIf(write_, copyOffered && ws.calibrationCopyDone);
        showHint(!ws.calibrationData.matrixWriteEnable() ? text::id::NeedsWriteEnable
                 : !ws.calibrationCopyDone               ? text::id::NeedsCopy
                                                         : 0);
        enableIf(close_, closeAllowed());
        // The engine leaves its last step just after it reports: look again soon rather than
        // at the next tick.
        if (idle && !context().session().engineIdle())
            QTimer::singleShot(kSettleMs, this, &CalibrationDialog::applyEnabling);
    } else {
        enableIf(read_, false);
        enableIf(write_, false);
        enableIf(copy_, false);
        enableIf(close_, true);
        if (def_.fixedHint != 0) showHint(def_.fixedHint);
    }
}

void CalibrationDialog::showHint(unsigned textNumber)
{
    if (hint_ == nullptr) return;
    hint_->setVisible(textNumber != 0);
    if (textNumber != 0) hint_->setText(text(textNumber));
}

void CalibrationDialog::engineNotification(const session::EngineEvent& event)
{
    const int code = event.code;
    Workspace& ws = context().workspace();
    if (session::isCalibrationNotification(code)) {
        working_ = ws.calibrationData;
        refresh();
        // Read back what was just written, so its echoes appear.
        if (def_.transfers && code == session::NotifyMatrixWritten && context().session().idle()) {
            collect();
            copyBack();
            context().session().request(session::ReqReadMatrix);
        }
    }
    applyEnabling();
}

}  // namespace pl::ui
