#pragma once
#include "parameters/PageSpec.h"

namespace pl::ui {

// The fourth page: autosafe, overtemperature, current limit, inlet pressure and timing.
const PageSpec& autosafePage();

}  // namespace pl::ui
