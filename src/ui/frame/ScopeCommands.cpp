#include "frame/ScopeCommands.h"

#include <QAction>

#include "Workspace.h"
#include "frame/Commands.h"
#include "scope/ScopeView.h"

namespace pl::ui {

namespace {
// Trace records of these commands carry the frame's source name.
constexpr const char* kTraceSource = "MainFrm";
}  // namespace

void startAcquisition(Workspace& ws, ScopeView* scope)
{
    if (!ws.control.idle()) {
        return;
    }
    ws.sampleStore.clear();
    if (scope != nullptr) {
        scope->prepareAcquisition();
        scope->setCursor(Qt::WaitCursor);
    }
    std::uint32_t bit = 0;
    const char* record = nullptr;
    switch (ws.scopeSetup.AcquisitionMode) {
        case blocks::ScopeSetup::StepMode:
            bit = engine::ReqStep;
            record = " Acquisition Step Mode started";
            break;
        case blocks::ScopeSetup::RampMode:
            bit = engine::ReqRamp;
            record = " Acquisition Ramp Mode started";
            break;
        case blocks::ScopeSetup::TriggerMode:
            // The view has put its cursor and progress bar at the newest end already.
            bit = engine::ReqRollTrigger;
            record = " Acquisition Roll / Trigger Mode started";
            break;
        default:
            break;
    }
    if (bit != 0) {
        ws.trace.write(record, link::TraceInfo, kTraceSource, __LINE__);
        ws.control.request(bit);
    }
    if (scope != nullptr) {
        scope->update();
    }
}

void stopAcquisition(Workspace& ws)
{
    if (ws.control.stopAcquisition() == engine::EngineControl::StopKind::Acquisition) {
        ws.trace.write(" Acquisition stopped", link::TraceInfo, kTraceSource, __LINE__);
    } else {
        ws.trace.write(" Acquisition hard stopped", link::TraceInfo, kTraceSource, __LINE__);
    }
}

bool isScopeCommandEnabled(int command, const Workspace& ws)
{
    return (command != CmdStartAcquisition && command != CmdResetZoom) || ws.control.idle();
}

bool runScopeCommand(int command, Workspace& ws, ScopeView* scope, QAction* gridItem)
{
    switch (command) {
        case CmdStartAcquisition:
            startAcquisition(ws, scope);
            return true;
        case CmdStopAcquisition:
            stopAcquisition(ws);
            return true;
        case CmdShowGrid:
            if (scope != nullptr) {
                scope->setShowGrid(!scope->showGrid());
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
