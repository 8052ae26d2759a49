/*
 * Produces the report as an A4 landscape PDF in memory and then hands the finished bytes to the
 * output file code. write checks the path, renders and stores, stopping at the first step that
 * fails. render reports failure by returning no bytes and setting error, which write passes on in
 * its Result.
 */
#include "report/ReportPdf.h"

#include <QBuffer>
#include <QFile>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

#include "files/OutputFile.h"
#include "report/ReportPainter.h"

namespace pl::report {

void report_pdf::forceLandscape(QPagedPaintDevice& device)
{
    if (device.pageLayout().orientation() != QPageLayout::Landscape) {
        device.setPageOrientation(QPageLayout::Landscape);
    }
}

QByteArray report_pdf::render(Workspace& ws, PrintSelection selection, const ReportOptions& options,
                              QString& error)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly)) {
        error = buffer.errorString();
        return {};
    }
    {
        // The inner block ends the writer's life before the buffer is closed and its bytes are
        // returned. The painter is declared after the writer, so early returns destroy it first.
        QPdfWriter pdf(&buffer);
        pdf.setTitle(QString::fromLatin1(kDocumentName));
        pdf.setCreator(QStringLiteral("pneumalink"));
        // Resolution and layout are set before painting begins, because the page measures are
        // taken from the device in pixels. Here the printable height is roughly 4490 pixels,
        // making a table row about 113.
        pdf.setResolution(600);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                      QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
        forceLandscape(pdf);
        QPainter painter;
        if (!painter.begin(&pdf)) {
            error = QStringLiteral("cannot start the PDF document");
            return {};
        }
        const bool drawn = ReportPainter(ws, options).paint(painter, pdf, selection);
        // Ends painting while the writer still exists, whether or not pages were drawn.
        painter.end();
        if (!drawn) {
            error = QStringLiteral("unknown page selection");
            return {};
        }
    }
    buffer.close();
    if (bytes.isEmpty()) error = QStringLiteral("the PDF document came out empty");
    return bytes;
}

report_pdf::Result report_pdf::write(const std::string& path, Workspace& ws, PrintSelection selection,
                                     const ReportOptions& options, const std::vector<std::string>& inputs)
{
    // Refused before the pages are drawn: drawing takes a while and changes nothing.
    if (const files::FileWriteResult same = files::output_file::check(path, inputs); !same.ok)
        return {false, QString::fromStdString(same.detail)};
    QString error;
    const QByteArray bytes = render(ws, selection, options, error);
    if (bytes.isEmpty()) return {false, error};
    // The view carries the length, so zero bytes inside the PDF do not cut it short, and it
    // borrows from bytes, which must outlive this call.
    const files::FileWriteResult written = files::output_file::write(
        path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), inputs);
    if (!written.ok) return {false, QString::fromStdString(written.detail)};
    return {true, {}};
}

report_pdf::Result report_pdf::write(const QString& path, Workspace& ws, PrintSelection selection,
                                     const ReportOptions& options)
{
    // Converts the name to the encoding the file system uses and passes no input paths to compare
    // against.
    return write(QFile::encodeName(path).toStdString(), ws, selection, options, {});
}

}  // namespace pl::report
