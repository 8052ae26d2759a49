#pragma once
#include "frame/DialogSlots.h"
#include "frame/NotificationRouter.h"

class QString;
class QWidget;

namespace pl::ui {

class ScopeView;
class UiContext;

// What a dialog opened from the main frame works with: the shared context, its owner
// window, the router that hands it the engine's notifications while it runs in its slot,
// and the scope view (null in tests of a window alone).
struct DialogHost {
    UiContext& ui;
    QWidget* owner;
    NotificationRouter& router;
    ScopeView* scope = nullptr;

    int runInSlot(DialogSlotId slot, DialogBase& dialog) { return router.runInSlot(slot, dialog); }
};

// Runs a command that belongs to a subsystem's dialog or export; false when `id` is none of
// them or the command did nothing.
bool runDialogCommand(int id, DialogHost& host);

// The commands that open a dialog of a subsystem; each subsystem defines its opener in its own
// folder. Each returns false when it opened nothing.
bool openParameters(DialogHost& host);                // parameters/
bool openScopeSetup(DialogHost& host);                // scope/
bool openValveInfo(DialogHost& host);                 // diagnosis/
bool openValveHistory(DialogHost& host);              // history/
bool openStatusInfo(DialogHost& host);                // diagnosis/
bool openSerialSetpoint(DialogHost& host);            // diagnosis/
bool openTestFunction(DialogHost& host);              // diagnosis/
bool openCalibration(DialogHost& host, int command);  // calibration/: 32021, 32029, 32030
bool exportScopePicture(DialogHost& host);            // scope/
bool exportScopeData(DialogHost& host);               // scope/
bool toggleStepAnalysis(DialogHost& host);            // scope/
bool loadReference(DialogHost& host);                 // scope/
bool printProject(DialogHost& host);                  // print/
bool exportReportPdf(DialogHost& host);               // print/
// longterm/: a long-term log in a window of its own; `path` empty asks for the file.
bool openLongTermLog(DialogHost& host, const QString& path = {});

}  // namespace pl::ui
