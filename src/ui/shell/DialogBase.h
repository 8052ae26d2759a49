#pragma once
#include <QDialog>
#include <cstdint>

#include "UiContext.h"
#include "session/Notifications.h"

class QLineEdit;

namespace pl::ui {

// The modal dialog every dialog of the program derives from: the owner, the change flag the
// owner reads after the dialog has closed, caption translation, engine notifications and the
// two input rules shared by several dialogs.
class DialogBase : public QDialog {
    Q_OBJECT
public:
    DialogBase(int resourceId, UiContext& context, QWidget* owner);

    int resourceId() const { return resourceId_; }
    QWidget* owner() const { return parentWidget(); }
    UiContext& context() const { return context_; }

    // Set when the dialog copied changed data back into a shared block.
    bool modified() const { return modified_; }
    void setModified() { modified_ = true; }

    // Removes the first '|' or '#' from the field, after telling the user which character it
    // was. Returns whether a character was removed.
    bool checkCharacters(QLineEdit* edit);

    // Digits-only integer rule: the leading run of digits (0 when there is none), clamped to
    // [lower, upper], written back as decimal text with the caret at its end.
    static int applyIntegerRule(QLineEdit* edit, int lower, int upper);
    static int integerRuleValue(const QString& text, int lower, int upper);

    // An engine notification, handed on by the router while this dialog stands in its slot.
    virtual void engineNotification(const session::EngineEvent& event);

protected:
    // Language string N.
    QString text(unsigned n) const { return context_.text(n); }
    // Sets the dialog's title, or a label's, button's or group's caption, to language string N.
    void translateTitle(unsigned n);
    void translateCaption(QWidget* control, unsigned n);

private:
    int resourceId_;
    UiContext& context_;
    bool modified_ = false;
};

}  // namespace pl::ui
