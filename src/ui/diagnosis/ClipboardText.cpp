/*
 * Collects tidied label and value lines for a text report and hands text to the clipboard if there
 * is one.
 */
#include "diagnosis/ClipboardText.h"

#include <QClipboard>
#include <QGuiApplication>

namespace pl::ui {

void ClipboardText::add(const QString& label, const QString& value)
{
    lines_ << label.simplified() + QStringLiteral(": ") + value.trimmed();
}

void ClipboardText::copyText(const QString& text)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(text);
}

}  // namespace pl::ui
