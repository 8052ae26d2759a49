#pragma once
#include <QByteArray>
#include <QString>
#include <string>
#include <vector>

#include "report/ReportOptions.h"

class QPagedPaintDevice;

namespace pl {
struct Workspace;
}

namespace pl::report {

// The report as a PDF file, without a printer: A4 landscape, the document named as a print
// job is. The whole document is drawn first and then written as every output file is
// (files::OutputFile), so a failure never leaves half a report behind, a device stays a
// device, and the project the report shows is never written over.
namespace report_pdf {
inline constexpr const char* kDocumentName = "KEM-Print";

struct Result {
    bool ok = false;
    QString error;  // why the file could not be written
};

Result write(const QString& path, Workspace& ws, PrintSelection selection, const ReportOptions& options);
// `path` as bytes, used as given; `inputs` are the files the output must not replace.
Result write(const std::string& path, Workspace& ws, PrintSelection selection, const ReportOptions& options,
             const std::vector<std::string>& inputs);

// The whole document; empty with `error` set when it cannot be drawn.
QByteArray render(Workspace& ws, PrintSelection selection, const ReportOptions& options, QString& error);

// The page set-up of every report: landscape, whatever the device's default.
void forceLandscape(QPagedPaintDevice& device);
}  // namespace report_pdf

}  // namespace pl::report
