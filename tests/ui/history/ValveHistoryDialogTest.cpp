/*
 * Checks the valve history dialog against a real SQLite history in a temporary folder. SetUp()
 * writes the events through the history store, and each test then opens the dialog on that file,
 * selects rows in its tables and calls the dialog's own actions. Comparing and restoring work on
 * the selected events, so the selection must be made before the call. Restoring writes into the
 * workspace, while the tests on unreadable histories and on passwords also look at the files left
 * on disk.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <fstream>

#include "UiTestContext.h"
#include "history/HistorySetting.h"
#include "history/HistoryStore.h"
#include "history/StepTrendPlot.h"
#include "history/ValveHistoryDialog.h"

namespace pl::ui {
namespace {

// Two valves: 4711 with a read, a backed-up write (gain 1.5 to 2.0), a write without a
// backup and three step recordings; 5000 with one read.
class ValveHistoryDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        location = folder.filePath(QStringLiteral("history.sqlite"));
        auto store = history::HistoryStore::open(location.toStdString());
        blocks::DeviceInfo valve{};
        valve.SerialNumber = 4711;
        valve.DeviceInfoValid = 1;
        held = blocks::builtInDefaults();
        held.PROPORTIONAL_GAIN = 1.5f;
        blocks::ParameterSet written = held;
        written.PROPORTIONAL_GAIN = 2.0f;
        // Captures valve by reference, so an event belongs to whichever serial number valve holds
        // at the time of the call. Changing the number further down is what starts the second
        // valve's history.
        const auto event = [&](history::EventKind kind, std::int64_t at) {
            history::HistoryEvent e;
            e.valveInfo = valve;
            e.summary.valve = history::ValveKey::of(valve);
            e.summary.timeMs = at;
            e.summary.kind = kind;
            e.summary.origin = {"anna", "station-7", "pneumalink", "1.01"};
            return e;
        };
        // The time is 2026-01-01 00:00:00 UTC in milliseconds. The write follows 60 000 ms later
        // and is therefore listed at 00:01:00.
        auto read = event(history::EventKind::ParametersRead, 1'767'225'600'000);
        read.parameters = held;
        store->add(read);
        auto write = event(history::EventKind::ParametersWrite, 1'767'225'660'000);
        write.summary.state = history::WriteState::Written;
        write.summary.backedUp = true;
        // The backup is the set held before the write and differs from the written set in the gain
        // alone, so a comparison of the two has exactly one row.
        write.heldParameters = held;
        write.parameters = written;
        store->add(write);
        // Neither backedUp nor any parameter set is filled in, which makes this the event that can
        // be neither compared nor restored.
        auto optedOut = event(history::EventKind::ParametersWrite, 1'767'225'720'000);
        optedOut.summary.state = history::WriteState::Partly;
        store->add(optedOut);
        for (int i = 0; i < 3; ++i) {
            // The recordings lie one day apart (86 400 000 ms), all after the writes, so they
            // follow them in the event list.
            auto step = event(history::EventKind::StepRecording, 1'767'225'800'000 + i * 86'400'000);
            analysis::StepFigures f;
            f.deadTime = 0.01 + 0.002 * i;
            // The middle recording gets no t63, as if the response had never reached that level.
            // The others have 0.10 and 0.12.
            if (i != 1) f.t63 = 0.1 + 0.01 * i;
            step.figures = f;
            store->add(step);
        }
        valve.SerialNumber = 5000;
        auto other = event(history::EventKind::ParametersRead, 1'767'225'900'000);
        other.parameters = held;
        store->add(other);
    }

    // Finds a widget by type and object name. A missing one is recorded as a failure, but null is
    // still returned, since a fatal assertion cannot be used in a function that returns a value.
    template <class T>
    T* child(QWidget& d, const char* name)
    {
        T* w = d.findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    QTemporaryDir folder;
    QString location;
    blocks::ParameterSet held;
    test::UiTestContext ctx;
};

TEST_F(ValveHistoryDialogTest, ShowsTheValvesAndTheEventsOfTheOneChosen)
{
    ValveHistoryDialog dialog(ctx.context, nullptr, location);
    auto* valves = child<QTableWidget>(dialog, "historyValves");
    auto* events = child<QTableWidget>(dialog, "historyEvents");
    ASSERT_EQ(valves->rowCount(), 2);
    EXPECT_EQ(valves->item(0, 0)->text(), "4711");
    // One read, two writes and three step recordings make 6 events.
    EXPECT_EQ(valves->item(0, 2)->text(), "6");
    // The first valve is chosen at once.
    ASSERT_EQ(events->rowCount(), 6);
    // Rows run from the oldest event to the newest, so row 1 is the write with a backup and row 2
    // the one without.
    EXPECT_EQ(events->item(1, 1)->text(), "2026-01-01 00:01:00");
    EXPECT_EQ(events->item(1, 2)->text(), "parameters written");
    EXPECT_EQ(events->item(1, 3)->text(), "written, backed up");
    EXPECT_EQ(events->item(2, 3)->text(), "partly written, no backup (opted out)");
    EXPECT_EQ(events->item(1, 4)->text(), "anna@station-7");

    valves->selectRow(1);
    ASSERT_EQ(events->rowCount(), 1);
    EXPECT_EQ(events->item(0, 2)->text(), "parameters read");
}

TEST_F(ValveHistoryDialogTest, ComparesAWriteWithItsBackupOrTwoEvents)
{
    ValveHistoryDialog dialog(ctx.context, nullptr, location);
    auto* events = child<QTableWidget>(dialog, "historyEvents");
    auto* diff = child<QTableWidget>(dialog, "historyDiff");
    auto* caption = child<QLabel>(dialog, "diffCaption");

    events->selectRow(1);
    dialog.compareSelected();
    ASSERT_EQ(diff->rowCount(), 1);
    EXPECT_EQ(diff->item(0, 1)->text(), "PROPORTIONAL_GAIN");
    EXPECT_NE(diff->item(0, 2)->text(), diff->item(0, 3)->text());
    // Events are numbered from 1 in the header, so row 1 appears as 2.
    EXPECT_EQ(diff->horizontalHeaderItem(2)->text(), "held before 2");

    // The read and the write's backup hold the same set.
    events->clearSelection();
    // The Select flag adds to the selection without clearing it, so both rows are selected when
    // the comparison runs.
    events->selectionModel()->select(events->model()->index(0, 0),
                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
    events->selectionModel()->select(events->model()->index(1, 0),
                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
    dialog.compareSelected();
    // The gains of the read and of the backup are both 1.5. Had the written set with 2.0 been
    // used, there would be one row.
    EXPECT_EQ(diff->rowCount(), 0);
    EXPECT_EQ(caption->text(), "The two sets hold every parameter alike.");

    // A write without a backup has nothing to compare.
    events->selectRow(2);
    dialog.compareSelected();
    EXPECT_EQ(diff->rowCount(), 0);
    EXPECT_TRUE(caption->text().startsWith("Select a parameter write")) << caption->text().toStdString();
}

TEST_F(ValveHistoryDialogTest, RestoreCopiesTheBackupIntoTheProjectAndMarksItModified)
{
    ValveHistoryDialog dialog(ctx.context, nullptr, location);
    auto* events = child<QTableWidget>(dialog, "historyEvents");
    Workspace& ws = *ctx.workspace;
    // Differs from both 1.5 and 2.0, so the value found later tells whether the project was left
    // alone, restored from the backup or given the written set.
    ws.parameterSet.PROPORTIONAL_GAIN = 9.0f;

    // Without a backup there is nothing to restore: said, and the project stays.
    events->selectRow(2);
    dialog.restoreSelected();
    EXPECT_EQ(ws.parameterSet.PROPORTIONAL_GAIN, 9.0f);
    EXPECT_FALSE(dialog.modified());
    ASSERT_EQ(ctx.messages.shown.size(), 1u);

    events->selectRow(1);
    dialog.restoreSelected();
    EXPECT_EQ(ws.parameterSet.PROPORTIONAL_GAIN, 1.5f);
    // A second parameter shows that the set is restored as a whole, not just the value that the
    // write had changed.
    EXPECT_EQ(ws.parameterSet.PWM_FREQUENCY, held.PWM_FREQUENCY);
    EXPECT_TRUE(dialog.modified());
}

TEST_F(ValveHistoryDialogTest, TrendDrawsEachRecordingAgainstTheFirst)
{
    ValveHistoryDialog dialog(ctx.context, nullptr, location);
    auto* plot = child<StepTrendPlot>(dialog, "stepTrendPlot");
    auto* figure = child<QComboBox>(dialog, "trendFigure");
    figure->setCurrentIndex(2);  // t63
    ASSERT_EQ(plot->points().size(), 3u);
    // Each change is the difference from the first recording, which is therefore 0 itself. For t63
    // the third gives 0.12 - 0.10 = 0.02; for the dead time the second gives 0.012 - 0.010 =
    // 0.002.
    EXPECT_EQ(plot->points()[0].change, 0.0);
    EXPECT_FALSE(plot->points()[1].change);  // not reached: a gap, not a made-up value
    EXPECT_NEAR(*plot->points()[2].change, 0.02, 1e-9);
    figure->setCurrentIndex(0);  // dead time
    ASSERT_EQ(plot->points().size(), 3u);
    EXPECT_NEAR(*plot->points()[1].change, 0.002, 1e-9);
    dialog.findChild<QTabWidget*>("historyTabs")->setCurrentIndex(1);
    dialog.show();
}

TEST_F(ValveHistoryDialogTest, HistoryThatCannotBeReadIsNamedWithItsReasonAndLeftAlone)
{
    const QString junk = folder.filePath(QStringLiteral("junk.sqlite"));
    {
        std::ofstream out(junk.toStdString(), std::ios::binary);
        // An SQLite file starts with a fixed header text, so 4096 times the same letter cannot be
        // taken for a database.
        out << std::string(4096, 'x');
    }
    ValveHistoryDialog dialog(ctx.context, nullptr, junk);
    auto* status = child<QLabel>(dialog, "historyStatus");
    EXPECT_TRUE(status->text().startsWith("The valve history cannot be read: " + junk))
        << status->text().toStdString();
    EXPECT_EQ(child<QTableWidget>(dialog, "historyValves")->rowCount(), 0);
    std::ifstream in(junk.toStdString(), std::ios::binary);
    // Comparing the whole content shows that the failed opening neither replaced nor extended the
    // file.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), std::string(4096, 'x'));

    // The location field opens another history.
    child<QLineEdit>(dialog, "historyLocation")->setText(location);
    EXPECT_TRUE(dialog.openHistory());
    EXPECT_EQ(child<QTableWidget>(dialog, "historyValves")->rowCount(), 2);
}

TEST_F(ValveHistoryDialogTest, UseForRecordingKeepsTheLocationButNeverAPassword)
{
    const QString settings = folder.filePath(QStringLiteral("settings"));
    // The settings get a folder of their own, which has to exist before the dialog is asked to
    // store into it.
    ASSERT_TRUE(QDir().mkpath(settings));
    ValveHistoryDialog dialog(ctx.context, nullptr, location, settings);
    EXPECT_TRUE(dialog.useForRecording());
    EXPECT_EQ(history::history_setting::location(settings.toStdString()), location.toStdString());

    // A URL with a password is refused before anything is stored (no server is needed for
    // that: the history is opened first, and this one cannot be).
    child<QLineEdit>(dialog, "historyLocation")
        ->setText(QStringLiteral("postgresql://anna:s3cret@/plant?host=") + folder.path());
    EXPECT_FALSE(dialog.useForRecording());
    // The refused URL must not displace the location stored by the first call.
    EXPECT_EQ(history::history_setting::location(settings.toStdString()), location.toStdString());
    // Calls the store function directly, since the dialog's refusal above came from opening the
    // history. Storing has its own check and answers with the reason as text.
    EXPECT_EQ(
        history::history_setting::store(settings.toStdString(), "postgresql://anna:s3cret@/plant"),
        std::optional<std::string>(
            "a password is not kept in the settings: leave it out of the URL and give it in the server's "
            "password file (~/.pgpass) or PGPASSWORD"));
    // Searches the raw text of the settings file, so the password would be found under whatever
    // key it had been written.
    std::ifstream ini(QDir(settings).filePath(QStringLiteral("RGL_com.ini")).toStdString());
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(ini), {}).find("s3cret"), std::string::npos);
}

}  // namespace
}  // namespace pl::ui
