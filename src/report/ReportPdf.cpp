#include "report/ReportPdf.h"

#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include "report/ReportPainter.h"

namespace pl::report {

void ReportPdf::forceLandscape(QPagedPaintDevice& device)
{
    if (device.pageLayout().orientation() != QPageLayout::Landscape) {
        device.setPageOrientation(QPageLayout::Landscape);
    }
}

ReportPdf::Result ReportPdf::write(const QString& path, Workspace& ws, PrintSelection selection,
                                   const ReportOptions& options)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return {false, file.errorString()};
    {
        QPdfWriter pdf(&file);
        pdf.setTitle(QString::fromLatin1(kDocumentName));
        pdf.setCreator(QStringLiteral("pneumalink"));
        pdf.setResolution(600);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                      QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
        forceLandscape(pdf);
        QPainter painter;
        if (!painter.begin(&pdf)) {
            file.cancelWriting();
            return {false, QStringLiteral("cannot start the PDF document")};
        }
        const bool drawn = ReportPainter(ws, options).paint(painter, pdf, selection);
        painter.end();
        if (!drawn) {
            file.cancelWriting();
            return {false, QStringLiteral("unknown page selection")};
        }
    }
    if (!file.commit()) return {false, file.errorString()};
    return {true, {}};
}

}  // namespace pl::report
