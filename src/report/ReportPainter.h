#pragma once
#include <QString>
#include <vector>

#include "report/ReportOptions.h"

class QPagedPaintDevice;
class QPainter;

namespace pl {
struct Workspace;
}

namespace pl::report {

// Draws the report on an open painter over a paged device (a printer or a PDF writer): every
// position is computed from the device's printable size, so any paper and resolution works.
// Texts are drawn as text, so a PDF stays searchable.
class ReportPainter {
public:
    // One printed line of a table page: a label and the two value columns.
    struct Row {
        QString label;
        QString write;
        QString read;
        bool blank = false;  // an empty line
    };

    ReportPainter(Workspace& ws, const ReportOptions& options) : ws_(ws), options_(options) {}

    // Draws the pages `selection` asks for; false (nothing drawn) for an unknown selection.
    // The painter must be active on `device`; pages after the first are started here.
    bool paint(QPainter& painter, QPagedPaintDevice& device, PrintSelection selection);

    // The rows of each table page, as they are printed.
    std::vector<Row> projectRows() const;
    std::vector<Row> parameterRows(int page) const;  // page 1..3
    std::vector<Row> scopeSetupRows();               // sets BinaryChannel4Signal to 4

    QString projectHeader() const;
    QString parameterHeader() const;
    QString scopeHeader() const;

private:
    QString text(unsigned n) const;
    void nextPage(QPainter& painter, QPagedPaintDevice& device);
    void pageHeader(QPainter& painter, const QString& header, int page, int count) const;
    void tablePage(QPainter& painter, const QString& header, int page, int count,
                   const std::vector<Row>& rows) const;
    void scopePicturePage(QPainter& painter) const;

    Workspace& ws_;
    const ReportOptions& options_;
    bool pageOpen_ = false;
};

}  // namespace pl::report
