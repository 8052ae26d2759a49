/*
 * Passes engine events from the thread that raises them to the command thread through a queue. One
 * mutex guards the queue, the last message and the hook, and a condition variable wakes the
 * waiting reader. Events leave in the order they came.
 */
#include "CliListener.h"

#include "session/ValveSession.h"
#include "text/TextIds.h"
#include "text/Texts.h"

namespace pl::cli {

void CliListener::notify(const session::EngineEvent& event, session::Delivery)
{
    SamplesHook hook;
    {
        // The hook is copied under the lock and called after it is released, so a hook may call
        // back into this listener without a deadlock.
        std::lock_guard lock(mutex_);
        hook = samplesHook_;
    }
    if (event.code == session::NotifySamples) {
        if (hook) hook(static_cast<int>(event.samples));
        // Nothing is drawn here: the update is taken, so the engine may announce the next one.
        session_.displayTaken();
    }
    std::lock_guard lock(mutex_);
    events_.push_back(event);
    changed_.notify_all();
}

void CliListener::message(session::EngineMessage kind, std::string_view text)
{
    std::lock_guard lock(mutex_);
    if (kind == session::EngineMessage::FirmwareTooOld) {
        lastMessage_ = text::Texts::builtIn(text::id::FirmwareTooOld);
    } else {
        lastMessage_ = std::string(text);
    }
    changed_.notify_all();
}

void CliListener::setSamplesHook(SamplesHook hook)
{
    std::lock_guard lock(mutex_);
    samplesHook_ = std::move(hook);
}

std::optional<CliListener::Event> CliListener::next(std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock lock(mutex_);
    // An event already queued is returned even when the deadline has passed.
    if (!changed_.wait_until(lock, deadline, [this] { return !events_.empty(); })) return std::nullopt;
    Event e = events_.front();
    events_.pop_front();
    return e;
}

std::string CliListener::lastMessage()
{
    std::lock_guard lock(mutex_);
    return lastMessage_;
}

}  // namespace pl::cli
