#pragma once
#include <QString>
#include <memory>

namespace pl {
struct Workspace;
}
namespace pl::engine {
struct Device;
}
namespace pl::text {
class Texts;
}
namespace pl::session {
class ValveSession;
}

namespace pl::ui {

class MessageService;

// What every window of the desktop program works with, created by the application and handed
// down by reference: the program's state, the session with the valve, the numbered texts and the
// message boxes. The device is handed in only to build the session over it: no window reaches
// it otherwise.
class UiContext {
public:
    UiContext(Workspace& workspace, engine::Device& device, text::Texts& texts, MessageService& messages);
    ~UiContext();
    UiContext(const UiContext&) = delete;
    UiContext& operator=(const UiContext&) = delete;

    // The project's records; what the windows ask of the valve goes through session().
    Workspace& workspace() const { return workspace_; }
    session::ValveSession& session() const { return *session_; }
    text::Texts& texts() const { return texts_; }
    MessageService& messages() const { return messages_; }

    // Language string N (the translation when the library holds it, else the built-in text).
    QString text(unsigned n) const;
    // The built-in text N, for the few places that never use a translation.
    static QString builtIn(unsigned n);

private:
    Workspace& workspace_;
    text::Texts& texts_;
    MessageService& messages_;
    std::unique_ptr<session::ValveSession> session_;
};

}  // namespace pl::ui
