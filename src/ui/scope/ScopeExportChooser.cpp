/*
 * Asks for the export file and its range in a single save dialog. choose adds a combo box to the
 * layout of Qt's own file dialog, runs it and returns the path with the range picked, or nothing
 * when no file was accepted.
 */
#include "scope/ScopeExportChooser.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>

#include "text/TextIds.h"
#include "text/Texts.h"
#include "widgets/FileDialogSize.h"

namespace pl::ui {

namespace {

}  // namespace

QString QtScopeExportChooser::textOf(unsigned n) const
{
    return QString::fromStdString(texts_.get(n));
}

std::optional<ScopeExportChooser::Target> QtScopeExportChooser::choose(QWidget* owner, const QString& caption,
                                                                       const QString& filter,
                                                                       const QString& defaultSuffix)
{
    QFileDialog dialog(owner, caption, QString(), filter);
    // The toolkit's own dialog, so the range choice can sit in it.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultSuffix);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    file_dialog_size::apply(dialog);

    // The dialog is the parent and deletes the box, so the index has to be read before choose
    // returns.
    auto* range = new QComboBox(&dialog);
    range->setObjectName(QStringLiteral("exportRange"));
    range->addItem(textOf(text::id::ShownWindow));
    range->addItem(textOf(text::id::WholeRecording));
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
        // Row numbers start at 0, so rowCount is the first free row below the existing ones.
        const int row = grid->rowCount();
        grid->addWidget(new QLabel(textOf(text::id::RangeLabel), &dialog), row, 0);
        grid->addWidget(range, row, 1);
    } else {
        // A dialog laid out otherwise offers no choice: the shown window is exported.
        range->hide();
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    // Index 1 is the second item added above, the whole recording. A hidden box stays at index 0,
    // the shown window.
    return Target{dialog.selectedFiles().constFirst(), range->currentIndex() == 1};
}

}  // namespace pl::ui
