#pragma once
#include <QObject>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "session/EngineListener.h"

namespace pl::ui {

// Carries the engine's notifications and messages from the worker threads to the
// user-interface thread, each as one queued event. A sent notification waits until the UI
// thread has taken it: until its handler calls `taken` (or returns), so that what the handler
// does after taking it (a dialog's message box) does not hold the engine. A posted one does
// not wait. shutdown() releases every sender still waiting and turns everything
// that arrives later into a no-op, so a UI thread that waits for the workers to stop never
// waits on a worker that waits for it.
class EngineBridge : public QObject, public session::EngineListener {
    Q_OBJECT
public:
    // `taken` releases a sender that waits; calling it again does nothing.
    using NotificationHandler =
        std::function<void(const session::EngineEvent& event, const std::function<void()>& taken)>;
    using MessageHandler = std::function<void(session::EngineMessage kind, const std::string& text)>;

    explicit EngineBridge(QObject* parent = nullptr);
    ~EngineBridge() override;

    // Both run on the UI thread.
    void setNotificationHandler(NotificationHandler handler) { onNotification_ = std::move(handler); }
    void setMessageHandler(MessageHandler handler) { onMessage_ = std::move(handler); }

    void notify(const session::EngineEvent& event, session::Delivery delivery) override;
    void message(session::EngineMessage kind, std::string_view text) override;

    void shutdown();
    bool isShutDown() const;

protected:
    bool event(QEvent* event) override;

private:
    struct Ticket;
    class DeliveryEvent;

    // The work gets the function that releases its sender.
    using Work = std::function<void(const std::function<void()>& taken)>;
    void deliver(Work work, bool wait);
    void finish(Ticket& ticket);

    NotificationHandler onNotification_;
    MessageHandler onMessage_;
    mutable std::mutex mutex_;
    std::condition_variable done_;
    bool shutDown_ = false;
};

}  // namespace pl::ui
