#pragma once

class QAbstractButton;

namespace pl::ui {

// Makes a button a display of state: disabled, so no click changes it, but drawn in the
// colours of an enabled one so the state reads at a glance.
void makeDisplayOnly(QAbstractButton* button);

}  // namespace pl::ui
