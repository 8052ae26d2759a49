#pragma once
#include <QDateTime>
#include <optional>

#include "picture/ScopeViewState.h"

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
    // What the second scope page shows of the recording (the window, range and cursor of the
    // scope view); without it the whole recording as a fresh view shows it.
    std::optional<ui::ScopeViewState> scopeView;
};

}  // namespace pl::report
