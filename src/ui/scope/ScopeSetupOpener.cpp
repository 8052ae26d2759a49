#include "frame/DialogHost.h"

namespace pl::ui {

bool openScopeSetup(DialogHost&)
{
    return false;  // not built yet: the command opens nothing
}

}  // namespace pl::ui
