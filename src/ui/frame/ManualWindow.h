#pragma once
#include <QDialog>
#include <QString>
#include <QStringList>
#include <vector>

class QLineEdit;
class QListWidget;
class QTextBrowser;
class QTreeWidget;

namespace pl::ui {

class UiContext;

// The program's manual: its HTML pages with their contents, links and a search, beside the
// windows (the frame does not wait for it). A topic is a page and an anchor,
// "parameters.html#page-control".
class ManualWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kIndexPage = "index.html";

    ManualWindow(UiContext& ui, const QString& folder, QWidget* parent = nullptr);

    // The folders the manual is looked for in, in this order: the program's own folder (a build
    // or an unpacked copy), the installed share/doc beside its bin/, the system's.
    static QStringList candidateFolders(const QString& programFolder);
    // The first of them holding the manual's index; empty when none does.
    static QString findFolder(const QString& programFolder);

    // Shows the topic (an unknown anchor shows the top of its page) and raises the window.
    void showTopic(const QString& topic);
    // The page and anchor shown now.
    QString currentTopic() const;

    // The sections holding every word of `words` (case ignored), as "page#anchor", in the order
    // of the manual. The list beside the contents shows them with their titles.
    QStringList search(const QString& words);

    struct Section {
        QString topic;  // page#anchor
        QString title;
        int level;     // 1 chapter, 2 section
        QString text;  // plain text up to the next section, lower case
    };
    const std::vector<Section>& sections() const { return sections_; }

private:
    void load();
    void runSearch();

    UiContext& ui_;
    QString folder_;
    QTextBrowser* browser_ = nullptr;
    QTreeWidget* contents_ = nullptr;
    QLineEdit* search_ = nullptr;
    QListWidget* results_ = nullptr;
    std::vector<Section> sections_;
};

}  // namespace pl::ui
