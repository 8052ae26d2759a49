#pragma once
#include "parameters/PageDef.h"

namespace pl::ui {

// The sixth page: the valve's display, keys and LEDs.
const PageDef& displayKeysPage();

}  // namespace pl::ui
