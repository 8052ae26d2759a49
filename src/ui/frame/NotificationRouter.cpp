#include "frame/NotificationRouter.h"

#include <initializer_list>

#include "Workspace.h"
#include "scope/ScopeView.h"
#include "session/LinkFailure.h"
#include "session/Notifications.h"
#include "session/ValveSession.h"
#include "shell/MessageService.h"
#include "text/TextIds.h"

namespace pl::ui {

namespace {

using S = DialogSlotId;
using enum session::Notification;

// Who takes each engine code. Every code the engine posts has its row: one that finds none is
// the engine's mistake and is shown as such.
enum class Taker {
    Slot,          // the dialog open in `slot`
    Calibration,   // the three calibration dialogs
    Failure,       // every dialog, the scope view and the failure box
    ScopeSamples,  // the scope view, before the engine goes on (it reads the recording)
    ScopeEnd,      // the scope view
};
struct Route {
    int first;
    int last;
    Taker taker;
    S slot = S::Count;
};
constexpr Route kRoutes[] = {
    {1, NotifyHardStopFailed, Taker::Failure},
    {NotifyCalibrationFirst, NotifyCalibrationLast, Taker::Calibration},
    {NotifySamples, NotifySamples, Taker::ScopeSamples},
    {NotifyAcquisitionStopped, NotifyAcquisitionStopped, Taker::ScopeEnd},
    {NotifyParametersRead, NotifyParametersRead, Taker::Slot, S::Parameters},
    {NotifyParametersWritten, NotifyParametersWritten, Taker::Slot, S::Parameters},
    {NotifyCustomFactorySent, NotifyCustomFactorySent, Taker::Slot, S::Parameters},
    {NotifyDeviceInfoRead, NotifyDeviceInfoRead, Taker::Slot, S::ValveInfo},
    {NotifySetpointSent, NotifySetpointSent, Taker::Slot, S::SerialSetpoint},
    {NotifyStatusRead, NotifyStatusRead, Taker::Slot, S::StatusInfo},
    {NotifyTestFunctionRead, NotifyTestFunctionWritten, Taker::Slot, S::TestFunction},
};

constexpr const Route* routeOf(int code)
{
    for (const Route& r : kRoutes) {
        if (code >= r.first && code <= r.last) return &r;
    }
    return nullptr;
}
static_assert(routeOf(NotifyNoAnswer)->taker == Taker::Failure);
static_assert(routeOf(NotifyMatrixWritten)->taker == Taker::Calibration);
static_assert(routeOf(NotifyTestFunctionWritten)->slot == S::TestFunction);

}  // namespace

NotificationRouter::NotificationRouter(UiContext& ui, QWidget* messageParent)
    : ui_(ui), messageParent_(messageParent)
{
}

int NotificationRouter::runInSlot(DialogSlotId slot, DialogBase& dialog)
{
    setSlot(slot, &dialog);
    const int result = dialog.exec();
    setSlot(slot, nullptr);
    return result;
}

DialogBase* NotificationRouter::dialog(DialogSlotId slot) const
{
    return slots_[static_cast<std::size_t>(slot)].data();
}

void NotificationRouter::setSlot(DialogSlotId slot, DialogBase* dialog)
{
    slots_[static_cast<std::size_t>(slot)] = dialog;
}

void NotificationRouter::toSlot(DialogSlotId slot, const session::EngineEvent& event)
{
    // Looked up for each call: a dialog taking an earlier code may have closed.
    if (DialogBase* d = dialog(slot)) d->engineNotification(event);
}

void NotificationRouter::communicationFailure(const session::EngineEvent& event)
{
    const int code = event.code;
    // A failed acquisition never sends its stop: the busy cursor goes here too.
    if (scope_ != nullptr) {
        scope_->unsetCursor();
        scope_->linkFailed();
    }
    for (int i = 0; i < kDialogSlotCount; ++i) toSlot(static_cast<S>(i), event);
    // Both reopen the port; one that could not be opened at all is no rate or line problem:
    // say what keeps it closed.
    const session::PortProblem problem = ui_.session().lastOpenProblem();
    const bool reopensPort = code == NotifyBaudRateError || code == NotifyHardStopFailed;
    if (reopensPort && problem.kind != session::PortProblem::Kind::None) {
        const std::string text = problem.describe([this](unsigned n) { return ui_.text(n).toStdString(); });
        ui_.messages().inform(messageParent_, UiContext::builtIn(text::id::ProgramTitle),
                              QString::fromStdString(text));
        return;
    }
    // What happened and on which port, any change a cut-off write left in the valve, then what
    // to do: the words the command-line tool uses too.
    const auto lookup = [this](unsigned n) { return ui_.text(n).toStdString(); };
    const session::LinkFailure failure = ui_.session().failure(code, {}, refusal_);
    refusal_.clear();
    // The command-line tool's sentence, here standing on its own.
    QString text = QString::fromStdString(failure.describe(lookup));
    if (text.isEmpty()) {
        text = ui_.text(text::id::CommunicationError);
    } else {
        text[0] = text[0].toUpper();
        text += QLatin1Char('.');
    }
    if (const std::string partly = ui_.session().partlyWritten(lookup); !partly.empty())
        text += QStringLiteral("\n") + QString::fromStdString(partly);
    const std::string advice = failure.advice(lookup);
    if (!advice.empty()) text += QStringLiteral("\n\n") + QString::fromStdString(advice);
    ui_.messages().inform(messageParent_, ui_.text(text::id::CommunicationError), text, MessageIcon::Warning);
}

void NotificationRouter::engineMessage(session::EngineMessage kind, const std::string& text)
{
    if (kind == session::EngineMessage::FirmwareTooOld) {
        refusal_ = ui_.text(text::id::FirmwareTooOld).toStdString();
        ui_.messages().inform(messageParent_, QString(), ui_.text(text::id::FirmwareTooOld));
    } else {
        ui_.messages().inform(messageParent_, ui_.text(text::id::ProgramTitle), QString::fromStdString(text));
    }
}

void NotificationRouter::route(const session::EngineEvent& event, const std::function<void()>& taken)
{
    // The session sees every notification first: the reads before a write are its own.
    const session::Observed seen = ui_.session().observe(event.code);
    const Route* r = routeOf(event.code);
    if (seen.kind == session::Observed::Kind::Route && r != nullptr && r->taker == Taker::ScopeSamples) {
        if (scope_ != nullptr) scope_->engineNotification(event);
        taken();
        return;
    }
    taken();
    if (seen.kind == session::Observed::Kind::Held) return;
    if (seen.kind == session::Observed::Kind::Refused) {
        for (int i = 0; i < kDialogSlotCount; ++i) toSlot(static_cast<S>(i), {session::kNotifyWriteRefused});
        ui_.messages().inform(messageParent_, ui_.text(text::id::ProgramTitle),
                              QString::fromStdString(seen.text), MessageIcon::Warning);
        return;
    }
    if (r == nullptr) {
        ui_.messages().inform(messageParent_, QStringLiteral("KEM"), QStringLiteral("ERROR OnMsgReceive "));
        return;
    }
    switch (r->taker) {
        case Taker::Slot:
            toSlot(r->slot, event);
            return;
        case Taker::Calibration:
            for (S slot : {S::Calibration, S::Calibration2, S::CalibrationMatrix}) toSlot(slot, event);
            return;
        case Taker::Failure:
            communicationFailure(event);
            return;
        case Taker::ScopeSamples:  // taken above
            return;
        case Taker::ScopeEnd:
            if (scope_ != nullptr) {
                scope_->unsetCursor();
                scope_->engineNotification(event);
            }
            return;
    }
}

}  // namespace pl::ui
