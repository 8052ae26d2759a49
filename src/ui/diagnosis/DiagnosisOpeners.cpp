#include "frame/DialogHost.h"

namespace pl::ui {

// Not built yet: these commands open nothing.
bool openValveInfo(DialogHost&)
{
    return false;
}

bool openStatusInfo(DialogHost&)
{
    return false;
}

bool openSerialSetpoint(DialogHost&)
{
    return false;
}

bool openTestFunction(DialogHost&)
{
    return false;
}

}  // namespace pl::ui
