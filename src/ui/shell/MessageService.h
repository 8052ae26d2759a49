#pragma once
#include <QString>

class QWidget;

namespace pl::ui {

enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageIcon { None, Information, Warning, Error, Question };
enum class MessageAnswer { Ok, Cancel, Yes, No };

// One message box as the program asks for it: everything a test needs to assert on.
struct Message {
    QWidget* owner = nullptr;  // null: a box without owner (start-up, text lookup)
    QString caption;
    QString text;
    MessageButtons buttons = MessageButtons::Ok;
    MessageIcon icon = MessageIcon::None;
    MessageAnswer defaultAnswer = MessageAnswer::Ok;
};

// Every message box of the program goes through here. The desktop program uses this class as
// it is (a modal box); tests derive from it and answer without showing anything, so no test
// waits on a modal box and every text can be checked.
class MessageService {
public:
    virtual ~MessageService() = default;

    MessageAnswer show(const Message& message) { return present(message); }

    // The common case: OK button only.
    void inform(QWidget* owner, const QString& caption, const QString& text,
                MessageIcon icon = MessageIcon::None);

    MessageAnswer ask(QWidget* owner, const QString& caption, const QString& text, MessageButtons buttons,
                      MessageIcon icon, MessageAnswer defaultAnswer);

protected:
    virtual MessageAnswer present(const Message& message);
};

}  // namespace pl::ui
