#include "frame/HelpKeyFilter.h"

#include <QKeyEvent>
#include <QWidget>

namespace pl::ui {

HelpKeyFilter::HelpKeyFilter(Handler handler, QObject* parent) : QObject(parent), handler_(std::move(handler))
{
}

bool HelpKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier) return false;
    // Taken once: a key the receiver ignores travels on to its parents.
    handler_(static_cast<QWidget*>(watched));
    return true;
}

}  // namespace pl::ui
