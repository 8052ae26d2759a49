#pragma once
#include <QPointer>
#include <array>
#include <functional>
#include <string>

#include "frame/DialogSlots.h"
#include "session/Notifications.h"
#include "shell/DialogBase.h"

class QWidget;

namespace pl::ui {

class ScopeView;
class UiContext;

// Delivers each engine notification, once, to whoever takes it: the dialog open in the slot
// the code belongs to, the scope view, or every dialog and a message box for a communication
// failure. A dialog receives its codes by running in its slot (runInSlot) and does nothing
// else.
class NotificationRouter {
public:
    // messageParent owns the failure message boxes.
    NotificationRouter(UiContext& ui, QWidget* messageParent);

    void setScopeView(ScopeView* view) { scope_ = view; }

    // Runs the dialog modally in its slot, so the codes of the slot reach it while it is open.
    int runInSlot(DialogSlotId slot, DialogBase& dialog);
    DialogBase* dialog(DialogSlotId slot) const;
    // For dialogs shown modelessly and for tests: occupy or clear a slot directly.
    void setSlot(DialogSlotId slot, DialogBase* dialog);

    // The session sees the notification first, while a sender waits; `taken` then lets the
    // engine go on before anyone acts on it (a dialog may open a message box), except for the
    // scope's sample update, which reads the recording the engine is filling.
    void route(
        const session::EngineEvent& event, const std::function<void()>& taken = [] {});
    // A message box the engine raises itself (it waits until this returns).
    void engineMessage(session::EngineMessage kind, const std::string& text);

private:
    void toSlot(DialogSlotId slot, const session::EngineEvent& event);
    void communicationFailure(const session::EngineEvent& event);

    UiContext& ui_;
    QWidget* messageParent_;
    ScopeView* scope_ = nullptr;
    // What the valve said when it refused this program, until the failure that follows names it.
    std::string refusal_;
    std::array<QPointer<DialogBase>, kDialogSlotCount> slots_;
};

}  // namespace pl::ui
