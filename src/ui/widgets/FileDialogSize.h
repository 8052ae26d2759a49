#pragma once

class QFileDialog;

namespace pl::ui {

// Opens a file dialog large enough for its detail columns (name, size, type, date): two thirds
// of the screen it opens on, never less than kMinimumWidth x kMinimumHeight nor more than the
// screen.
struct FileDialogSize {
    static constexpr int kMinimumWidth = 760;
    static constexpr int kMinimumHeight = 480;

    static void apply(QFileDialog& dialog);
};

}  // namespace pl::ui
