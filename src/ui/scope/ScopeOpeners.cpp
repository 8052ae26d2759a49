#include "frame/DialogHost.h"

namespace pl::ui {

// Not built yet: these commands do nothing.
bool openScopeSetup(DialogHost&)
{
    return false;
}

bool exportScopePicture(DialogHost&)
{
    return false;
}

bool exportScopeData(DialogHost&)
{
    return false;
}

bool toggleStepAnalysis(DialogHost&)
{
    return false;
}

bool loadReference(DialogHost&)
{
    return false;
}

}  // namespace pl::ui
