#pragma once
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QTimer>
#include <functional>

#include "FrameFixture.h"
#include "frame/MainFrame.h"
#include "frame/NotificationRouter.h"

namespace pl::ui::test {

// Runs a menu command whose dialog is modal and, while the dialog is open, the body with it.
// The dialog is closed afterwards whatever the body did, so a failed assertion never leaves
// the test hanging in the dialog's loop. Returns whether the expected dialog opened.
template <class Dialog>
bool whileOpen(MainFrame& frame, int command, const std::function<void(Dialog&)>& body)
{
    bool opened = false;
    QTimer::singleShot(0, &frame, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* dialog = qobject_cast<Dialog*>(modal);
        if (dialog != nullptr) {
            opened = true;
            body(*dialog);
        }
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->done(QDialog::Rejected);
    });
    frame.command(command);
    return opened;
}

// Hands a notification to the dialog open in its slot, as the engine bridge would.
inline void deliver(NotificationRouter& router, int code)
{
    router.route({code});
    QCoreApplication::sendPostedEvents();
}

// The widget as the user sees it, saved for a look when PL_PICTURE_DIR names a directory.
inline QImage picture(QWidget& widget, const char* name)
{
    const QImage image = widget.grab().toImage();
    const QByteArray dir = qgetenv("PL_PICTURE_DIR");
    if (!dir.isEmpty())
        image.save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + QLatin1String(name) + ".png");
    return image;
}

}  // namespace pl::ui::test
