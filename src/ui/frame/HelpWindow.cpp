/*
 * Shows a plain text file in a read-only, non-modal window that can be used again for another
 * file. showFile reads the bytes, decode turns them from code page 1252 into text, and only then
 * does the window change and come forward.
 */
#include "frame/HelpWindow.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstring>

#include "io/RegularFileReader.h"
#include "shell/MessageService.h"
#include "shell/UiContext.h"
#include "text/Cp1252.h"
#include "text/TextIds.h"

namespace pl::ui {

namespace {

// A text editor's usual page: the window starts this many characters wide and lines high.
constexpr int kColumns = 90;
constexpr int kLines = 35;

}  // namespace

HelpWindow::HelpWindow(UiContext& ui, QWidget* parent) : QDialog(parent), ui_(ui)
{
    setObjectName("helpWindow");
    setModal(false);
    setWindowTitle(ui.text(text::id::HelpTitle));

    text_ = new QPlainTextEdit(this);
    text_->setObjectName("helpText");
    text_->setReadOnly(true);
    // Long lines scroll instead of wrapping; together with the fixed-width font this keeps columns
    // in the text aligned.
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* close = buttons->button(QDialogButtonBox::Close);
    close->setObjectName("close");
    close->setText(ui.text(text::id::Close));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_, 1);
    layout->addWidget(buttons);

    const QFontMetrics metrics(text_->font());
    // This sizes the whole window, so the button row and frame take their share of the 90 by 35
    // characters.
    resize(metrics.averageCharWidth() * kColumns, metrics.lineSpacing() * kLines);
}

QString HelpWindow::decode(const std::string& bytes)
{
    // The codec stops at a NUL byte; a text file has none, so one is simply left out.
    std::string utf8;
    std::size_t start = 0;
    // Each pass converts the stretch up to the next NUL, or to the end when find returns npos. For
    // "ab", NUL, "c" (size 4) it takes 0 to 2, then 3 to 4, and stops at start 5. Empty input
    // makes one pass that adds nothing.
    while (start <= bytes.size()) {
        const std::size_t nul = std::min(bytes.find('\0', start), bytes.size());
        utf8 += text::cp1252ToUtf8(std::string_view(bytes).substr(start, nul - start));
        start = nul + 1;
    }
    QString text = QString::fromStdString(utf8);
    // Only the pair is replaced; a lone carriage return stays.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

bool HelpWindow::showFile(const QString& path)
{
    const io::FileReadResult read = io::regular_file_reader::read(path.toStdString(), kMaxFileSize);
    // A failure returns before the path, text or title is touched, so a file shown earlier remains
    // as it was. The message belongs to the parent because this window may not be visible yet.
    if (!read.ok()) {
        QString message = ui_.text(text::id::CouldNotOpen) + path;
        if (read.status == io::FileReadResult::Status::NotRegular) {
            message += "\n" + ui_.text(text::id::NotRegular);
        } else if (read.status == io::FileReadResult::Status::ReadError) {
            message += "\n" + QString::fromLocal8Bit(std::strerror(read.error));
        }
        ui_.messages().inform(parentWidget(), ui_.text(text::id::HelpTitle), message, MessageIcon::Warning);
        return false;
    }
    path_ = path;
    text_->setPlainText(decode(read.bytes));
    setWindowTitle(ui_.text(text::id::HelpTitle) + " - " + path);
    // show alone does nothing for a window already open behind others; raise and activateWindow
    // bring it to the front.
    show();
    raise();
    activateWindow();
    return true;
}

QString HelpWindow::shownText() const
{
    return text_->toPlainText();
}

}  // namespace pl::ui
