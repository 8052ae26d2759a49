#pragma once
#include <QDateTime>
#include <QRect>
#include <functional>

class QPainter;

namespace pl::report {

// Which pages a report holds, as the Select Print dialog chooses them.
enum class PrintSelection : int {
    None = 0,
    All = 1,         // project page, parameter pages, scope pages
    Parameters = 2,  // project page, parameter pages
    ScopeView = 3,   // project page, scope pages
};

// How a report is drawn besides the project records.
struct ReportOptions {
    // The time printed in every page header.
    QDateTime printed = QDateTime::currentDateTime();
    // Draws the scope picture into the picture frame (device pixels) of the second scope
    // page; without it the frame stays empty.
    std::function<void(QPainter& painter, const QRect& frame)> scopePicture;
};

}  // namespace pl::report
