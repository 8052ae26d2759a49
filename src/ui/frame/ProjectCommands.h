#pragma once
#include <QObject>
#include <QString>
#include <string>

namespace pl::files {
struct ProjectFileResult;
}

namespace pl::ui {

class UiContext;
class ProjectFileChooser;

// The project commands of the main frame: New, Open, Save, Save As and Project Info, with the
// save question that New, Open and Exit ask first. The frame owns one and calls it from its
// menu; the file dialogs come from the chooser so the commands run without modal dialogs.
class ProjectCommands : public QObject {
    Q_OBJECT
public:
    enum SaveResult : int {
        Saved = 0,        // written
        Cancelled = 1,    // the user cancelled the file dialog
        NoProject = 2,    // no path to save to
        WriteFailed = 3,  // the file could not be written; the user has been told
    };

    // startupDirectory: where the link settings file lives.
    ProjectCommands(UiContext& ui, ProjectFileChooser& chooser, QWidget* owner, std::string startupDirectory,
                    QObject* parent = nullptr);

    // At start-up: the link settings and the parameter profile of the startup directory, each
    // rewritten with every key; a file that cannot be used is reported once.
    void loadStartupSettings();
    void newProject();
    void openProject();
    // Runs one of the Project menu's commands; false when `command` is none of them.
    bool run(int command);

    SaveResult saveProject();
    SaveResult saveProjectAs();
    void projectInfo();

    // The save question. Returns false when the caller must stop: the user wanted the project
    // saved and that did not happen (no project open, or the write failed).
    bool maybeSave();

    // The Qt filter of the file dialogs, from the language texts.
    QString fileFilter() const;

signals:
    // Project name, file or modified state changed: the title and the status panes follow.
    void titleChanged();
    // A new or loaded project: the scope view resets its display ranges.
    void scopeRangesReset();
    // After Open (also a cancelled one): the scope view refreshes its readout and redraws.
    void scopeRefreshRequested();
    // A load or reset cleared the status bar's snapshot of the valve state.
    void statusSnapshotReset();

private:
    class Hooks;

    SaveResult write(const QString& path);
    void reportWriteFailure(const files::ProjectFileResult& r, const QString& path);
    // Whether a file may be written at `path`: yes when nothing is there, else the user's
    // answer to the replace question (No by default).
    bool mayReplace(const QString& path, unsigned caption);
    // Tells that FileName holds a cut form of the file's name.
    void reportShortenedName(unsigned caption);

    UiContext& ui_;
    ProjectFileChooser& chooser_;
    QWidget* owner_;
    std::string startupDirectory_;
};

}  // namespace pl::ui
