#pragma once
#include <QObject>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "engine/EngineListener.h"

namespace pl::ui {

// Carries the engine's notifications and messages from the worker threads to the
// user-interface thread. A sent notification waits until the UI thread has handled it, a
// posted one does not. shutdown() releases every sender still waiting and turns everything
// that arrives later into a no-op, so a UI thread that waits for the workers to stop never
// waits on a worker that waits for it.
class EngineBridge : public QObject, public engine::EngineListener {
    Q_OBJECT
public:
    using NotificationHandler = std::function<void(int code, std::intptr_t detail)>;
    using MessageHandler = std::function<void(engine::EngineMessage kind, const std::string& text)>;

    explicit EngineBridge(QObject* parent = nullptr);
    ~EngineBridge() override;

    // Both run on the UI thread.
    void setNotificationHandler(NotificationHandler handler) { onNotification_ = std::move(handler); }
    void setMessageHandler(MessageHandler handler) { onMessage_ = std::move(handler); }

    void notify(int code, std::intptr_t detail, engine::Delivery delivery) override;
    void message(engine::EngineMessage kind, std::string_view text) override;

    void shutdown();
    bool isShutDown() const;

protected:
    bool event(QEvent* event) override;

private:
    struct Ticket;
    class DeliveryEvent;

    void deliver(std::function<void()> work, bool wait);
    void finish(Ticket& ticket);

    NotificationHandler onNotification_;
    MessageHandler onMessage_;
    mutable std::mutex mutex_;
    std::condition_variable done_;
    bool shutDown_ = false;
};

}  // namespace pl::ui
