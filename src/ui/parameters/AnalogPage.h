#pragma once
#include "parameters/PageSpec.h"

namespace pl::ui {

// The third page: analog output, feedback, auto zero and the second analog input.
const PageSpec& analogPage();

}  // namespace pl::ui
