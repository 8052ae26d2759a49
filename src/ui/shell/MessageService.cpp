/*
 * Shows the program's message descriptions as modal Qt boxes and turns the clicked button back
 * into an answer. Both inform and ask pack their arguments into a Message and pass it through show
 * to the virtual present, so one override catches both. The mapping functions keep Qt's button and
 * icon types out of the interface.
 */
#include "MessageService.h"

#include <QMessageBox>

namespace pl::ui {

namespace {

QMessageBox::Icon boxIcon(MessageIcon icon)
{
    // No default label, so a compiler can warn when an enumerator is added without a mapping; the
    // return after the switch serves None.
    switch (icon) {
        case MessageIcon::Information:
            return QMessageBox::Information;
        case MessageIcon::Warning:
            return QMessageBox::Warning;
        case MessageIcon::Error:
            return QMessageBox::Critical;
        case MessageIcon::Question:
            return QMessageBox::Question;
        case MessageIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons boxButtons(MessageButtons buttons)
{
    switch (buttons) {
        case MessageButtons::OkCancel:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case MessageButtons::YesNo:
            return QMessageBox::Yes | QMessageBox::No;
        case MessageButtons::YesNoCancel:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        case MessageButtons::Ok:
            break;
    }
    return QMessageBox::Ok;
}

QMessageBox::StandardButton boxButton(MessageAnswer answer)
{
    // Has to stay the inverse of the switch in present, or a default answer would highlight a
    // button that reports something else.
    switch (answer) {
        case MessageAnswer::Cancel:
            return QMessageBox::Cancel;
        case MessageAnswer::Yes:
            return QMessageBox::Yes;
        case MessageAnswer::No:
            return QMessageBox::No;
        case MessageAnswer::Ok:
            break;
    }
    return QMessageBox::Ok;
}

// Closing the box with Escape or the window's close button counts as the most cautious answer
// its buttons offer.
MessageAnswer escapeAnswer(MessageButtons buttons)
{
    // Cancel wins over No where both exist: a Yes/No/Cancel box gives Cancel, a Yes/No box gives
    // No.
    switch (buttons) {
        case MessageButtons::OkCancel:
        case MessageButtons::YesNoCancel:
            return MessageAnswer::Cancel;
        case MessageButtons::YesNo:
            return MessageAnswer::No;
        case MessageButtons::Ok:
            break;
    }
    return MessageAnswer::Ok;
}

}  // namespace

void MessageService::inform(QWidget* owner, const QString& caption, const QString& text, MessageIcon icon)
{
    // The answer is dropped, since OK is the only button.
    show(Message{owner, caption, text, MessageButtons::Ok, icon, MessageAnswer::Ok});
}

MessageAnswer MessageService::ask(QWidget* owner, const QString& caption, const QString& text,
                                  MessageButtons buttons, MessageIcon icon, MessageAnswer defaultAnswer)
{
    return show(Message{owner, caption, text, buttons, icon, defaultAnswer});
}

MessageAnswer MessageService::present(const Message& message)
{
    QMessageBox box(boxIcon(message.icon), message.caption, message.text, boxButtons(message.buttons),
                    message.owner);
    // The default answer should be among the box's buttons; Qt has no Yes button to highlight in
    // an OK/Cancel box.
    box.setDefaultButton(boxButton(message.defaultAnswer));
    // exec runs a nested event loop, so queued events are still handled while the box is open.
    switch (box.exec()) {
        case QMessageBox::Ok:
            return MessageAnswer::Ok;
        case QMessageBox::Cancel:
            return MessageAnswer::Cancel;
        case QMessageBox::Yes:
            return MessageAnswer::Yes;
        case QMessageBox::No:
            return MessageAnswer::No;
        default:
            break;
    }
    // Reached when exec reports none of the four known buttons.
    return escapeAnswer(message.buttons);
}

}  // namespace pl::ui
