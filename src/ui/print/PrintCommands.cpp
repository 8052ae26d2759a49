/*
 * Prints the project report or writes it to a PDF file. Both commands ask for the pages first,
 * then for the destination, and then hand the workspace, the selection and the scope state to the
 * report code. The page choice is stored as a property on the owner window, which lets the next
 * print or export start from it. Both return true even when the user cancels or the output fails;
 * failures are shown as messages instead.
 */
#include "print/PrintCommands.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QWidget>

#include "Workspace.h"
#include "frame/DialogHost.h"
#include "print/PrintPrompts.h"
#include "report/ReportPainter.h"
#include "report/ReportPdf.h"
#include "scope/ScopeView.h"
#include "shell/Application.h"
#include "shell/MessageService.h"
#include "shell/UiContext.h"
#include "text/TextIds.h"

namespace pl::ui {

namespace {

constexpr const char* kSelectionProperty = "PrintSelection";

report::ReportOptions reportOptions(const DialogHost& host)
{
    // Without a scope view the options keep their defaults; otherwise the report gets the state
    // the view has at this moment.
    report::ReportOptions options;
    if (host.scope != nullptr) options.scopeView = host.scope->state();
    return options;
}

bool knownSelection(int selection)
{
    return selection >= 1 && selection <= 3;
}

// Asks for the pages and keeps the answer for next time; false when cancelled.
bool askPages(DialogHost& host, PrintPrompts& prompts, int& selection)
{
    // The last choice goes in as the starting value and comes back replaced by the new one.
    // Without an owner there is nowhere to keep it, so each call starts again from 1.
    selection = print_commands::lastSelection(host);
    if (!prompts.selectPages(host.ui, host.owner, selection)) return false;
    if (host.owner != nullptr) host.owner->setProperty(kSelectionProperty, selection);
    return true;
}

void unknownSelection(DialogHost& host)
{
    host.ui.messages().inform(host.owner, UiContext::builtIn(text::id::ProgramTitle),
                              QStringLiteral(" Project, Project Print UNKNOWN"));
}

}  // namespace

int print_commands::lastSelection(const DialogHost& host)
{
    if (host.owner == nullptr) return 1;
    const QVariant v = host.owner->property(kSelectionProperty);
    return v.isValid() ? v.toInt() : 1;
}

QString print_commands::suggestedPdf(const Workspace& ws)
{
    // A project at work/press.a.ext is offered as work/press.a.pdf, because completeBaseName cuts
    // at the last dot only.
    const QString project = QString::fromStdString(ws.projectInfo.text(blocks::ProjectInfo::Text::FilePath));
    if (!project.isEmpty()) {
        const QFileInfo info(project);
        return info.dir().filePath(info.completeBaseName() + QStringLiteral(".pdf"));
    }
    return QDir(Application::workingDirectory())
        .filePath(QString::fromLatin1(report::report_pdf::kDocumentName) + QStringLiteral(".pdf"));
}

bool print_commands::printProject(DialogHost& host, PrintPrompts& prompts)
{
    int selection = 1;
    if (!askPages(host, prompts, selection)) return true;

    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QString::fromLatin1(report::report_pdf::kDocumentName));
    if (!prompts.choosePrinter(host.owner, printer, suggestedPdf(host.ui.workspace()))) return true;
    // Done after the print dialog, which works on the same printer and could otherwise change the
    // orientation again.
    report::report_pdf::forceLandscape(printer);

    // The select dialog can return 0 when no button is checked. Such a value must stop here,
    // before it is cast to PrintSelection.
    if (!knownSelection(selection)) {
        unknownSelection(host);
        return true;
    }
    QPainter painter;
    if (!painter.begin(&printer)) {
        host.ui.messages().inform(host.owner, host.ui.text(text::id::ProgramTitle),
                                  host.ui.text(text::id::CannotStartPrint), MessageIcon::Warning);
        return true;
    }
    const report::ReportOptions options = reportOptions(host);
    report::ReportPainter(host.ui.workspace(), options)
        .paint(painter, printer, static_cast<report::PrintSelection>(selection));
    // Ends the print job while the printer still exists; the painter must not stay active on a
    // destroyed device.
    painter.end();
    return true;
}

bool print_commands::exportReportPdf(DialogHost& host, PrintPrompts& prompts)
{
    int selection = 1;
    if (!askPages(host, prompts, selection)) return true;
    if (!knownSelection(selection)) {
        unknownSelection(host);
        return true;
    }

    Workspace& ws = host.ui.workspace();
    const QString suggested = suggestedPdf(ws);
    // The menu text ends in an ellipsis, as one character or as dots; the loop strips either form,
    // so "Export..." becomes "Export".
    QString caption = host.ui.text(text::id::ExportReport);
    while (caption.endsWith(QChar(0x2026)) || caption.endsWith(QLatin1Char('.'))) caption.chop(1);
    const QString path =
        prompts.choosePdfFile(host.owner, caption, host.ui.text(text::id::PdfFilter), suggested);
    if (path.isEmpty()) return true;

    const report::ReportOptions options = reportOptions(host);
    const report::report_pdf::Result result =
        report::report_pdf::write(path, ws, static_cast<report::PrintSelection>(selection), options);
    if (!result.ok) {
        host.ui.messages().inform(host.owner, host.ui.text(text::id::ProgramTitle),
                                  host.ui.text(text::id::CannotWriteReport).arg(path, result.error),
                                  MessageIcon::Warning);
    }
    return true;
}

}  // namespace pl::ui
