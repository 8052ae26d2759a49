#pragma once
#include <QString>
#include <QStringList>

namespace pl::ui {

// What a diagnosis window shows, as plain text for a service report or a ticket: a heading,
// then one "label: value" line per field.
class ClipboardText {
public:
    explicit ClipboardText(const QString& heading) { lines_ << heading; }

    // Labels are captions of the window; line breaks and trailing blanks in them are dropped.
    void add(const QString& label, const QString& value);

    QString text() const { return lines_.join(QLatin1Char('\n')) + QLatin1Char('\n'); }
    // Puts the text on the desktop's clipboard.
    void copy() const { copyText(text()); }
    static void copyText(const QString& text);

private:
    QStringList lines_;
};

}  // namespace pl::ui
