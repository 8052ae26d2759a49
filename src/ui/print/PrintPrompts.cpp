#include "print/PrintPrompts.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>

#include "print/SelectPrintDialog.h"
#include "widgets/FileDialogSize.h"

namespace pl::ui {

bool QtPrintPrompts::selectPages(UiContext& ui, QWidget* owner, int& selection)
{
    SelectPrintDialog dialog(ui, selection, owner);
    if (dialog.exec() != QDialog::Accepted) return false;
    selection = dialog.selection();
    return true;
}

bool QtPrintPrompts::choosePrinter(QWidget*, QPrinter& printer, const QString& suggestedFile)
{
    // No owner, no selection or page range; printing to a PDF file stays offered.
    QPrintDialog dialog(&printer, nullptr);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    // Left empty, the dialog offers the home folder whenever the working folder lies outside
    // it. Setting the printer's output name instead would preselect the file over a printer.
    if (auto* file = dialog.findChild<QLineEdit*>(QLatin1String(kPrintFileBox))) file->setText(suggestedFile);
    return dialog.exec() == QDialog::Accepted;
}

QString QtPrintPrompts::choosePdfFile(QWidget* owner, const QString& caption, const QString& filter,
                                      const QString& suggested)
{
    QFileDialog dialog(owner, caption, suggested, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    file_dialog_size::apply(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

}  // namespace pl::ui
