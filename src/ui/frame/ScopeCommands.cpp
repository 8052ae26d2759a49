/*
 * Runs the Scope menu's commands: runScopeCommand picks the action by command number, and the
 * start and stop actions act on the one ValveSession. A start goes through a fixed order of idle
 * check, range check, clearing the sample store, preparing the view and then the request. The view
 * is optional throughout, so each use of it is guarded.
 */
#include "frame/ScopeCommands.h"

#include <QAction>

#include "Workspace.h"
#include "frame/Commands.h"
#include "scope/ScopeView.h"
#include "session/ValveSession.h"
#include "shell/MessageService.h"
#include "shell/UiContext.h"
#include "text/TextIds.h"
#include "values/RangeCheck.h"

namespace pl::ui {

namespace {
}  // namespace

void startAcquisition(UiContext& ui, ScopeView* scope)
{
    Workspace& ws = ui.workspace();
    session::ValveSession& session = ui.session();
    if (!session.idle()) {
        return;
    }
    // A set-up from a damaged file would start a recording that ends at once or never.
    if (const auto bad = values::firstOutOfRange(ws.scopeSetup)) {
        ui.messages().inform(
            scope, ui.text(text::id::ProgramTitle),
            ui.text(text::id::NothingSent) + QStringLiteral("\n") + QString::fromStdString(bad->describe()));
        return;
    }
    // Cleared only after both checks have passed, so a refused start leaves the earlier samples in
    // place.
    ws.sampleStore.clear();
    if (scope != nullptr) {
        // The view has put its cursor and progress bar at the newest end for a roll recording.
        scope->prepareAcquisition();
        scope->setCursor(Qt::WaitCursor);
    }
    session.startAcquisition();
    if (scope != nullptr) {
        scope->update();
    }
}

void stopAcquisition(session::ValveSession& session)
{
    session.stopAcquisition();
}

bool isScopeCommandEnabled(int command, const session::ValveSession& session)
{
    return (command != CmdStartAcquisition && command != CmdResetZoom) || session.idle();
}

bool runScopeCommand(int command, UiContext& ui, ScopeView* scope, QAction* gridItem)
{
    switch (command) {
        case CmdStartAcquisition:
            startAcquisition(ui, scope);
            return true;
        case CmdStopAcquisition:
            stopAcquisition(ui.session());
            return true;
        case CmdShowGrid:
            // Without a view the command still returns true: the result says that the command is
            // known, not that anything changed.
            if (scope != nullptr) {
                scope->setShowGrid(!scope->showGrid());
                // The mark is read back from the view after the toggle, so menu and view cannot
                // disagree.
                if (gridItem != nullptr) gridItem->setChecked(scope->showGrid());
            }
            return true;
        case CmdResetZoom:
            if (scope != nullptr) scope->zoomBack();
            return true;
        default:
            return false;
    }
}

}  // namespace pl::ui
