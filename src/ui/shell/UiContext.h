#pragma once
#include <QString>

namespace pl {
struct Workspace;
}
namespace pl::text {
class Texts;
}

namespace pl::ui {

class MessageService;

// What every window of the desktop program works with, created by the application and handed
// down by reference: the process state, the numbered texts and the message boxes.
class UiContext {
public:
    UiContext(Workspace& workspace, text::Texts& texts, MessageService& messages)
        : workspace_(workspace), texts_(texts), messages_(messages)
    {
    }

    Workspace& workspace() const { return workspace_; }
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
};

}  // namespace pl::ui
