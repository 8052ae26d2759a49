#pragma once

class QFileDialog;

namespace pl::ui {

// Opens a file dialog large enough for its detail columns (name, size, type, date): two thirds
// of the screen it opens on, never less than kMinimumWidth x kMinimumHeight nor more than the
// screen.
namespace file_dialog_size {
inline constexpr int kMinimumWidth = 760;
inline constexpr int kMinimumHeight = 480;

void apply(QFileDialog& dialog);
}  // namespace file_dialog_size

}  // namespace pl::ui
