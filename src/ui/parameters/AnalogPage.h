#pragma once
#include "parameters/PageDef.h"

namespace pl::ui {

// The third page: analog output, feedback, auto zero and the second analog input.
const PageDef& analogPage();

}  // namespace pl::ui
