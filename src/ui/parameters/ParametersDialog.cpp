#include "parameters/ParametersDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "Workspace.h"
#include "parameters/ColoredButton.h"
#include "parameters/ParameterSheet.h"
#include "session/Notifications.h"
#include "session/Requests.h"
#include "session/ValveSession.h"
#include "shell/MessageService.h"
#include "text/TextIds.h"
#include "values/ParameterDiff.h"

namespace pl::ui {

namespace {

constexpr std::int32_t kCustomSetting = 0;
constexpr std::int32_t kFactorySetting = 1;
constexpr std::uint32_t kTransferBits = session::ReqReadParameters | session::ReqWriteParameters;
// The sends that read the current set while they run.
constexpr std::uint32_t kSendBits =
    session::ReqWriteParameters | session::ReqFactorySend | session::ReqCustomSend;

QPushButton* pushButton(const QString& text, const char* name, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

}  // namespace

ParametersDialog::ParametersDialog(UiContext& ui, QWidget* owner) : DialogBase(kResourceId, ui, owner)
{
    setObjectName("parametersDialog");
    Workspace& ws = ui.workspace();
    working_ = ws.parameterSet;
    handedBack_ = ws.parameterSet;
    sheet_ = new ParameterSheet(ui, working_, this);
    connect(sheet_, &ParameterSheet::stored, this, &ParametersDialog::showDifferences);

    settingGroup_ = new QGroupBox(text(text::id::ParameterSetting), this);
    settingGroup_->setObjectName("settingGroup");
    factory_ = new ColoredButton(text(text::id::Factory), settingGroup_);
    factory_->setObjectName("factory");
    custom_ = new ColoredButton(text(text::id::Custom), settingGroup_);
    custom_->setObjectName("custom");
    // The working copy decides which is checked; a click only asks for the change.
    factory_->setAutoExclusive(false);
    custom_->setAutoExclusive(false);
    connect(factory_, &QAbstractButton::clicked, this, &ParametersDialog::chooseFactory);
    connect(custom_, &QAbstractButton::clicked, this, &ParametersDialog::chooseCustom);
    auto* settingLayout = new QHBoxLayout(settingGroup_);
    settingLayout->addWidget(factory_);
    settingLayout->addWidget(custom_);

    differences_ = new QLabel(this);
    differences_->setObjectName("differences");
    differences_->setMargin(differences_->fontMetrics().averageCharWidth() / 2);

    readButton_ = pushButton(text(text::id::Read), "read", this);
    writeButton_ = pushButton(text(text::id::Write), "write", this);
    noBackup_ = new QCheckBox(text(text::id::NoBackup), this);
    noBackup_->setObjectName("noBackup");
    copyButton_ = pushButton(text(text::id::CopyFromValve), "copy", this);
    closeButton_ = pushButton(text(text::id::Close), "close", this);
    closeButton_->setDefault(true);
    connect(readButton_, &QPushButton::clicked, this, &ParametersDialog::read);
    connect(writeButton_, &QPushButton::clicked, this, &ParametersDialog::write);
    connect(copyButton_, &QPushButton::clicked, this, &ParametersDialog::copy);
    connect(closeButton_, &QPushButton::clicked, this, &ParametersDialog::reject);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(settingGroup_);
    bottom->addWidget(differences_, 0, Qt::AlignVCenter);
    bottom->addStretch(1);
    bottom->addWidget(readButton_, 0, Qt::AlignBottom);
    bottom->addWidget(noBackup_, 0, Qt::AlignBottom);
    for (QPushButton* b : {writeButton_, copyButton_, closeButton_}) bottom->addWidget(b, 0, Qt::AlignBottom);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(sheet_, 1);
    layout->addLayout(bottom);

    showSetting();
    sheet_->refreshAll();

    buttonTimer_ = new QTimer(this);
    buttonTimer_->setObjectName("buttonTimer");
    buttonTimer_->setInterval(kButtonIntervalMs);
    connect(buttonTimer_, &QTimer::timeout, this, &ParametersDialog::updateButtons);
    buttonTimer_->start();
    cursorTimer_ = new QTimer(this);
    cursorTimer_->setObjectName("cursorTimer");
    cursorTimer_->setInterval(kCursorIntervalMs);
    connect(cursorTimer_, &QTimer::timeout, this, &ParametersDialog::tickCursor);
    cursorTimer_->start();

    translateTitle(text::id::ParametersTitle);
    updateButtons();

    // As large as the pages ask for, up to the whole screen (a window's default stops at two
    // thirds); a page that still does not fit scrolls.
    if (const QScreen* s = screen()) {
        const QSize room = s->availableSize() - QSize(0, 2 * fontMetrics().height());
        resize(sizeHint().boundedTo(room));
    }
}

ParametersDialog::~ParametersDialog()
{
    buttonTimer_->stop();
    cursorTimer_->stop();
    endWaitCursor();
    // The pages write into the working copy as their boxes lose the focus: they go first.
    delete sheet_;
    sheet_ = nullptr;
}

bool ParametersDialog::valveSettled() const
{
    // While an action runs the engine may be filling the valve's set.
    return context().session().engineIdle();
}

bool ParametersDialog::closeAllowed() const
{
    // A send reads the current set until its last step: no hand-back meanwhile, nor while a
    // cancelled one finishes its step.
    const session::ValveSession& control = context().session();
    return !control.pending(kSendBits) && !(control.idle() && !control.engineIdle());
}

void ParametersDialog::showSetting()
{
    factory_->setChecked(working_.PARAMETER_SETTING == kFactorySetting);
    custom_->setChecked(working_.PARAMETER_SETTING == kCustomSetting);
    if (!valveSettled()) return;
    // Marked like a radio group of the pages: the valve's setting turns red when it differs.
    const blocks::ParameterSet& device = context().workspace().deviceParameterSet;
    const bool differs = device.READ_VALID == 1 && device.PARAMETER_SETTING != working_.PARAMETER_SETTING;
    factory_->setBackgroundColor(differs && device.PARAMETER_SETTING == kFactorySetting ? kColorRed
                                                                                        : kColorGrey);
    custom_->setBackgroundColor(differs && device.PARAMETER_SETTING == kCustomSetting ? kColorRed
                                                                                      : kColorGrey);
}

void ParametersDialog::handBack(bool comparing)
{
    blocks::ParameterSet& current = context().workspace().parameterSet;
    // A page may write the current set itself (the control structure does, for the scope
    // set-up): that counts as a change too, though the copies then agree.
    if (comparing && (!blocks::sameBits(working_, current) || !blocks::sameBits(current, handedBack_)))
        setModified();
    current = working_;
    handedBack_ = current;
}

void ParametersDialog::showDifferences()
{
    if (!valveSettled()) return;
    const blocks::ParameterSet& device = context().workspace().deviceParameterSet;
    if (device.READ_VALID != 1) {
        differences_->setText(text(text::id::NotReadYet));
        differences_->setAutoFillBackground(false);
        sheet_->markPages({});
        return;
    }
    const auto found =
        values::parameterDifferences(working_, device, [this](unsigned n) { return text(n).toStdString(); });
    std::vector<std::string_view> fields;
    for (const values::ParameterDifference& d : found) fields.emplace_back(d.parameter->name);
    sheet_->markPages(fields);
    const auto count = static_cast<qsizetype>(found.size());
    if (count == 0) {
        differences_->setText(text(text::id::NoValueDiffers));
    } else if (count == 1) {
        differences_->setText(text(text::id::OneValueDiffers));
    } else {
        differences_->setText(
            text(text::id::ValuesDiffer).replace(QStringLiteral("%d"), QString::number(count)));
    }
    // The same red as the marked values on the pages.
    QPalette p = differences_->palette();
    p.setColor(QPalette::Window, colorFromRef(kColorRed));
    differences_->setPalette(p);
    differences_->setAutoFillBackground(count != 0);
}

void ParametersDialog::updateButtons()
{
    const Workspace& ws = context().workspace();
    const bool idle = context().session().idle();
    const bool settled = valveSettled();
    if (!settled) shownSettled_ = false;
    readButton_->setEnabled(idle);
    writeButton_->setEnabled(idle && working_.PARAMETER_SETTING != kFactorySetting && ws.writeEnable);
    copyButton_->setEnabled(
        settled && (ws.deviceParameterSet.READ_VALID == 1 || working_.PARAMETER_SETTING == kFactorySetting));
    closeButton_->setEnabled(closeAllowed());
    factory_->setEnabled(idle);
    custom_->setEnabled(idle);
    sheet_->updateEnablingAll();
    showDifferences();
}

void ParametersDialog::read()
{
    Workspace& ws = context().workspace();
    // Handing back writes the current set, which a cancelled send may still be reading.
    if (valveSettled()) {
        ws.writeEnable = false;
        sheet_->gatherAll();
        handBack(false);
        context().session().request(session::ReqReadParameters);
    }
    updateButtons();
}

void ParametersDialog::write()
{
    sheet_->gatherAll();
    if (valveSettled()) {
        handBack(true);
        // A value from a damaged file that the pages never clamped is not sent.
        // Read back with the write, so the pages show what the valve now holds.
        // The user's opt-out of the backup holds for this write only.
        context().session().setBackup(!noBackup_->isChecked());
        if (const auto bad = context().session().writeParameters(session::ReqReadParameters)) {
            // Named as the pages show it, and shown, so the user can put it right at once.
            values::OutOfRange shown = *bad;
            const QString place = sheet_->placeOf(bad->field);
            if (!place.isEmpty()) shown.field = place.toStdString();
            context().messages().inform(this, text(text::id::ParametersTitle),
                                        text(text::id::NothingSent) + QStringLiteral("\n") +
                                            QString::fromStdString(shown.describe()));
            sheet_->showField(bad->field);
        }
    }
    updateButtons();
}

void ParametersDialog::copy()
{
    Workspace& ws = context().workspace();
    if (!valveSettled()) return;
    blocks::copyFromDevice(ws.deviceParameterSet, ws.parameterSet, working_);
    setModified();
    sheet_->refreshAll();
    ws.writeEnable = true;
    updateButtons();
}

void ParametersDialog::chooseFactory()
{
    choose(kFactorySetting, session::kFactoryButtonBits);
}

void ParametersDialog::chooseCustom()
{
    choose(kCustomSetting, session::kCustomButtonBits);
}

void ParametersDialog::choose(std::int32_t setting, std::uint32_t bits)
{
    // Only a change is sent: the other button was the checked one.
    if (working_.PARAMETER_SETTING != (setting == kFactorySetting ? kCustomSetting : kFactorySetting)) {
        showSetting();  // the click unchecked what stays chosen
        return;
    }
    if (!valveSettled()) {
        showSetting();  // nothing is handed back while the engine may still read the set
        return;
    }
    Workspace& ws = context().workspace();
    ws.writeEnable = false;
    working_.PARAMETER_SETTING = setting;
    showSetting();
    handBack(true);
    context().session().request(bits);
    updateButtons();
}

void ParametersDialog::reject()
{
    if (!closeAllowed()) return;
    sheet_->gatherAll();
    handBack(true);
    endWaitCursor();
    DialogBase::reject();
}

void ParametersDialog::engineNotification(const session::EngineEvent& event)
{
    const int code = event.code;
    Workspace& ws = context().workspace();
    // The engine may not have left its last step yet: what this shows of the valve's set is
    // shown again once it has.
    if (!valveSettled()) shownSettled_ = false;
    if (code == session::NotifyParametersRead) {
        working_.PARAMETER_SETTING = ws.deviceParameterSet.PARAMETER_SETTING;
        showSetting();
        sheet_->refreshAll();
    } else if (code == session::NotifyParametersWritten) {
        showSetting();
        sheet_->refreshAll();
    }
    updateButtons();
    // The box was still locked when the refresh gave it the focus.
    if (code == session::NotifyParametersRead) sheet_->focusFirstField();
}

void ParametersDialog::tickCursor()
{
    // What was left unshown while the engine worked is shown once it is done.
    const bool settled = valveSettled();
    if (settled && !shownSettled_) {
        sheet_->refreshValveAll();
        showSetting();
        updateButtons();
    }
    shownSettled_ = settled;
    closeButton_->setEnabled(closeAllowed());
    if (context().session().pending(kTransferBits)) {
        if (!waiting_) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            waiting_ = true;
        }
    } else {
        endWaitCursor();
    }
}

void ParametersDialog::endWaitCursor()
{
    if (!waiting_) return;
    QApplication::restoreOverrideCursor();
    waiting_ = false;
}

}  // namespace pl::ui
