#pragma once
#include <QTimer>

namespace pl::ui {

// A running repeating timer owned by the dialog, named so tests find it; it stops when the
// dialog goes.
template <class Tick>
QTimer* startDialogTimer(QObject* owner, const char* name, int intervalMs, Tick tick)
{
    auto* timer = new QTimer(owner);
    timer->setObjectName(name);
    timer->setInterval(intervalMs);
    QObject::connect(timer, &QTimer::timeout, owner, tick);
    timer->start();
    return timer;
}

}  // namespace pl::ui
