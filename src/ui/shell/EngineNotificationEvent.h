#pragma once
#include <QEvent>
#include <cstdint>

namespace pl::ui {

// An engine notification on its way to a window of the user-interface thread: the code and
// its detail, unchanged. Posted events die with their receiver, so a dialog that closes before
// its notification arrives simply never sees it.
class EngineNotificationEvent : public QEvent {
public:
    static constexpr QEvent::Type kType = static_cast<QEvent::Type>(QEvent::User + 1);

    EngineNotificationEvent(int code, std::intptr_t detail) : QEvent(kType), code_(code), detail_(detail) {}

    int code() const { return code_; }
    std::intptr_t detail() const { return detail_; }

private:
    int code_;
    std::intptr_t detail_;
};

}  // namespace pl::ui
