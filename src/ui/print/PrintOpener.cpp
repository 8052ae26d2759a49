#include "frame/DialogHost.h"

namespace pl::ui {

// Not built yet: these commands do nothing.
bool printProject(DialogHost&)
{
    return false;
}

bool exportReportPdf(DialogHost&)
{
    return false;
}

}  // namespace pl::ui
