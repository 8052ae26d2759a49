#include <QSaveFile>

#include "Workspace.h"
#include "files/SampleCsv.h"
#include "frame/DialogHost.h"
#include "scope/ScopeExportChooser.h"
#include "scope/ScopeScale.h"
#include "scope/ScopeSetupDialog.h"
#include "scope/ScopeView.h"
#include "shell/MessageService.h"
#include "shell/UiContext.h"

namespace pl::ui {

namespace {

constexpr unsigned kExportPicture = 400;
constexpr unsigned kExportData = 401;
constexpr unsigned kPictureFilter = 408;
constexpr unsigned kDataFilter = 409;
constexpr unsigned kCannotWrite = 410;
constexpr unsigned kTitleText = 32024;

// Caption of the file dialog: the menu text without its ellipsis.
QString dialogCaption(const UiContext& ui, unsigned n)
{
    QString caption = ui.text(n);
    while (caption.endsWith(QChar(0x2026)) || caption.endsWith(QLatin1Char('.'))) caption.chop(1);
    return caption;
}

// Writes the whole file or nothing: a failed export never leaves half a file behind.
bool writeWhole(DialogHost& host, const QString& path, const std::function<bool(QIODevice&)>& write)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && write(file) && file.commit()) return true;
    host.ui.messages().inform(host.owner, host.ui.text(kTitleText),
                              host.ui.text(kCannotWrite).arg(path, file.errorString()), MessageIcon::Warning);
    return false;
}

}  // namespace

bool openScopeSetup(DialogHost& host)
{
    Workspace& ws = host.ui.workspace();
    ScopeSetupDialog dialog(host.ui, host.owner);
    const int result = dialog.exec();
    if (result == QDialog::Accepted && dialog.modified()) {
        // The recording belonged to the old set-up.
        ws.sampleStore.clear();
        if (host.scope != nullptr) host.scope->zoomBack();
        ws.projectModified = true;
    }
    if (host.scope != nullptr) {
        host.scope->recomputeTimeScale();
        host.scope->readReadoutValues();
        host.scope->update();
    }
    return true;
}

bool exportScopePicture(DialogHost& host)
{
    if (host.scope == nullptr) return false;
    const auto target =
        host.scope->exportChooser().choose(host.owner, dialogCaption(host.ui, kExportPicture),
                                           host.ui.text(kPictureFilter), QStringLiteral("png"));
    if (!target) return true;
    const QImage image = host.scope->picture(QSize(ScopeScale::kLogicalWidth, ScopeScale::kLogicalHeight),
                                             target->wholeRecording);
    writeWhole(host, target->path, [&image](QIODevice& out) { return image.save(&out, "PNG"); });
    return true;
}

bool exportScopeData(DialogHost& host)
{
    if (host.scope == nullptr) return false;
    const auto target = host.scope->exportChooser().choose(host.owner, dialogCaption(host.ui, kExportData),
                                                           host.ui.text(kDataFilter), QStringLiteral("csv"));
    if (!target) return true;
    const Workspace& ws = host.ui.workspace();
    files::SampleCsv::Window window;
    if (!target->wholeRecording) {
        window.from = host.scope->state().WindowStart;
        window.to = host.scope->state().WindowEnd;
    }
    const std::string rows = files::SampleCsv::text(ws.scopeSetup, ws.sampleStore, ws.scopeSignalNames,
                                                    blocks::recordLength(ws.scopeSetup), window);
    writeWhole(host, target->path, [&rows](QIODevice& out) {
        return out.write(rows.data(), static_cast<qint64>(rows.size())) == static_cast<qint64>(rows.size());
    });
    return true;
}

// Built on the view by the step-analysis work; until then these commands do nothing.
bool toggleStepAnalysis(DialogHost&)
{
    return false;
}

bool loadReference(DialogHost&)
{
    return false;
}

}  // namespace pl::ui
