// The shipped manual against the program: every window and Parameters page has its section and
// F1 reaches it, every parameter stands in its page's section with the program's unit and range,
// and every link of the manual resolves.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <iostream>
#include <set>

#include "FrameFixture.h"
#include "ParameterReference.h"
#include "frame/HelpTopics.h"
#include "frame/MainFrame.h"
#include "frame/ManualWindow.h"
#include "parameters/ParameterPage.h"
#include "parameters/ParameterSheet.h"
#include "parameters/ParametersDialog.h"
#include "text/Texts.h"
#include "values/ParameterDisplay.h"

namespace pl::ui {
namespace {

const QString kManualFolder = QStringLiteral(PL_MANUAL_DIR);

QString manualPage(const QString& page)
{
    QFile f(kManualFolder + QLatin1Char('/') + page);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

// The markup of a section: from its heading to the next heading of the same or a higher level.
QString manualSection(const QString& topic)
{
    const qsizetype hash = topic.indexOf(QLatin1Char('#'));
    const QString html = manualPage(topic.left(hash));
    const QRegularExpression heading(QStringLiteral("<h([1-3]) id=\"%1\"").arg(topic.mid(hash + 1)));
    const QRegularExpressionMatch m = heading.match(html);
    if (!m.hasMatch()) return {};
    const int level = m.captured(1).toInt();
    const QRegularExpression next(QStringLiteral("<h[1-%1][ >]").arg(level));
    const qsizetype end = html.indexOf(next, m.capturedEnd());
    return html.mid(m.capturedStart(), end < 0 ? -1 : end - m.capturedStart());
}

bool manualHasTopic(const QString& topic)
{
    const qsizetype hash = topic.indexOf(QLatin1Char('#'));
    const QString html = manualPage(hash < 0 ? topic : topic.left(hash));
    if (html.isEmpty()) return false;
    return hash < 0 || html.contains(QStringLiteral("id=\"%1\"").arg(topic.mid(hash + 1)));
}

QStringList manualPages()
{
    return QDir(kManualFolder).entryList({QStringLiteral("*.html")}, QDir::Files);
}

TEST(ManualFiles, EveryLinkAndPictureOfEveryPageResolves)
{
    const QStringList pages = manualPages();
    ASSERT_TRUE(pages.contains("index.html")) << kManualFolder.toStdString();
    const QRegularExpression links(QStringLiteral("(?:href|src)=\"([^\"]*)\""));
    int checked = 0;
    for (const QString& page : pages) {
        for (auto it = links.globalMatch(manualPage(page)); it.hasNext();) {
            const QString target = it.next().captured(1);
            SCOPED_TRACE(page.toStdString() + " -> " + target.toStdString());
            // Nothing may lead off the machine: the manual is read without a network.
            EXPECT_FALSE(target.contains(QStringLiteral("://")));
            // Style sheet and pictures: files beside the pages (the pictures drawn by the build).
            if (target.endsWith(QStringLiteral(".css")) || target.endsWith(QStringLiteral(".png"))) {
                EXPECT_TRUE(QFileInfo::exists(kManualFolder + QLatin1Char('/') + target));
                continue;
            }
            EXPECT_TRUE(manualHasTopic(target.startsWith(QLatin1Char('#')) ? page + target : target));
            ++checked;
        }
    }
    // The generated command-line reference is linked from the other chapters.
    EXPECT_TRUE(manualHasTopic("cli.html#cli-record"));
    EXPECT_TRUE(manualHasTopic("cli.html#cli-exit-codes"));
    EXPECT_GT(checked, 0);
}

TEST(ManualFiles, EveryParameterOfTheRecordIsListedWithTheProgramsUnitAndRange)
{
    const QString html = manualPage("parameters.html");
    ASSERT_FALSE(html.isEmpty());
    for (const blocks::ParameterField& f : blocks::parameterFields()) {
        SCOPED_TRACE(f.name);
        const QRegularExpression row(
            QStringLiteral(
                "<tr id=\"p-%1\">.*?<td class=\"unit\">(.*?)</td><td class=\"range\">(.*?)</td></tr>")
                .arg(QString::fromLatin1(f.name)));
        const QRegularExpressionMatch m = row.match(html);
        ASSERT_TRUE(m.hasMatch());
        EXPECT_EQ(m.captured(1).toStdString(), manual::escapeHtml(manual::unitText(f)));
        EXPECT_EQ(m.captured(2).toStdString(), manual::escapeHtml(manual::rangeText(f)));
        EXPECT_EQ(html.count(QStringLiteral("<tr id=\"p-%1\">").arg(QString::fromLatin1(f.name))), 1);
    }
    // Spot checks of what the table must say, in the words a technician reads.
    EXPECT_EQ(manual::rangeText(*blocks::findParameterField("PROPORTIONAL_GAIN")), "0.1 to 20.0, step 0.1");
    EXPECT_EQ(manual::unitText(*blocks::findParameterField("OVERTEMPERATURE_LIMIT")), "°C");
    EXPECT_EQ(manual::valuesText(*blocks::findParameterField("SHUT_OFF")), "0 = Off, 1 = On");
}

TEST(ManualFiles, TheMessagesItQuotesAreTheProgramsOwn)
{
    // A text changed in the program must change in the manual: the build quotes, nobody types.
    const QString html = manualPage("troubleshooting.html");
    for (const unsigned n : {480u, 483u, 485u, 333u, 106u, 500u}) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(html.contains(QString::fromStdString(manual::escapeHtml(text::Texts::builtIn(n)))));
    }
}

class ManualWindowTest : public test::FrameFixture {
protected:
    void buildWithManual()
    {
        ws().flags.calibrationEnabled = true;
        build();
        frame->manualFolder = kManualFolder;
    }
    ManualWindow* manual() const
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* m = qobject_cast<ManualWindow*>(w)) return m;
        }
        return nullptr;
    }
    static QString ownTopic(const QString& objectName)
    {
        for (const HelpTopic& t : help_topics::all()) {
            if (objectName == QLatin1String(t.objectName)) return QString::fromLatin1(t.topic);
        }
        return {};
    }
    // Runs the command; `act` works in the modal window it opens, which is closed afterwards.
    void inModalOf(int command, const std::function<void(QWidget&)>& act)
    {
        bool opened = false;
        QTimer::singleShot(0, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr) return;
            opened = true;
            act(*modal);
            if (QWidget* m = QApplication::activeModalWidget()) m->close();
        });
        frame->command(command);
        EXPECT_TRUE(opened) << "command " << command << " opened no window";
    }
};

TEST_F(ManualWindowTest, EveryTopicOfAWindowHasItsSection)
{
    for (const HelpTopic& t : help_topics::all()) {
        SCOPED_TRACE(t.objectName);
        EXPECT_TRUE(manualHasTopic(QString::fromLatin1(t.topic)));
    }
}

TEST_F(ManualWindowTest, F1InEachDialogOpensTheManualAtThatDialogsSection)
{
    buildWithManual();
    const int commands[] = {
        CmdProjectInfo,  CmdSerialPort, CmdParameters, CmdCalibration,    CmdCalibrationMatrix,
        CmdCalibration2, CmdValveInfo,  CmdStatusInfo, CmdSerialSetpoint, CmdTestFunction,
        CmdScopeSetup,   CmdPrint,      CmdAbout,      CmdDebug,          CmdNewProject,
        CmdValveHistory};
    std::set<QString> seen;
    for (const int command : commands) {
        SCOPED_TRACE(command);
        inModalOf(command, [&](QWidget& dialog) {
            const QString expected = ownTopic(dialog.objectName());
            EXPECT_FALSE(expected.isEmpty()) << dialog.objectName().toStdString() << " has no topic";
            QWidget* target = dialog.focusWidget() != nullptr ? dialog.focusWidget() : &dialog;
            QTest::keyClick(target, Qt::Key_F1);
            ManualWindow* m = manual();
            ASSERT_NE(m, nullptr);
            EXPECT_TRUE(m->isVisible());
            EXPECT_EQ(m->windowTitle(), "Pneumalink Help");
            // The manual stands above the dialog, so the dialog's modality does not lock it.
            EXPECT_EQ(m->parentWidget(), &dialog);
            if (dialog.objectName() != "parametersDialog") {
                EXPECT_EQ(m->currentTopic().toStdString(), expected.toStdString());
            }
            seen.insert(m->currentTopic());
        });
    }
    // Each window has a section of its own (the Parameters window shows its page's).
    EXPECT_GE(seen.size(), std::size(commands) - 2);

    // The main window's own F1.
    EXPECT_TRUE(frame->command(CmdHelp));
    ASSERT_NE(manual(), nullptr);
    EXPECT_EQ(manual()->currentTopic(), help_topics::kMainWindow);
    EXPECT_TRUE(manualHasTopic(help_topics::kMainWindow));
}

TEST_F(ManualWindowTest, EachParametersPageHasItsSectionHoldingItsParameters)
{
    buildWithManual();
    inModalOf(CmdParameters, [&](QWidget& dialog) {
        auto* sheet = static_cast<ParametersDialog&>(dialog).sheet();
        std::set<QString> topics;
        for (int i = 0; i < ParameterSheet::kPageCount; ++i) {
            SCOPED_TRACE(sheet->tabText(i).toStdString());
            sheet->setCurrentIndex(i);
            ParameterPage* page = sheet->page(i);
            const QString own = ownTopic(page->objectName());
            ASSERT_FALSE(own.isEmpty()) << page->objectName().toStdString();
            topics.insert(own);
            // F1 on the page, and on the dialog's own buttons: the page in front either way.
            QTest::keyClick(page, Qt::Key_F1);
            EXPECT_EQ(manual()->currentTopic().toStdString(), own.toStdString());
            QTest::keyClick(dialog.findChild<QPushButton*>("read"), Qt::Key_F1);
            EXPECT_EQ(manual()->currentTopic().toStdString(), own.toStdString());

            const QString section = manualSection(own);
            ASSERT_FALSE(section.isEmpty());
            int onPage = 0;
            for (const values::DisplayedParameter& d : values::displayedParameters()) {
                if (QString::fromStdString(text::Texts::builtIn(d.pageTitle)) != sheet->tabText(i)) continue;
                ++onPage;
                EXPECT_TRUE(section.contains(QStringLiteral("<tr id=\"p-%1\">").arg(d.name))) << d.name;
            }
            EXPECT_GT(onPage, 0);
        }
        EXPECT_EQ(topics.size(), std::size_t{ParameterSheet::kPageCount});
        EXPECT_TRUE(manualSection(ownTopic("parametersDialog")).contains("<tr id=\"p-PARAMETER_SETTING\">"));
    });
}

TEST_F(ManualWindowTest, TheWindowHasContentsLinksAndASearchAndOpensQuickly)
{
    buildWithManual();
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(frame->command(CmdHelp));
    const qint64 openMs = timer.elapsed();
    // Reported, not asserted: a busy machine must not fail the test.
    std::cout << "[ manual  ] first F1 to a shown manual: " << openMs << " ms\n";
    RecordProperty("manualOpenMs", static_cast<int>(openMs));

    ManualWindow* m = manual();
    ASSERT_NE(m, nullptr);
    EXPECT_FALSE(m->isModal());
    auto* contents = m->findChild<QTreeWidget*>("contents");
    ASSERT_NE(contents, nullptr);
    // One chapter per page the index lists, each with its sections beneath.
    EXPECT_GE(contents->topLevelItemCount(), 10);
    QTreeWidgetItem* parameters = nullptr;
    for (int i = 0; i < contents->topLevelItemCount(); ++i) {
        if (contents->topLevelItem(i)->data(0, Qt::UserRole).toString() == "parameters.html#parameters")
            parameters = contents->topLevelItem(i);
    }
    ASSERT_NE(parameters, nullptr);
    EXPECT_GE(parameters->childCount(), 8);

    // Every word must be in the section; case does not matter.
    EXPECT_TRUE(m->search("USERMOD dialout").contains("start.html#serial-access"));
    EXPECT_FALSE(m->search("usermod dialout").contains("scope.html#zoom"));
    EXPECT_TRUE(m->search("nosuchwordanywhere").isEmpty());
    EXPECT_TRUE(m->search("  ").isEmpty());

    // A link followed in the text lands on its section.
    auto* browser = m->findChild<QTextBrowser*>("manualText");
    ASSERT_NE(browser, nullptr);
    browser->setSource(QUrl(QStringLiteral("parameters.html#page-autosafe")));
    EXPECT_EQ(m->currentTopic(), "parameters.html#page-autosafe");
    ASSERT_NE(contents->currentItem(), nullptr);
    EXPECT_EQ(contents->currentItem()->data(0, Qt::UserRole).toString(), "parameters.html#page-autosafe");

    // F1 again reuses the one window.
    EXPECT_TRUE(frame->command(CmdHelp));
    EXPECT_EQ(manual(), m);
}

TEST_F(ManualWindowTest, AManualThatIsMissingIsReportedWithWhereItWasLookedFor)
{
    build();
    QTemporaryDir empty;
    frame->manualFolder = empty.path();
    ui.messages.clear();
    EXPECT_TRUE(frame->command(CmdHelp));
    ASSERT_EQ(ui.messages.shown.size(), 1u);
    EXPECT_EQ(ui.messages.shown[0].caption, "Pneumalink Help");
    EXPECT_EQ(ui.messages.shown[0].text, "The manual was not found. It is looked for in:\n" + empty.path());
    EXPECT_EQ(manual(), nullptr);
}

TEST(ManualLocation, TheProgramsFolderComesBeforeTheInstalledManual)
{
    QTemporaryDir root;
    const QString bin = root.filePath("usr/bin");
    const QString installed = root.filePath("usr/share/doc/pneumalink/manual");
    ASSERT_TRUE(QDir().mkpath(bin));
    ASSERT_TRUE(QDir().mkpath(installed));
    const QStringList candidates = ManualWindow::candidateFolders(bin);
    ASSERT_GE(candidates.size(), 2);
    EXPECT_EQ(candidates[0], bin + "/manual");
    EXPECT_EQ(candidates[1], installed);
    // A folder without the index is no manual.
    EXPECT_NE(ManualWindow::findFolder(bin), installed);
    QFile index(installed + "/index.html");
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write("<h1 id=\"top\">x</h1>");
    index.close();
    EXPECT_EQ(ManualWindow::findFolder(bin), installed);
}

}  // namespace
}  // namespace pl::ui
