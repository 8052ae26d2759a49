#pragma once
#include <QDialog>
#include <QString>

class QPlainTextEdit;

namespace pl::ui {

class UiContext;

// The help file as plain read-only text in a window of its own, as a text editor would show
// it; the frame does not wait for it. The file is 8-bit Windows text.
class HelpWindow : public QDialog {
    Q_OBJECT
public:
    // Far beyond any help text; a larger file is not loaded.
    static constexpr std::size_t kMaxFileSize = 8 * 1024 * 1024;
    static constexpr const char* kFileName = "RGL.HLP";

    explicit HelpWindow(UiContext& ui, QWidget* parent = nullptr);

    // Shows the file at `path`: loads it, then shows and raises the window. When the file
    // cannot be read the user is told, naming the file, and the window stays as it was.
    bool showFile(const QString& path);

    QString shownText() const;
    QString shownPath() const { return path_; }

    // The file's bytes as text: Windows-1252, CRLF line ends as line breaks.
    static QString decode(const std::string& bytes);

private:
    UiContext& ui_;
    QPlainTextEdit* text_ = nullptr;
    QString path_;
};

}  // namespace pl::ui
