#pragma once
#include <QString>

class QWidget;

namespace pl::ui {

// The file dialogs of the project commands, behind an interface so the commands can be driven
// without a modal dialog.
class ProjectFileChooser {
public:
    virtual ~ProjectFileChooser() = default;

    // The chosen full path, or an empty text when the user cancelled.
    // filter: Qt filter text; defaultSuffix: appended by the dialog to a name without one.
    virtual QString chooseOpen(QWidget* owner, const QString& caption, const QString& filter,
                               const QString& defaultSuffix) = 0;
    // initialPath: shown as the suggested file. The dialog asks before overwriting.
    virtual QString chooseSave(QWidget* owner, const QString& caption, const QString& initialPath,
                               const QString& filter, const QString& defaultSuffix) = 0;
};

// The desktop's file dialogs.
class QtProjectFileChooser : public ProjectFileChooser {
public:
    QString chooseOpen(QWidget* owner, const QString& caption, const QString& filter,
                       const QString& defaultSuffix) override;
    QString chooseSave(QWidget* owner, const QString& caption, const QString& initialPath,
                       const QString& filter, const QString& defaultSuffix) override;
};

}  // namespace pl::ui
