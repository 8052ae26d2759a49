#include "frame/DialogHost.h"

namespace pl::ui {

bool openCalibration(DialogHost&, int)
{
    return false;  // not built yet: the commands open nothing
}

}  // namespace pl::ui
