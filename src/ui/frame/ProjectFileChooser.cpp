/*
 * Each call runs a modal QFileDialog on the stack and returns the first selected path; a rejected
 * dialog and an empty selection both give an empty string, which the project commands take as a
 * cancel.
 */
#include "frame/ProjectFileChooser.h"

#include <QFileDialog>

#include "widgets/FileDialogSize.h"

namespace pl::ui {

QString QtProjectFileChooser::chooseOpen(QWidget* owner, const QString& caption, const QString& filter,
                                         const QString& defaultSuffix)
{
    QFileDialog dialog(owner, caption, QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(defaultSuffix);
    file_dialog_size::apply(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

QString QtProjectFileChooser::chooseSave(QWidget* owner, const QString& caption, const QString& initialPath,
                                         const QString& filter, const QString& defaultSuffix)
{
    QFileDialog dialog(owner, caption, QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultSuffix);
    // Keeps Qt's own overwrite question on for the name picked here, so saveProjectAs() has to ask
    // only when normalising leads to another path.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    // An absolute path also moves the dialog to that file's folder.
    if (!initialPath.isEmpty()) dialog.selectFile(initialPath);
    file_dialog_size::apply(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

}  // namespace pl::ui
