#pragma once
#include "parameters/PageSpec.h"

namespace pl::ui {

// The sixth page: the valve's display, keys and LEDs.
const PageSpec& displayKeysPage();

}  // namespace pl::ui
