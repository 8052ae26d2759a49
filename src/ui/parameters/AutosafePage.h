#pragma once
#include "parameters/PageDef.h"

namespace pl::ui {

// The fourth page: autosafe, overtemperature, current limit, inlet pressure and timing.
const PageDef& autosafePage();

}  // namespace pl::ui
