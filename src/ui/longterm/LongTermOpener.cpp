/*
 * Opens a log in a window of its own: takes the given path or asks for one, has
 * LongTermView::openLog turn it into a reader, and moves that reader into a new view. The view is
 * built last, so a cancelled dialog or a failed open returns false and leaves no window behind.
 */
#include <QFileDialog>

#include "frame/DialogHost.h"
#include "longterm/LongTermView.h"
#include "shell/MessageService.h"
#include "shell/UiContext.h"
#include "text/TextIds.h"
#include "widgets/FileDialogSize.h"

namespace pl::ui {

namespace {
}  // namespace

bool openLongTermLog(DialogHost& host, const QString& chosen)
{
    QString path = chosen;
    if (path.isEmpty()) {
        // Trailing dots go, as one ellipsis character or as full stops: "Open log..." titles the
        // dialog "Open log".
        QString caption = host.ui.text(text::id::OpenLongTermLog);
        while (caption.endsWith(QChar(0x2026)) || caption.endsWith(QLatin1Char('.'))) caption.chop(1);
        QFileDialog dialog(host.owner, caption, QString(), host.ui.text(text::id::LongTermLogFilter));
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        file_dialog_size::apply(dialog);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
        path = dialog.selectedFiles().first();
    }
    QString problem;
    std::unique_ptr<logfile::LogReader> reader = LongTermView::openLog(path, problem);
    if (!reader) {
        host.ui.messages().inform(host.owner, host.ui.text(text::id::ProgramTitle),
                                  host.ui.text(text::id::LongTermCannotOpen).arg(path, problem),
                                  MessageIcon::Warning);
        return false;
    }
    // A window of its own beside the main window, closed with it; several logs may be open.
    auto* view = new LongTermView(host.ui, std::move(reader), path, host.owner);
    // No pointer to the view is kept here, so closing must delete it; otherwise it would stay
    // until host.owner is destroyed.
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->show();
    return true;
}

}  // namespace pl::ui
