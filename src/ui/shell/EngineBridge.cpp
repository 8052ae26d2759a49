#include "EngineBridge.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

#include "util/TsanAnnotations.h"

namespace pl::ui {

struct EngineBridge::Ticket {
    bool done = false;
};

class EngineBridge::DeliveryEvent : public QEvent {
public:
    static constexpr QEvent::Type kType = static_cast<QEvent::Type>(QEvent::User + 2);

    DeliveryEvent(Work work, std::shared_ptr<Ticket> ticket)
        : QEvent(kType), work(std::move(work)), ticket(std::move(ticket))
    {
    }
    // Qt may drop an event it never delivered (its receiver gone): the drop is on the
    // receiving thread too, after the same hand-over.
    ~DeliveryEvent() override { util::tsanAcquireFrom(this); }

    // Posts the event to the bridge; Qt's queue orders the worker's writes (the event, the
    // records it reports on) before the UI thread's reads, out of the sanitizer's sight.
    static void post(EngineBridge* receiver, DeliveryEvent* event)
    {
        util::tsanReleaseTo(event);
        QCoreApplication::postEvent(receiver, event);
    }

    Work work;
    std::shared_ptr<Ticket> ticket;  // null for posted deliveries
};

EngineBridge::EngineBridge(QObject* parent) : QObject(parent) {}

EngineBridge::~EngineBridge()
{
    shutdown();
}

void EngineBridge::notify(const session::EngineEvent& event, session::Delivery delivery)
{
    deliver(
        [this, event](const std::function<void()>& taken) {
            if (onNotification_) {
                onNotification_(event, taken);
            }
        },
        delivery == session::Delivery::Sent);
}

void EngineBridge::message(session::EngineMessage kind, std::string_view text)
{
    deliver(
        [this, kind, copy = std::string(text)](const std::function<void()>&) {
            if (onMessage_) {
                onMessage_(kind, copy);
            }
        },
        true);
}

void EngineBridge::deliver(Work work, bool wait)
{
    if (isShutDown()) {
        return;
    }
    if (QThread::currentThread() == thread()) {
        // Called on the UI thread itself: a sent delivery is a direct call, as it must not
        // wait for the loop it is running in.
        if (wait) {
            work([] {});
        } else {
            DeliveryEvent::post(this, new DeliveryEvent(std::move(work), nullptr));
        }
        return;
    }
    if (!wait) {
        DeliveryEvent::post(this, new DeliveryEvent(std::move(work), nullptr));
        return;
    }
    auto ticket = std::make_shared<Ticket>();
    DeliveryEvent::post(this, new DeliveryEvent(std::move(work), ticket));
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return ticket->done || shutDown_; });
}

void EngineBridge::finish(Ticket& ticket)
{
    {
        std::lock_guard lock(mutex_);
        ticket.done = true;
    }
    done_.notify_all();
}

void EngineBridge::shutdown()
{
    {
        std::lock_guard lock(mutex_);
        shutDown_ = true;
    }
    done_.notify_all();
}

bool EngineBridge::isShutDown() const
{
    std::lock_guard lock(mutex_);
    return shutDown_;
}

bool EngineBridge::event(QEvent* event)
{
    if (event->type() != DeliveryEvent::kType) {
        return QObject::event(event);
    }
    auto* delivery = static_cast<DeliveryEvent*>(event);
    util::tsanAcquireFrom(delivery);
    const std::function<void()> taken = [this, ticket = delivery->ticket] {
        if (ticket) finish(*ticket);
    };
    if (!isShutDown()) {
        delivery->work(taken);
    }
    taken();
    return true;
}

}  // namespace pl::ui
