/*
 * Carries out the scope commands: set-up, picture and data export, step analysis and loading a
 * reference. Each works on the workspace and on host.scope, which may be null; set-up copes with
 * that, while the others return false at once. Once a view exists they return true, also after a
 * cancel or a failure, which is reported in a message. Both exports build their content in memory
 * and pass it through writeWhole, and the reference is handed over to the view.
 */
#include <QAction>
#include <QBuffer>
#include <QFile>

#include "Workspace.h"
#include "files/OutputFile.h"
#include "files/SampleCsv.h"
#include "frame/Commands.h"
#include "frame/DialogHost.h"
#include "frame/ProjectFileChooser.h"
#include "picture/ScopePainter.h"
#include "picture/ScopeScale.h"
#include "scope/ScopeExportChooser.h"
#include "scope/ScopeReference.h"
#include "scope/ScopeSetupDialog.h"
#include "scope/ScopeView.h"
#include "shell/MessageService.h"
#include "shell/UiContext.h"
#include "text/TextIds.h"

namespace pl::ui {

namespace {

// Caption of the file dialog: the menu text without its ellipsis.
QString dialogCaption(const UiContext& ui, unsigned n)
{
    QString caption = ui.text(n);
    while (caption.endsWith(QChar(0x2026)) || caption.endsWith(QLatin1Char('.'))) caption.chop(1);
    return caption;
}

// Writes as every output is written: a file whole or not at all, a device in place, never the
// open project's own file.
bool writeWhole(DialogHost& host, const QString& path, const std::function<bool(QIODevice&)>& write)
{
    // The content is produced in memory first, so an encoder that fails leaves the target file
    // untouched.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QString error;
    if (buffer.open(QIODevice::WriteOnly) && write(buffer)) {
        const std::string project = host.ui.workspace().projectInfo.text(blocks::ProjectInfo::Text::FilePath);
        std::vector<std::string> inputs;
        // A project without a path adds nothing, so the list of files to protect stays empty.
        if (!project.empty()) inputs.push_back(project);
        const files::FileWriteResult written = files::output_file::write(
            QFile::encodeName(path).toStdString(),
            std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), inputs);
        if (written.ok) return true;
        error = QString::fromStdString(written.detail);
    } else {
        error = buffer.errorString();
    }
    host.ui.messages().inform(host.owner, host.ui.text(text::id::ProgramTitle),
                              host.ui.text(text::id::LongTermCannotWrite).arg(path, error),
                              MessageIcon::Warning);
    return false;
}

}  // namespace

bool openScopeSetup(DialogHost& host)
{
    Workspace& ws = host.ui.workspace();
    ScopeSetupDialog dialog(host.ui, host.owner);
    const int result = dialog.exec();
    // The samples are dropped only after OK with a real change; a cancelled or unchanged set-up
    // keeps the recording.
    if (result == QDialog::Accepted && dialog.modified()) {
        // The recording belonged to the old set-up.
        ws.sampleStore.clear();
        if (host.scope != nullptr) host.scope->zoomBack();
        ws.projectModified = true;
    }
    // Runs after a cancel too, so the view is recomputed and redrawn whichever way the dialog
    // ended.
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
        host.scope->exportChooser().choose(host.owner, dialogCaption(host.ui, text::id::ExportPicture),
                                           host.ui.text(text::id::PictureFilter), QStringLiteral("png"));
    if (!target) return true;
    // The picture is asked for at the fixed logical size, so the size requested does not depend on
    // how large the view is on screen.
    const QImage image = host.scope->picture(QSize(scope_scale::kLogicalWidth, scope_scale::kLogicalHeight),
                                             target->wholeRecording);
    writeWhole(host, target->path, [&image](QIODevice& out) { return image.save(&out, "PNG"); });
    return true;
}

bool exportScopeData(DialogHost& host)
{
    if (host.scope == nullptr) return false;
    const auto target =
        host.scope->exportChooser().choose(host.owner, dialogCaption(host.ui, text::id::ExportData),
                                           host.ui.text(text::id::LongTermDataFilter), QStringLiteral("csv"));
    if (!target) return true;
    const Workspace& ws = host.ui.workspace();
    // For the whole recording the window keeps its default bounds; otherwise it takes the start
    // and end the view shows now.
    files::sample_csv::Window window;
    if (!target->wholeRecording) {
        window.from = host.scope->state().windowStart;
        window.to = host.scope->state().windowEnd;
    }
    const std::string rows = files::sample_csv::text(ws.scopeSetup, ws.sampleStore, ws.scopeSignalNames,
                                                     blocks::recordLength(ws.scopeSetup), window);
    writeWhole(host, target->path, [&rows](QIODevice& out) {
        // A short write counts as a failure, so writeWhole reports it and does not store a cut-off
        // table.
        return out.write(rows.data(), static_cast<qint64>(rows.size())) == static_cast<qint64>(rows.size());
    });
    return true;
}

bool toggleStepAnalysis(DialogHost& host)
{
    if (host.scope == nullptr) return false;
    host.scope->setStepAnalysis(!host.scope->stepAnalysis());
    // The menu item's check mark follows the view.
    if (host.owner != nullptr) {
        for (QAction* action : host.owner->findChildren<QAction*>()) {
            // An action without data yields 0 here, so it is passed over as long as
            // CmdStepAnalysis is not 0. There is no break: each action carrying the command gets
            // its mark updated.
            if (action->data().toInt() != CmdStepAnalysis) continue;
            // setChecked has no effect on an action that is not checkable, so this has to come
            // first.
            action->setCheckable(true);
            action->setChecked(host.scope->stepAnalysis());
        }
    }
    return true;
}

// Cancelling the file dialog removes the reference shown; an unreadable file changes nothing.
bool loadReference(DialogHost& host)
{
    if (host.scope == nullptr) return false;
    const QString filter =
        QStringLiteral("%1 (*.%2);;%3 (*)")
            .arg(host.ui.text(text::id::ProjectFiles), QString::fromLatin1(files::ProjectExtension),
                 host.ui.text(text::id::AllFiles));
    const QString path =
        host.scope->referenceChooser().chooseOpen(host.owner, dialogCaption(host.ui, text::id::LoadReference),
                                                  filter, QString::fromLatin1(files::ProjectExtension));
    if (path.isEmpty()) {
        // A null reference takes away the one shown before.
        host.scope->setReference(nullptr);
        return true;
    }
    files::ProjectFileResult result;
    std::unique_ptr<ScopeReference> reference = ScopeReference::read(path.toStdString(), result);
    // There are two ways to get no reference. If the result reports an error, its detail is the
    // reason; if the result is ok, the reason gives the number of bytes read beside the expected
    // ProjectFileSize.
    if (!reference) {
        QString reason = QString::fromStdString(result.detail);
        if (result.ok()) {
            reason = host.ui.text(text::id::ReferenceShort)
                         .arg(static_cast<qulonglong>(result.bytes))
                         .arg(static_cast<qulonglong>(files::ProjectFileSize));
        }
        host.ui.messages().inform(host.owner, dialogCaption(host.ui, text::id::LoadReference),
                                  host.ui.text(text::id::ReferenceUnreadable).arg(path, reason),
                                  MessageIcon::Warning);
        return true;
    }
    const Workspace& ws = host.ui.workspace();
    // The text is looked up with the reference's own set-up but the open project's signal names
    // and texts. It must be set before the move below, which leaves the local pointer empty.
    reference->setAnalogOff(
        ScopePictureTexts::lookUp(reference->setup(), ws.scopeSignalNames, ws.texts).analogOff);
    host.scope->setReference(std::move(reference));
    return true;
}

}  // namespace pl::ui
