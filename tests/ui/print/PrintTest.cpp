/*
 * Drives the print and export commands against a test workspace and judges them by the PDF they
 * leave on disk. Scripted prompts take the place of the dialogs: a test sets their answers, runs a
 * command, then checks what the prompts recorded, which messages were shown and what poppler's
 * command line tools read back from the file. The page tests go through the fixture's print
 * helper, which joins these steps. The last two tests open the real dialogs instead, since the
 * scripted prompts bypass them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPrinter>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "UiTestContext.h"
#include "Workspace.h"
#include "files/ProjectFile.h"
#include "frame/DialogHost.h"
#include "frame/NotificationRouter.h"
#include "print/PrintCommands.h"
#include "print/PrintPrompts.h"
#include "print/SelectPrintDialog.h"
#include "session/ProjectWorkspace.h"

namespace pl::ui::test {
namespace {

namespace fs = std::filesystem;

// Returns what the command wrote to standard output. The exit status is dropped, so a pipe that
// cannot be opened and a command that prints nothing both give an empty string.
std::string run(const std::string& command)
{
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

// What poppler reads from a PDF: the text of each page and whether it is landscape.
struct PdfPages {
    std::vector<QString> text;
    std::vector<bool> landscape;

    explicit PdfPages(const QString& path)
    {
        // The quotes make the shell take a path with spaces as one argument.
        const std::string file = "'" + path.toStdString() + "'";
        // The page range makes pdfinfo print one numbered size line per page, which the pattern
        // below needs; without it there is a single line with no page number. For a file that does
        // not exist the output is empty, so the object ends up with no pages and the tests' page
        // counts fail.
        const QString info = QString::fromStdString(run("pdfinfo -f 1 -l 99 " + file + " 2>/dev/null"));
        static const QRegularExpression size(QStringLiteral("Page +\\d+ size: +([\\d.]+) x ([\\d.]+)"));
        for (auto it = size.globalMatch(info); it.hasNext();) {
            const auto m = it.next();
            // Width against height: 842 x 595 is landscape, 595 x 842 is not, and a square page
            // counts as not landscape.
            landscape.push_back(m.captured(1).toDouble() > m.captured(2).toDouble());
        }
        // One call per page keeps text and landscape at the same index. pdftotext counts pages
        // from 1, so page 1 lands in text[0]. The layout option keeps the columns of a table row
        // on one line, which row() relies on.
        for (std::size_t page = 1; page <= landscape.size(); ++page) {
            const std::string p = std::to_string(page);
            text.push_back(
                QString::fromStdString(run("pdftotext -layout -f " + p + " -l " + p + " " + file + " -")));
        }
    }

    // The words of a page in reading order-independent form, the print date left out: the
    // same report drawn at another resolution may place a word a column further.
    std::vector<std::string> words(std::size_t page) const
    {
        static const QRegularExpression date(QStringLiteral("Print-Date: [^\\n]*"));
        std::vector<std::string> out;
        // Works on a copy because remove() edits the string in place, and the stored page must
        // stay whole for later calls.
        for (const QString& w : QString(text.at(page))
                                    .remove(date)
                                    .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
            out.push_back(w.toStdString());
        }
        // Sorting discards the position of a word but keeps duplicates, so a word printed twice in
        // one report and once in the other still makes the lists differ.
        std::sort(out.begin(), out.end());
        return out;
    }

    // The line of `page` (0-based) that starts with a label, with its runs of spaces made one.
    QString row(std::size_t page, const QString& label) const
    {
        for (QString line : text.at(page).split('\n')) {
            // An empty column vanishes here: a row with a blank write value and 2.50 read back
            // becomes "Forward Gain 2.50", while a row with both values keeps two.
            line = line.simplified();
            // The first line that begins with the label wins, so a label must not also be the
            // beginning of an earlier line on the page.
            if (line.startsWith(label)) return line;
        }
        // An absent row gives a null string, which makes the caller's comparison fail and not the
        // lookup.
        return {};
    }
};

// Answers each prompt from fields the test sets beforehand and records the arguments before
// answering, so a suggestion can be checked even when the prompt is then cancelled.
class ScriptedPrompts : public PrintPrompts {
public:
    bool selectAnswer = true;
    // 1 is all pages, 2 the parameters, 3 the scope view, as in the dialog test at the end; 0
    // stands for nothing checked.
    int selection = 1;
    int offered = -1;  // the selection the dialog opened with
    bool printerAnswer = true;
    QString printerFile;  // the print dialog's "print to file" choice
    bool portraitDefault = true;
    QString pdfPath;
    int printerAsked = 0;

    bool selectPages(UiContext&, QWidget*, int& s) override
    {
        offered = s;
        // On a cancel the caller's selection is left as it came in.
        if (selectAnswer) s = selection;
        return selectAnswer;
    }
    bool choosePrinter(QWidget*, QPrinter& printer, const QString& suggestedFile) override
    {
        ++printerAsked;
        printerSuggested = suggestedFile;
        // Writing to a PDF file keeps the tests independent of an installed printer.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printerFile);
        // Portrait is forced here so that landscape pages in the result must come from code that
        // runs after this prompt.
        if (portraitDefault) printer.setPageOrientation(QPageLayout::Portrait);
        // The printer is fully set up even when the answer is no, so a cancelled job has a valid
        // file name it must leave unused.
        return printerAnswer;
    }
    QString choosePdfFile(QWidget*, const QString&, const QString&, const QString& suggested) override
    {
        lastSuggested = suggested;
        return pdfPath;
    }
    QString lastSuggested;
    QString printerSuggested;
};

class PrintTest : public ::testing::Test {
protected:
    // The members below depend on this order: ws refers into ui, and host is built from
    // ui.context, owner and router. C++ constructs them as declared and destroys them in reverse.
    UiTestContext ui;
    Workspace& ws = *ui.workspace;
    NotificationRouter router{ui.context, nullptr};
    QWidget owner;
    DialogHost host{ui.context, &owner, router, nullptr};
    ScriptedPrompts prompts;
    // Removes itself with the fixture, so files do not carry over from one test to the next.
    QTemporaryDir dir;

    QString path(const QString& name) const { return dir.filePath(name); }

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ws.projectInfo.setText(blocks::ProjectInfo::Text::ProjectName, "Bench");
        blocks::resetToDefaults(ws.scopeSetup);
    }

    // Each call prints to the same file name. The result stays valid after a further call because
    // PdfPages reads everything in its constructor. The check is an EXPECT because gtest's ASSERT
    // macros cannot be used in a function that returns a value.
    PdfPages print(int selection)
    {
        prompts.selection = selection;
        prompts.printerFile = path(QStringLiteral("printed.pdf"));
        EXPECT_TRUE(print_commands::printProject(host, prompts));
        return PdfPages(prompts.printerFile);
    }
};

TEST_F(PrintTest, SelectionDecidesThePagesEachLandscapeAndNumberedPerSection)
{
    struct Case {
        int selection;
        std::vector<const char*> numbers;
    };
    // The project page comes first in each choice, then the sections, each counted from 1 again:
    // all is 1 + 3 + 2 = 6 pages, parameters 1 + 3 = 4, scope view 1 + 2 = 3.
    const Case cases[] = {
        {1, {"1 / 1", "1 / 3", "2 / 3", "3 / 3", "1 / 2", "2 / 2"}},
        {2, {"1 / 1", "1 / 3", "2 / 3", "3 / 3"}},
        {3, {"1 / 1", "1 / 2", "2 / 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selection);
        // The printer's default is portrait; the report is still landscape.
        const PdfPages pages = print(c.selection);
        // Must stop the test on a mismatch, since the loop below indexes the pages by the expected
        // count.
        ASSERT_EQ(pages.text.size(), c.numbers.size());
        for (std::size_t i = 0; i < c.numbers.size(); ++i) {
            EXPECT_TRUE(pages.landscape[i]) << "page " << i + 1;
            EXPECT_TRUE(pages.text[i].contains(QStringLiteral("Page %1").arg(c.numbers[i])))
                << pages.text[i].toStdString();
        }
        EXPECT_TRUE(pages.text[0].contains(QStringLiteral("RGL Edit Version 0.00 Project Info [Bench, ]")));
        EXPECT_EQ(print_commands::lastSelection(host), c.selection);
    }
}

TEST_F(PrintTest, BeforeAnyReadEveryReadColumnShowsThePlaceholder)
{
    ws.parameterSet = blocks::builtInDefaults();
    const PdfPages pages = print(2);
    ASSERT_EQ(pages.text.size(), 4u);
    EXPECT_EQ(pages.row(1, QStringLiteral("Parameter Setting")),
              QStringLiteral("Parameter Setting Custom --"));
    EXPECT_EQ(pages.row(1, QStringLiteral("Forward Gain")), QStringLiteral("Forward Gain 1.00 --"));
    // This row has a single placeholder and no write value, unlike Forward Gain above.
    EXPECT_EQ(pages.row(2, QStringLiteral("Auto Zero Value")), QStringLiteral("Auto Zero Value --"));
    EXPECT_EQ(pages.row(3, QStringLiteral("Setpoint Range Detection")),
              QStringLiteral("Setpoint Range Detection Off --"));
    // Page 0 is the project page, so the column headings are checked from page 1 on.
    for (std::size_t page = 1; page < 4; ++page) {
        EXPECT_EQ(pages.row(page, QStringLiteral("Write")), QStringLiteral("Write Read"));
    }
}

TEST_F(PrintTest, FactorySetOnTheValveLeavesTheWriteColumnEmptyAndSpecialRowsReadBack)
{
    ws.parameterSet = blocks::builtInDefaults();
    ws.deviceParameterSet = blocks::builtInDefaults();
    // The flag that makes the read values count; the previous test leaves it alone and gets
    // placeholders.
    ws.deviceParameterSet.READ_VALID = 1;
    // Printed as "Factory". With it the write column goes blank: the 1.00 that Forward Gain showed
    // in the previous test is gone and just the 2.50 read back remains.
    ws.deviceParameterSet.PARAMETER_SETTING = 1;
    ws.deviceParameterSet.FORWARD_GAIN = 2.5f;
    ws.deviceParameterSet.AUTOSAFE_SOURCE = 1;
    ws.deviceParameterSet.SETPOINT_RANGE_DETECTION = 0;
    // This and the coil time are stored as codes, not seconds: 2 prints as 15 and 3 as 4.0,
    // whereas the gain and the auto zero value print as stored.
    ws.deviceParameterSet.DELAY_TIME = 2;
    ws.deviceParameterSet.COIL_ON_TIME = 3;
    ws.deviceParameterSet.AUTO_ZERO_VALUE = 17;
    const PdfPages pages = print(2);
    ASSERT_EQ(pages.text.size(), 4u);
    EXPECT_EQ(pages.row(1, QStringLiteral("Parameter Setting")),
              QStringLiteral("Parameter Setting Custom Factory"));
    EXPECT_EQ(pages.row(1, QStringLiteral("Forward Gain")), QStringLiteral("Forward Gain 2.50"));
    EXPECT_EQ(pages.row(2, QStringLiteral("Autosafe Source")), QStringLiteral("Autosafe Source >I"));
    EXPECT_EQ(pages.row(2, QStringLiteral("Delay Time")), QStringLiteral("Delay Time / sec 15"));
    EXPECT_EQ(pages.row(2, QStringLiteral("Coil ON Time")), QStringLiteral("Coil ON Time / sec 4.0"));
    EXPECT_EQ(pages.row(2, QStringLiteral("Auto Zero Value")), QStringLiteral("Auto Zero Value 17"));
    EXPECT_EQ(pages.row(3, QStringLiteral("Setpoint Range Detection")),
              QStringLiteral("Setpoint Range Detection Disabled"));
}

TEST_F(PrintTest, ScopeSetupPageShowsTheSetupAndItsEchoes)
{
    ws.scopeSetup.SampleRateIndex = 5;
    ws.scopeSetup.BinaryChannel4Signal = 1;
    ws.scopeSetup.AcquisitionTimeEcho = 12;
    // Acquisition Time shows its echo 12 beside the set value 8, while Setpoint Begin, whose echo
    // this test does not set, shows the placeholder.
    ws.scopeSetup.AcquisitionTimeEchoValid = 1;
    const PdfPages pages = print(3);
    ASSERT_EQ(pages.text.size(), 3u);
    EXPECT_EQ(pages.row(1, QStringLiteral("Sample Rate")), QStringLiteral("Sample Rate / msec 200"));
    EXPECT_EQ(pages.row(1, QStringLiteral("Acquisition Time")),
              QStringLiteral("Acquisition Time / sec 8 12"));
    EXPECT_EQ(pages.row(1, QStringLiteral("Setpoint Begin")), QStringLiteral("Setpoint Begin / % 10.0 --"));
    EXPECT_EQ(pages.row(1, QStringLiteral("Binary Channel 4")),
              QStringLiteral("Binary Channel 4 Digital Input --"));
    // Printing changes the workspace here: the 1 set above has become 4 by the time the job is
    // done.
    EXPECT_EQ(ws.scopeSetup.BinaryChannel4Signal, 4);
    EXPECT_TRUE(pages.text[2].contains(QStringLiteral("Readout Time")));
}

TEST_F(PrintTest, RefusedPrinterOrCancelPrintsNothing)
{
    // The folder does not exist, so the output file cannot be opened.
    prompts.printerFile = path(QStringLiteral("missing/printed.pdf"));
    // The command returns true although nothing was printed; the failure shows up as the message
    // checked below.
    EXPECT_TRUE(print_commands::printProject(host, prompts));
    ASSERT_EQ(ui.messages.shown.size(), 1u);
    EXPECT_EQ(ui.messages.shown[0].text, QStringLiteral("Cannot start print job !"));
    EXPECT_EQ(ui.messages.shown[0].caption, QStringLiteral("Pneumalink Software"));
    EXPECT_EQ(ui.messages.shown[0].icon, MessageIcon::Warning);

    ui.messages.clear();
    prompts.printerFile = path(QStringLiteral("cancelled.pdf"));
    prompts.printerAnswer = false;
    print_commands::printProject(host, prompts);
    prompts.selectAnswer = false;
    prompts.printerAnswer = true;
    print_commands::printProject(host, prompts);
    // The refused job and the cancelled printer choice make two; the third call ends at the page
    // choice.
    EXPECT_EQ(prompts.printerAsked, 2);  // not asked once the page choice was cancelled
    EXPECT_FALSE(QFile::exists(prompts.printerFile));
    EXPECT_TRUE(ui.messages.shown.empty());
}

TEST_F(PrintTest, NoPageCheckedIsReportedAndPrintsNothing)
{
    prompts.selection = 0;
    prompts.printerFile = path(QStringLiteral("none.pdf"));
    print_commands::printProject(host, prompts);
    ASSERT_EQ(ui.messages.shown.size(), 1u);
    EXPECT_EQ(ui.messages.shown[0].text, QStringLiteral(" Project, Project Print UNKNOWN"));
    EXPECT_FALSE(QFile::exists(prompts.printerFile));
    // The next print offers "All" again.
    print_commands::printProject(host, prompts);
    // The 0 is remembered as the last selection, and SelectPrintDialog shows 0 as "All".
    EXPECT_EQ(prompts.offered, 0);
}

TEST_F(PrintTest, ExportWritesTheSameReportAndAFailureLeavesNothing)
{
    ws.parameterSet = blocks::builtInDefaults();
    prompts.selection = 1;
    prompts.pdfPath = path(QStringLiteral("report.pdf"));
    print_commands::exportReportPdf(host, prompts);
    const PdfPages exported(prompts.pdfPath);
    const PdfPages printed = print(1);
    ASSERT_EQ(exported.text.size(), 6u);
    ASSERT_EQ(printed.text.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(exported.words(i), printed.words(i)) << "page " << i + 1;
    }

    // An existing file stays whole when the new report cannot be written.
    prompts.pdfPath = path(QStringLiteral("missing/report.pdf"));
    print_commands::exportReportPdf(host, prompts);
    // Messages collect from the start of the test, so a count of one also shows that the
    // successful export and print raised none.
    ASSERT_EQ(ui.messages.shown.size(), 1u);
    EXPECT_TRUE(ui.messages.shown[0].text.startsWith(QStringLiteral("Cannot write the report ")));
    // Hidden files are counted too, so a leftover temporary file would raise the number.
    EXPECT_EQ(QDir(path(QString())).entryList(QDir::Files | QDir::Hidden).size(),
              2);  // report.pdf, printed.pdf
}

TEST_F(PrintTest, ExportAndPrintToFileSuggestTheProjectsFolderOrElseTheWorkingFolder)
{
    struct Case {
        const char* project;
        QString suggested;
    };
    const Case cases[] = {
        {"/data/valves/v7.RGL", QStringLiteral("/data/valves/v7.pdf")},
        {"", QDir::current().filePath(QStringLiteral("KEM-Print.pdf"))},
    };
    prompts.selection = 1;
    for (const Case& c : cases) {
        // Clears the whole field first, so no tail of the longer path from the previous case can
        // remain.
        std::fill(std::begin(ws.projectInfo.FilePath), std::end(ws.projectInfo.FilePath), 0);
        ASSERT_TRUE(ws.projectInfo.setText(blocks::ProjectInfo::Text::FilePath, c.project));
        prompts.pdfPath.clear();  // cancelled: nothing is written
        print_commands::exportReportPdf(host, prompts);
        EXPECT_EQ(prompts.lastSuggested, c.suggested) << c.project;
        prompts.printerAnswer = false;
        print_commands::printProject(host, prompts);
        EXPECT_EQ(prompts.printerSuggested, c.suggested) << c.project;
    }
}

// The print dialog itself shows the suggestion as its output file, also when the working
// folder lies outside the home folder (where the dialog's own default is the home folder).
TEST_F(PrintTest, PrintDialogOffersTheSuggestedFile)
{
    const QString suggested = path(QStringLiteral("bench.pdf"));
    // Stays in place if the dialog or its box is not found, so the failed comparison tells that
    // apart from a wrong file name.
    QString offered = QStringLiteral("(no output file box)");
    // Answered once the modal dialog is up, whenever that is.
    QTimer answer;
    // choosePrinter blocks in the dialog's own event loop, so the answer has to come from a timer
    // that fires inside it. Ticks before the dialog is up simply return.
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&offered, &answer] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        answer.stop();
        if (auto* box = dialog->findChild<QLineEdit*>(QLatin1String(QtPrintPrompts::kPrintFileBox)))
            offered = box->text();
        // Closes the dialog only after its text has been read, and makes choosePrinter return
        // false.
        dialog->reject();
    });
    answer.start();
    QPrinter printer(QPrinter::HighResolution);
    QtPrintPrompts real;
    EXPECT_FALSE(real.choosePrinter(nullptr, printer, suggested));
    EXPECT_EQ(offered, suggested);
}

TEST_F(PrintTest, SelectPrintDialogOpensWithTheLastChoiceAndMapsOk)
{
    struct Case {
        int initial;
        const char* checked;
    };
    const Case cases[] = {{0, "printAll"}, {1, "printAll"}, {2, "printParameters"}, {3, "printScopeView"}};
    for (const Case& c : cases) {
        SelectPrintDialog dialog(ui.context, c.initial, nullptr);
        auto* radio = dialog.findChild<QRadioButton*>(c.checked);
        ASSERT_NE(radio, nullptr);
        EXPECT_TRUE(radio->isChecked()) << c.initial;
    }
    const std::pair<const char*, int> answers[] = {
        {"printAll", 1}, {"printParameters", 2}, {"printScopeView", 3}};
    for (const auto& [name, selection] : answers) {
        SelectPrintDialog dialog(ui.context, 1, nullptr);
        dialog.findChild<QRadioButton*>(name)->setChecked(true);
        // Called directly on a dialog that was never shown, so no event loop is needed.
        dialog.accept();
        EXPECT_EQ(dialog.selection(), selection) << name;
    }
}

}  // namespace
}  // namespace pl::ui::test
