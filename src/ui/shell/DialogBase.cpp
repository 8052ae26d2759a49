/*
 * Captions dialogs from numbered language strings and corrects what the user typed into edit
 * fields. Both input rules write the corrected text back and park the caret at its end. The
 * integer rule is split in two: a static parser that touches no widget, and a wrapper that puts
 * its result in the field. Texts and message boxes come through the context, which is held by
 * reference and so has to outlive the dialog.
 */
#include "DialogBase.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>

#include "MessageService.h"
#include "text/TextIds.h"

namespace pl::ui {

namespace {

// The field is read into a 14-byte buffer; longer texts only ever add digits beyond the clamp.
constexpr int kIntegerRuleLength = 13;

}  // namespace

DialogBase::DialogBase(int resourceId, UiContext& context, QWidget* owner)
    : QDialog(owner), resourceId_(resourceId), context_(context)
{
    setModal(true);
}

void DialogBase::translateTitle(unsigned n)
{
    setWindowTitle(text(n));
}

void DialogBase::translateCaption(QWidget* control, unsigned n)
{
    const QString caption = text(n);
    // A null control fails each cast and then the last test, so it is ignored; a widget of another
    // class gets the caption as its window title.
    if (auto* label = qobject_cast<QLabel*>(control)) {
        label->setText(caption);
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        button->setText(caption);
    } else if (auto* group = qobject_cast<QGroupBox*>(control)) {
        group->setTitle(caption);
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->setText(caption);
    } else if (control != nullptr) {
        control->setWindowTitle(caption);
    }
}

bool DialogBase::checkCharacters(QLineEdit* edit)
{
    QString value = edit->text();
    const auto at = std::find_if(value.cbegin(), value.cend(),
                                 [](QChar c) { return c == QLatin1Char('|') || c == QLatin1Char('#'); });
    if (at == value.cend()) {
        return false;
    }
    // Character and position are copied out first, because the removal below invalidates the
    // iterator.
    const QChar offending = *at;
    const auto index = static_cast<qsizetype>(at - value.cbegin());
    context_.messages().inform(this, text(text::id::ProjectInfo),
                               text(text::id::CharacterNotAllowed) + QLatin1Char('\n') + QLatin1Char('\'') +
                                   offending + QLatin1Char('\''));
    // One hit per call: "a|b#c" becomes "ab#c", and the '#' waits for the next call.
    value.remove(index, 1);
    edit->setText(value);
    edit->setCursorPosition(static_cast<int>(value.size()));
    return true;
}

int DialogBase::integerRuleValue(const QString& text, int lower, int upper)
{
    // Accumulated in 64 bits: 13 digits overflow an int but not this.
    long long number = 0;
    for (qsizetype i = 0; i < text.size() && i < kIntegerRuleLength; ++i) {
        const QChar c = text.at(i);
        // Stops at the first non-digit: "12a4" gives 12, while "-5" gives 0, which a range of 1 to
        // 100 raises to 1.
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            break;
        }
        number = number * 10 + (c.unicode() - '0');
    }
    if (number < lower) {
        return lower;
    }
    if (number > upper) {
        return upper;
    }
    return static_cast<int>(number);
}

int DialogBase::applyIntegerRule(QLineEdit* edit, int lower, int upper)
{
    const int value = integerRuleValue(edit->text(), lower, upper);
    const QString shown = QString::number(value);
    edit->setText(shown);
    edit->setCursorPosition(static_cast<int>(shown.size()));
    return value;
}

void DialogBase::engineNotification(const session::EngineEvent& /*event*/) {}

}  // namespace pl::ui
