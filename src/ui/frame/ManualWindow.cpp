/*
 * Shows a folder of HTML pages beside a contents tree and a word search. On construction load()
 * reads the pages once and fills both sections_ and the tree, so later searches need no file
 * access. The tree, the result list and the text are tied together by one key, "page#anchor": a
 * click passes it to showTopic(), and a change of page in the browser is turned back into it to
 * select the tree item. That selection emits neither the click nor the activation signal, so the
 * two directions do not chase each other.
 */
#include "frame/ManualWindow.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QUrl>
#include <QVBoxLayout>

#include "shell/UiContext.h"
#include "text/TextIds.h"

namespace pl::ui {

namespace {

// Returns empty text when the page is missing, larger than the limit or cannot be opened; load()
// then finds no headings in it and goes on with the next page.
QString manualPageText(const QString& path)
{
    // Far beyond any page of the manual; a larger file is not read.
    constexpr qint64 maxPageSize = 4 * 1024 * 1024;
    QFile file(path);
    if (!QFileInfo(path).isFile() || file.size() > maxPageSize || !file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

// A link followed in the text may leave the address relative to the page before.
QString manualTopicOf(const QUrl& source)
{
    // The folder part is dropped, so "/x/manual/a.html" with fragment "b" becomes "a.html#b", the
    // form in which load() stores its topics.
    const QString page = QFileInfo(source.path()).fileName();
    return source.hasFragment() ? page + QLatin1Char('#') + source.fragment() : page;
}

QString manualPlainText(QString html)
{
    // Tags go before the entities are decoded, otherwise a literal "&lt;b&gt;" in the text would
    // turn into a tag and vanish. Each leaves a space, so words in neighbouring elements do not
    // run together.
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    html.replace(tags, QStringLiteral(" "));
    html.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    html.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    html.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    // Decoded last: "&amp;lt;" must end as the text "&lt;", and decoding the ampersand first would
    // turn it into "<".
    html.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return html.simplified();
}

}  // namespace

ManualWindow::ManualWindow(UiContext& ui, const QString& folder, QWidget* parent)
    : QDialog(parent), ui_(ui), folder_(folder)
{
    setObjectName(QStringLiteral("manualWindow"));
    setModal(false);
    setWindowTitle(ui.text(text::id::ManualTitle));

    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("search"));
    search_->setPlaceholderText(ui.text(text::id::ManualSearch));
    search_->setClearButtonEnabled(true);
    results_ = new QListWidget(this);
    results_->setObjectName(QStringLiteral("searchResults"));
    results_->hide();
    contents_ = new QTreeWidget(this);
    contents_->setObjectName(QStringLiteral("contents"));
    contents_->setHeaderLabel(ui.text(text::id::ManualContents));
    browser_ = new QTextBrowser(this);
    browser_->setObjectName(QStringLiteral("manualText"));
    browser_->setOpenExternalLinks(false);
    browser_->setSearchPaths({folder});

    auto* side = new QWidget(this);
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    sideLayout->addWidget(search_);
    sideLayout->addWidget(results_, 1);
    sideLayout->addWidget(contents_, 3);
    auto* splitter = new QSplitter(this);
    splitter->addWidget(side);
    splitter->addWidget(browser_);
    splitter->setStretchFactor(1, 3);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* close = buttons->button(QDialogButtonBox::Close);
    close->setObjectName(QStringLiteral("close"));
    close->setText(ui.text(text::id::Close));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addWidget(buttons);
    resize(960, 680);
    splitter->setSizes({260, 700});

    // Activation covers the Enter key, and the click handler below covers a single click on
    // platforms that activate items only on a double click.
    connect(contents_, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { showTopic(item->data(0, Qt::UserRole).toString()); });
    connect(contents_, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { showTopic(item->data(0, Qt::UserRole).toString()); });
    connect(search_, &QLineEdit::textChanged, this, &ManualWindow::runSearch);
    // The contents follow the text, also where a link in it led.
    connect(browser_, &QTextBrowser::sourceChanged, this, [this](const QUrl& source) {
        // A page opened without an anchor matches no item, since every stored topic has one; the
        // selection then stays where it was.
        const QString topic = manualTopicOf(source);
        for (QTreeWidgetItemIterator it(contents_); *it != nullptr; ++it) {
            if ((*it)->data(0, Qt::UserRole).toString() == topic) {
                contents_->setCurrentItem(*it);
                break;
            }
        }
    });
    connect(results_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const QString topic = item->data(Qt::UserRole).toString();
        // The "no match" row carries no topic, so clicking it does nothing.
        if (topic.isEmpty()) return;
        showTopic(topic);
        // Marks the first word found, so the eye finds it on the page.
        const QStringList words = search_->text().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (!words.isEmpty()) browser_->find(words.first());
    });

    load();
}

QStringList ManualWindow::candidateFolders(const QString& programFolder)
{
    // The path is cleaned of its "..": the program folder /opt/app/bin leads to a folder below
    // /opt/app/share/doc.
    return {programFolder + QStringLiteral("/manual"),
            QDir::cleanPath(programFolder + QStringLiteral("/../share/doc/pneumalink/manual")),
            QStringLiteral("/usr/share/doc/pneumalink/manual")};
}

QString ManualWindow::findFolder(const QString& programFolder)
{
    for (const QString& folder : candidateFolders(programFolder)) {
        if (QFileInfo(folder + QLatin1Char('/') + QLatin1String(kIndexPage)).isFile()) return folder;
    }
    return {};
}

void ManualWindow::load()
{
    // The chapters are the pages the index links to, in its order; each page's headings with
    // an id are its sections.
    const QString index = manualPageText(folder_ + QLatin1Char('/') + QLatin1String(kIndexPage));
    // The index is itself the first chapter. Pages are added in the order of their first link, and
    // the check below drops repeated links and links back to the index.
    QStringList pages{QString::fromLatin1(kIndexPage)};
    // Matches only bare lower-case page names; a link with a folder, a capital letter or "#anchor"
    // does not add a page.
    static const QRegularExpression links(QStringLiteral("href=\"([a-z0-9-]+\\.html)\""));
    for (auto it = links.globalMatch(index); it.hasNext();) {
        const QString page = it.next().captured(1);
        if (!pages.contains(page)) pages.append(page);
    }
    // The id must be the heading's first attribute. The back reference ends a heading at the
    // closing tag of its own level, and the dot matches line breaks, so a title may span lines.
    static const QRegularExpression headings(QStringLiteral("<h([123]) id=\"([^\"]+)\"[^>]*>(.*?)</h\\1>"),
                                             QRegularExpression::DotMatchesEverythingOption);
    // Holds the latest item of levels 1 to 3. It is not reset between pages, so a page beginning
    // with an h2 hangs below the last h1 of an earlier page.
    QTreeWidgetItem* parents[3] = {nullptr, nullptr, nullptr};
    for (const QString& page : pages) {
        const QString html =
            page == pages.first() ? index : manualPageText(folder_ + QLatin1Char('/') + page);
        std::vector<std::pair<qsizetype, qsizetype>> spans;  // heading start, heading end
        // Sections of all pages share one vector, so spans[i] of this page belongs to
        // sections_[first + i].
        const std::size_t first = sections_.size();
        for (auto it = headings.globalMatch(html); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const int level = m.captured(1).toInt();
            const QString title = manualPlainText(m.captured(3));
            sections_.push_back({page + QLatin1Char('#') + m.captured(2), title, level, {}});
            spans.emplace_back(m.capturedStart(), m.capturedEnd());
            // An h2 goes below the current h1 and an h3 below the current h2; a heading whose
            // parent level is empty becomes a top-level item.
            auto* item = level == 1 || parents[level - 2] == nullptr
                             ? new QTreeWidgetItem(contents_)
                             : new QTreeWidgetItem(parents[level - 2]);
            item->setText(0, title);
            item->setData(0, Qt::UserRole, sections_.back().topic);
            parents[level - 1] = item;
            // A new heading closes the deeper levels. After an h1, slots 1 and 2 are cleared, so a
            // following h3 cannot land below the previous chapter's h2.
            for (int deeper = level; deeper < 3; ++deeper) parents[deeper] = nullptr;
        }
        for (std::size_t i = 0; i < spans.size(); ++i) {
            // A section's text runs from the end of its heading to the start of the next: with
            // headings at 0 to 20 and 300 to 320, the first gets 20 to 300 and the last the rest
            // of the page.
            const qsizetype end = i + 1 < spans.size() ? spans[i + 1].first : html.size();
            Section& s = sections_[first + i];
            // The title is put in front so that its words are found too, and the lower case
            // matches what search() does to the query.
            s.text = (s.title + QLatin1Char(' ') +
                      manualPlainText(html.mid(spans[i].second, end - spans[i].second)))
                         .toLower();
        }
    }
    for (int i = 0; i < contents_->topLevelItemCount(); ++i) contents_->topLevelItem(i)->setExpanded(false);
}

void ManualWindow::showTopic(const QString& topic)
{
    // "a.html#b" splits into page and anchor; "#b" has an empty page and opens the index at b.
    const qsizetype hash = topic.indexOf(QLatin1Char('#'));
    const QString page = hash < 0 ? topic : topic.left(hash);
    QUrl url = QUrl::fromLocalFile(folder_ + QLatin1Char('/') +
                                   (page.isEmpty() ? QString::fromLatin1(kIndexPage) : page));
    if (hash >= 0) url.setFragment(topic.mid(hash + 1));
    browser_->setSource(url);
    show();
    raise();
    activateWindow();
}

QString ManualWindow::currentTopic() const
{
    return manualTopicOf(browser_->source());
}

QStringList ManualWindow::search(const QString& words)
{
    const QStringList wanted = words.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QStringList found;
    // Without this an empty query would match every section, as no word could fail the test below.
    if (wanted.isEmpty()) return found;
    for (const Section& s : sections_) {
        bool all = true;
        // Words match as parts of longer ones, in any order: "valve" also finds "valves".
        for (const QString& w : wanted) all = all && s.text.contains(w);
        if (all) found.append(s.topic);
    }
    return found;
}

// Runs on every change of the search text and rebuilds the list from nothing; blank text hides it
// again.
void ManualWindow::runSearch()
{
    results_->clear();
    const QString words = search_->text();
    if (words.trimmed().isEmpty()) {
        results_->hide();
        return;
    }
    for (const QString& topic : search(words)) {
        for (const Section& s : sections_) {
            if (s.topic != topic) continue;
            auto* item = new QListWidgetItem(s.title, results_);
            item->setData(Qt::UserRole, topic);
        }
    }
    if (results_->count() == 0) new QListWidgetItem(ui_.text(text::id::ManualNoMatch), results_);
    results_->show();
}

}  // namespace pl::ui
