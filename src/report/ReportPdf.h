#pragma once
#include <QString>

#include "report/ReportOptions.h"

class QPagedPaintDevice;

namespace pl {
struct Workspace;
}

namespace pl::report {

// The report as a PDF file, without a printer: A4 landscape, the document named as a print
// job is. The file is written beside the target and renamed at the end, so a failure never
// leaves half a report behind nor touches an existing file.
class ReportPdf {
public:
    static constexpr const char* kDocumentName = "KEM-Print";

    struct Result {
        bool ok = false;
        QString error;  // why the file could not be written
    };

    static Result write(const QString& path, Workspace& ws, PrintSelection selection,
                        const ReportOptions& options);

    // The page set-up of every report: landscape, whatever the device's default.
    static void forceLandscape(QPagedPaintDevice& device);
};

}  // namespace pl::report
