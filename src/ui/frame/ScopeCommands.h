#pragma once

namespace pl::session {
class ValveSession;
}

class QAction;

namespace pl::ui {

class ScopeView;
class UiContext;

// Runs a Scope menu command of the frame (start, stop, grid, reset zoom); false when `command`
// is none of them. gridItem (may be null) shows the grid's state.
// Start Acquisition and Reset Zoom wait until no request is pending; every other command is
// always enabled.
bool isScopeCommandEnabled(int command, const session::ValveSession& session);

bool runScopeCommand(int command, UiContext& ui, ScopeView* scope, QAction* gridItem);

// Start Acquisition: only while no request is pending; clears the sample store, prepares the
// view (may be null) and requests the recording the scope set-up names. A set-up holding a
// value outside its range is refused with a message, and nothing is sent.
void startAcquisition(UiContext& ui, ScopeView* scope);
// Stop Acquisition: a running recording is stopped on the link, anything else by the hard stop.
void stopAcquisition(session::ValveSession& session);

}  // namespace pl::ui
