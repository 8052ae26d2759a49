/*
 * Sizes a file dialog from the screen of its parent, or the primary screen without one.
 */
#include "widgets/FileDialogSize.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace pl::ui {

void file_dialog_size::apply(QFileDialog& dialog)
{
    dialog.setViewMode(QFileDialog::Detail);
    const QScreen* screen =
        dialog.parentWidget() != nullptr ? dialog.parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    const QSize room = screen->availableSize();
    // A 1920 pixel wide screen gives 1280; 900 gives the minimum 760 instead of 600; 700 stays
    // 700.
    const int width = std::min(room.width(), std::max(kMinimumWidth, room.width() * 2 / 3));
    const int height = std::min(room.height(), std::max(kMinimumHeight, room.height() * 2 / 3));
    dialog.resize(width, height);
}

}  // namespace pl::ui
