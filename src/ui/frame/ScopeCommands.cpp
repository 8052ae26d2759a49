#include "frame/ScopeCommands.h"

#include <QAction>

#include "Workspace.h"
#include "frame/Commands.h"
#include "scope/ScopeView.h"
#include "shell/MessageService.h"
#include "shell/UiContext.h"
#include "values/RangeCheck.h"

namespace pl::ui {

namespace {
// Trace records of these commands carry the frame's source name.
constexpr const char* kTraceSource = "MainFrm";
constexpr unsigned kTitleText = 32024;
constexpr unsigned kNothingSent = 502;
}  // namespace

void startAcquisition(UiContext& ui, ScopeView* scope)
{
    Workspace& ws = ui.workspace();
    if (!ws.control.idle()) {
        return;
    }
    // A set-up from a damaged file would start a recording that ends at once or never.
    if (const auto bad = values::firstOutOfRange(ws.scopeSetup)) {
        ui.messages().inform(
            scope, ui.text(kTitleText),
            ui.text(kNothingSent) + QStringLiteral("\n") + QString::fromStdString(bad->describe()));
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

bool runScopeCommand(int command, UiContext& ui, ScopeView* scope, QAction* gridItem)
{
    Workspace& ws = ui.workspace();
    switch (command) {
        case CmdStartAcquisition:
            startAcquisition(ui, scope);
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
