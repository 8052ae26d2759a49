#include "frame/ProjectCommands.h"

#include <QFileInfo>
#include <algorithm>
#include <cstring>

#include "Workspace.h"
#include "files/LinkSettings.h"
#include "files/ProjectFile.h"
#include "frame/Commands.h"
#include "frame/ProjectFileChooser.h"
#include "frame/ProjectInfoDialog.h"
#include "io/RegularFileReader.h"
#include "session/ProjectSession.h"
#include "session/ProjectWorkspace.h"
#include "shell/MessageService.h"
#include "shell/UiContext.h"
#include "text/TextIds.h"

namespace pl::ui {

namespace {

// Reads the file as a load will, so that a file that cannot be read is refused before the
// current project is touched.
bool readable(const QString& path)
{
    return io::regular_file_reader::readPrefix(path.toStdString(), files::ProjectFileSize).ok();
}

QString settingsProblemText(const UiContext& ui, const files::ProfileProblem& problem)
{
    using Kind = files::ProfileProblem::Kind;
    QString reason;
    switch (problem.kind) {
        case Kind::NotRegular:
            reason = ui.text(text::id::NotRegular);
            break;
        case Kind::TooLarge:
            reason = ui.text(text::id::SettingsTooLarge);
            break;
        case Kind::BadEncoding:
            reason = ui.text(text::id::SettingsEncoding);
            break;
        case Kind::Unreadable:
            reason = QString::fromLocal8Bit(std::strerror(problem.error));
            break;
        case Kind::None:
            break;
    }
    return ui.text(text::id::SettingsUnusable) + QString::fromStdString(problem.path) + "\n" + reason;
}

}  // namespace

// What a load or save asks of the program: the trace record, the link settings file and the
// status bar.
class ProjectCommands::Hooks : public files::ProjectFileHooks {
public:
    explicit Hooks(ProjectCommands& owner) : owner_(owner) {}

    void traceInfo(const std::string& text) override
    {
        // The record names the main frame as its source, as every project record does.
        owner_.ui_.session().traceInfo(text, "MainFrm", static_cast<unsigned>(__LINE__));
    }
    void resetStatusSnapshot() override { emit owner_.statusSnapshotReset(); }
    void saveLinkSettings() override
    {
        // Read first so the device of each slot stays as the file has it.
        session::LinkSelection& link = owner_.ui_.session().link();
        files::LinkSettings settings;
        settings.read(owner_.startupDirectory_);
        settings.comPortIndex = link.slot();
        settings.write(owner_.startupDirectory_);
        link.noteWritten(owner_.startupDirectory_);
    }
    // Through the link's one owner, which starts over from the file: a loaded project has its
    // rate tested again.
    void reloadLinkSettings() override
    {
        session::LinkSelection& link = owner_.ui_.session().link();
        link.startOver();
        link.load(owner_.startupDirectory_);
    }

private:
    ProjectCommands& owner_;
};

void ProjectCommands::loadStartupSettings()
{
    const files::ProfileProblem linkProblem =
        session::loadLinkSettings(ui_.session(), startupDirectory_, true);
    const files::ProfileProblem profileProblem =
        session::loadParameterProfile(ui_.workspace(), startupDirectory_, true);
    // Told once, here; later reads of the same file stay quiet and never rewrite it.
    for (const files::ProfileProblem* problem : {&linkProblem, &profileProblem}) {
        if (*problem) {
            ui_.messages().inform(owner_, ui_.text(text::id::ProgramTitle),
                                  settingsProblemText(ui_, *problem), MessageIcon::Warning);
        }
    }
}

ProjectCommands::ProjectCommands(UiContext& ui, ProjectFileChooser& chooser, QWidget* owner,
                                 std::string startupDirectory, QObject* parent)
    : QObject(parent),
      ui_(ui),
      chooser_(chooser),
      owner_(owner),
      startupDirectory_(std::move(startupDirectory))
{
}

QString ProjectCommands::fileFilter() const
{
    const QString ext = files::ProjectExtension;
    return QString("%1 (*.%2);;%3 (*)")
        .arg(ui_.text(text::id::ProjectFiles), ext, ui_.text(text::id::AllFiles));
}

bool ProjectCommands::maybeSave()
{
    if (!ui_.workspace().projectModified) return true;
    const MessageAnswer answer =
        ui_.messages().ask(owner_, ui_.text(text::id::OpenProject), ui_.text(text::id::SaveQuestion),
                           MessageButtons::YesNo, MessageIcon::Warning, MessageAnswer::Yes);
    if (answer != MessageAnswer::Yes) return true;
    return saveProject() == Saved;
}

ProjectCommands::SaveResult ProjectCommands::saveProject()
{
    const QString path =
        QString::fromStdString(ui_.workspace().projectInfo.text(blocks::ProjectInfo::Text::FilePath));
    if (path.isEmpty()) {
        ui_.messages().inform(owner_, ui_.text(text::id::SaveProject), ui_.text(text::id::NoProject),
                              MessageIcon::Warning);
        return NoProject;
    }
    return write(path);
}

ProjectCommands::SaveResult ProjectCommands::saveProjectAs()
{
    Workspace& ws = ui_.workspace();
    const QString current = QString::fromStdString(ws.projectInfo.text(blocks::ProjectInfo::Text::FilePath));
    if (current.isEmpty()) {
        ui_.messages().inform(owner_, ui_.text(text::id::SaveProject), ui_.text(text::id::NoProject),
                              MessageIcon::Warning);
        return NoProject;
    }
    const QString chosen = chooser_.chooseSave(owner_, ui_.text(text::id::SaveProject), current, fileFilter(),
                                               files::ProjectExtension);
    if (chosen.isEmpty()) return Cancelled;

    // Whatever extension was chosen, the project is stored as <base>.RGL. The file dialog asked
    // about the name chosen; a different name that will really be written is asked about here.
    const std::string chosenPath = chosen.toStdString();
    const std::string name = files::normaliseFileName(files::fileNameOfPath(chosenPath));
    const std::string path = files::replaceFileName(chosenPath, name);
    if (path != chosenPath && !mayReplace(QString::fromStdString(path), text::id::SaveProject))
        return Cancelled;
    blocks::ProjectInfo before = ws.projectInfo;
    if (!ws.projectInfo.setText(blocks::ProjectInfo::Text::FileName, name)) {
        ws.projectInfo = before;
    }
    const SaveResult result = write(QString::fromStdString(path));
    if (result != Saved) {
        // A refused or failed save leaves the project where it was saved before.
        ws.projectInfo = before;
    }
    return result;
}

ProjectCommands::SaveResult ProjectCommands::write(const QString& path)
{
    Hooks hooks(*this);
    blocks::ProjectInfo& info = ui_.workspace().projectInfo;
    const std::string nameBefore = info.text(blocks::ProjectInfo::Text::FileName);
    files::ProjectData data = session::projectDataOf(ui_.workspace());
    const files::ProjectFileResult r = files::writeProjectFile(data, path.toStdString(), hooks);
    emit titleChanged();
    if (!r.ok()) {
        reportWriteFailure(r, path);
        return WriteFailed;
    }
    // Told when the cut name goes into the project, not again at every later save.
    if (r.fileNameShortened && info.text(blocks::ProjectInfo::Text::FileName) != nameBefore) {
        reportShortenedName(text::id::SaveProject);
    }
    return Saved;
}

bool ProjectCommands::mayReplace(const QString& path, unsigned caption)
{
    const QFileInfo file(path);
    if (!file.exists() && !file.isSymLink()) return true;
    return ui_.messages().ask(
               owner_, ui_.text(caption), ui_.text(text::id::ReplaceQuestion) + file.absoluteFilePath(),
               MessageButtons::YesNo, MessageIcon::Warning, MessageAnswer::No) == MessageAnswer::Yes;
}

void ProjectCommands::reportShortenedName(unsigned caption)
{
    const QString name =
        QString::fromStdString(ui_.workspace().projectInfo.text(blocks::ProjectInfo::Text::FileName));
    ui_.messages().inform(owner_, ui_.text(caption), ui_.text(text::id::NameShortened) + name,
                          MessageIcon::Information);
}

void ProjectCommands::reportWriteFailure(const files::ProjectFileResult& r, const QString& path)
{
    QString text;
    if (r.status == files::ProjectFileResult::Status::WriteFailed) {
        text = ui_.text(text::id::CouldNotOpen) + path;
        if (!r.detail.empty()) text += "\n" + QString::fromStdString(r.detail);
    } else {
        // Refused before writing: the core says why (path too long or not storable).
        text = QString::fromStdString(r.detail);
    }
    ui_.messages().inform(owner_, ui_.text(text::id::SaveProject), text, MessageIcon::Warning);
}

bool ProjectCommands::run(int command)
{
    switch (command) {
        case CmdNewProject:
            newProject();
            return true;
        case CmdOpenProject:
            openProject();
            return true;
        case CmdSaveProject:
            saveProject();
            return true;
        case CmdSaveProjectAs:
            saveProjectAs();
            return true;
        case CmdProjectInfo:
            projectInfo();
            return true;
        default:
            return false;
    }
}

void ProjectCommands::newProject()
{
    if (!maybeSave()) return;
    Workspace& ws = ui_.workspace();
    Hooks hooks(*this);
    session::startNewProject(ws, ui_.session(), ui_.text(text::id::UnknownName).toStdString(), hooks);
    emit titleChanged();

    // The new project is created at once under its bare name, in the current directory. A file
    // of that name is replaced only when the user says so; on No the dialog comes back with
    // what was typed, so another name can be given, and Cancel leaves the project unnamed.
    const blocks::ProjectInfo unnamed = ws.projectInfo;
    bool changed = false;
    for (;;) {
        ProjectInfoDialog dialog(ui_, ProjectInfoDialog::Mode::New, owner_);
        if (dialog.exec() != QDialog::Accepted) {
            ws.projectInfo = unnamed;
            break;
        }
        changed = changed || dialog.modified();
        const std::string fileName = ws.projectInfo.text(blocks::ProjectInfo::Text::FileName);
        if (!mayReplace(QString::fromStdString(fileName), text::id::NewProject)) continue;
        if (changed) ws.projectModified = true;
        std::fill(std::begin(ws.projectInfo.FilePath), std::end(ws.projectInfo.FilePath), std::uint8_t{0});
        ws.projectInfo.setText(blocks::ProjectInfo::Text::FilePath, fileName);
        write(QString::fromStdString(fileName));
        break;
    }
    emit scopeRangesReset();
}

void ProjectCommands::openProject()
{
    if (!maybeSave()) return;
    Workspace& ws = ui_.workspace();
    const QString path =
        chooser_.chooseOpen(owner_, ui_.text(text::id::OpenProject), fileFilter(), files::ProjectExtension);
    if (path.isEmpty()) {
        emit scopeRefreshRequested();
        return;
    }
    if (!readable(path)) {
        ui_.messages().inform(owner_, ui_.text(text::id::OpenProject),
                              ui_.text(text::id::CouldNotOpen) + path, MessageIcon::Warning);
        return;
    }
    // The file replaces every record: the engine must have left its last step first.
    ui_.session().cancelAndWait();

    Hooks hooks(*this);
    files::ProjectData data = session::projectDataOf(ws);
    const files::ProjectFileResult r = files::readProjectFile(data, path.toStdString(), hooks);
    emit titleChanged();
    if (!r.ok()) {
        const QString text = r.status == files::ProjectFileResult::Status::PathTooLong ||
                                     r.status == files::ProjectFileResult::Status::PathNotStorable
                                 ? QString::fromStdString(r.detail)
                                 : ui_.text(text::id::CouldNotOpen) + path;
        ui_.messages().inform(owner_, ui_.text(text::id::OpenProject), text, MessageIcon::Warning);
        if (r.status != files::ProjectFileResult::Status::ReadFailed) return;
    }
    if (r.fileNameShortened) reportShortenedName(text::id::OpenProject);
    ws.writeEnable = true;
    emit scopeRangesReset();
    ws.scopeSignalNames.select(ws.scopeSetup.MasterSlave);
    emit scopeRefreshRequested();
}

void ProjectCommands::projectInfo()
{
    ProjectInfoDialog dialog(ui_, ProjectInfoDialog::Mode::Edit, owner_);
    if (dialog.exec() != QDialog::Accepted) return;
    if (dialog.modified()) ui_.workspace().projectModified = true;
    emit titleChanged();
}

}  // namespace pl::ui
