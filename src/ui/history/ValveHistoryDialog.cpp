/*
 * Shows a history store: its valves on the left, the chosen valve's events and step trend on the
 * right. openHistory fills valveList_, selecting a row there makes selectValve load eventList_ and
 * steps_, and the compare, restore and trend functions work from those. Table rows match the
 * indexes of these lists, so the tables must keep the order in which they were filled. Store
 * errors arrive as exceptions and end in the status line. Restoring changes only the workspace's
 * parameter set; nothing is sent to the valve here.
 */
#include "history/ValveHistoryDialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "Workspace.h"
#include "history/HistoryError.h"
#include "history/HistoryRecorder.h"
#include "history/HistorySetting.h"
#include "history/HistoryStore.h"
#include "history/StepTrend.h"
#include "history/StepTrendPlot.h"
#include "session/ValveSession.h"
#include "shell/MessageService.h"
#include "text/TextIds.h"
#include "values/ParameterDiff.h"

namespace pl::ui {

namespace {

QTableWidget* historyTable(QWidget* parent, const char* name, const QStringList& headers)
{
    auto* t = new QTableWidget(0, static_cast<int>(headers.size()), parent);
    t->setObjectName(name);
    t->setHorizontalHeaderLabels(headers);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->verticalHeader()->hide();
    t->horizontalHeader()->setStretchLastSection(true);
    t->setWordWrap(false);
    return t;
}

// The row must already exist, so callers set the row count first. The table takes ownership of the
// new items and deletes those they replace.
void historyRow(QTableWidget* t, int row, const QStringList& cells)
{
    for (int c = 0; c < cells.size(); ++c) t->setItem(row, c, new QTableWidgetItem(cells[c]));
}

QString historyTime(std::int64_t ms)
{
    return QString::fromStdString(history::timeText(ms));
}

// A set an event stands for: the set read, or of a write the set the valve held before it.
std::optional<blocks::ParameterSet> historyStoredSet(const history::HistoryEvent& e)
{
    if (e.summary.kind == history::EventKind::ParametersWrite) return e.heldParameters;
    return e.parameters;
}

}  // namespace

// Builds all widgets first and reads the store last. An empty settings directory means there is
// nowhere to keep a recording location, so the button for it is left out.
ValveHistoryDialog::ValveHistoryDialog(UiContext& ui, QWidget* parent, const QString& location,
                                       const QString& settings)
    : DialogBase(kResourceId, ui, parent), settings_(settings)
{
    setObjectName("valveHistoryDialog");
    translateTitle(text::id::HistoryTitle);

    location_ = new QLineEdit(location, this);
    location_->setObjectName("historyLocation");
    auto* open = new QPushButton(text(text::id::HistoryOpen), this);
    open->setObjectName("openHistory");
    connect(open, &QPushButton::clicked, this, [this] { openHistory(); });
    connect(location_, &QLineEdit::returnPressed, this, [this] { openHistory(); });
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(text(text::id::HistoryFile), this));
    top->addWidget(location_, 1);
    top->addWidget(open);
    if (!settings_.isEmpty()) {
        auto* use = new QPushButton(text(text::id::HistoryUseForRecording), this);
        use->setObjectName("useForRecording");
        connect(use, &QPushButton::clicked, this, [this] { useForRecording(); });
        top->addWidget(use);
    }

    valves_ = historyTable(this, "historyValves",
                           {text(text::id::HistorySerial), text(text::id::HistoryType),
                            text(text::id::HistoryEvents), text(text::id::HistoryLastEvent)});
    // One valve at a time, because the event list and the trend belong to a single serial number.
    // The events table allows several rows, since a comparison can take two.
    valves_->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(valves_, &QTableWidget::itemSelectionChanged, this, [this] {
        const auto rows = valves_->selectionModel()->selectedRows();
        // The signal also comes when a selection is cleared; the lists then stay as they are.
        if (!rows.isEmpty()) selectValve(rows.first().row());
    });
    auto* valveBox = new QWidget(this);
    auto* valveLayout = new QVBoxLayout(valveBox);
    valveLayout->setContentsMargins(0, 0, 0, 0);
    valveLayout->addWidget(new QLabel(text(text::id::HistoryValves), this));
    valveLayout->addWidget(valves_);

    events_ = historyTable(this, "historyEvents",
                           {QStringLiteral("#"), text(text::id::HistoryTime), text(text::id::HistoryEvent),
                            text(text::id::HistoryWrite), text(text::id::HistoryWho)});
    events_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    compare_ = new QPushButton(text(text::id::HistoryCompare), this);
    compare_->setObjectName("compareEvents");
    connect(compare_, &QPushButton::clicked, this, &ValveHistoryDialog::compareSelected);
    restore_ = new QPushButton(text(text::id::HistoryRestore), this);
    restore_->setObjectName("restoreIntoProject");
    connect(restore_, &QPushButton::clicked, this, &ValveHistoryDialog::restoreSelected);
    // This label serves both as the hint on what to select and as the result line of a comparison.
    diffCaption_ = new QLabel(text(text::id::HistorySelectToCompare), this);
    diffCaption_->setObjectName("diffCaption");
    diffCaption_->setWordWrap(true);
    // The last two headings stay empty until compareSelected names the two sets it shows.
    diff_ =
        historyTable(this, "historyDiff",
                     {text(text::id::HistoryPage), text(text::id::HistoryParameter), QString(), QString()});
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(compare_);
    buttons->addWidget(restore_);
    buttons->addStretch(1);
    auto* eventsPage = new QWidget(this);
    auto* eventsLayout = new QVBoxLayout(eventsPage);
    eventsLayout->addWidget(events_, 3);
    eventsLayout->addLayout(buttons);
    eventsLayout->addWidget(diffCaption_);
    eventsLayout->addWidget(diff_, 2);

    figure_ = new QComboBox(this);
    figure_->setObjectName("trendFigure");
    // Items are added in the order of figureTable, because showTrend uses the combo box index
    // directly as the index of the figure. Menu marks and colons are removed, as the texts also
    // serve as labels elsewhere.
    for (const analysis::FigureInfo& info : analysis::figureTable()) {
        figure_->addItem(text(info.text).remove(QLatin1Char('&')).remove(QLatin1Char(':')).trimmed());
    }
    // Connected only after the items are in: adding the first one changes the current index and
    // would call showTrend before plot_ has been created.
    connect(figure_, &QComboBox::currentIndexChanged, this, [this] { showTrend(); });
    plot_ = new StepTrendPlot(this);
    auto* trendPage = new QWidget(this);
    auto* trendLayout = new QVBoxLayout(trendPage);
    auto* figureRow = new QHBoxLayout;
    figureRow->addWidget(new QLabel(text(text::id::HistoryFigure), this));
    figureRow->addWidget(figure_);
    figureRow->addStretch(1);
    trendLayout->addLayout(figureRow);
    trendLayout->addWidget(plot_, 1);

    auto* tabs = new QTabWidget(this);
    tabs->setObjectName("historyTabs");
    tabs->addTab(eventsPage, text(text::id::HistoryEvents));
    tabs->addTab(trendPage, text(text::id::HistoryStepTrend));

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(valveBox);
    split->addWidget(tabs);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 5);
    split->setSizes({430, 670});

    status_ = new QLabel(this);
    status_->setObjectName("historyStatus");
    status_->setWordWrap(true);
    auto* close = new QPushButton(text(text::id::HistoryClose), this);
    close->setObjectName("close");
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(status_, 1);
    bottom->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(split, 1);
    layout->addLayout(bottom);
    resize(1100, 640);

    // Must come last, since it writes to the tables, the plot and the status line created above.
    openHistory();
}

ValveHistoryDialog::~ValveHistoryDialog() = default;

// The message stays in the status line until another status text replaces it, so reading problems
// do not stop the user with a message box.
void ValveHistoryDialog::showProblem(const QString& what)
{
    status_->setText(text(text::id::HistoryCannotRead).replace(QStringLiteral("%1"), what));
}

// Reopens from the location typed in the field and returns whether the store and its valve list
// could be read. It is also used by useForRecording as the test of a new location.
bool ValveHistoryDialog::openHistory()
{
    // Everything from the previous store goes first, so a failure leaves an empty dialog and not
    // old data under a new location. With store_ empty, selectValve also returns at once if
    // removing the rows raises a selection signal.
    store_.reset();
    valveList_.clear();
    eventList_.clear();
    steps_.clear();
    valves_->setRowCount(0);
    events_->setRowCount(0);
    diff_->setRowCount(0);
    try {
        history::HistoryStore::Options reading;
        // The dialog only looks at a history, so the store is opened with create off.
        reading.create = false;
        store_ = history::HistoryStore::open(location_->text().toStdString(), reading);
        valveList_ = store_->valves();
    } catch (const std::exception& e) {
        // The valve list may have failed after the store was opened. Dropping the store keeps the
        // rule that a set store_ means its valve list has been read.
        store_.reset();
        showProblem(QString::fromStdString(e.what()));
        // The steps are empty by now, so this removes the previous valve's trend from the plot.
        showTrend();
        return false;
    }
    valves_->setRowCount(static_cast<int>(valveList_.size()));
    for (std::size_t i = 0; i < valveList_.size(); ++i) {
        const history::ValveSummary& v = valveList_[i];
        historyRow(valves_, static_cast<int>(i),
                   {QString::number(v.valve.serial), QString::fromStdString(v.valve.type),
                    QString::number(v.events), historyTime(v.lastMs)});
    }
    valves_->resizeColumnsToContents();
    // Written before the first valve is selected, so that a problem reported by selectValve is not
    // overwritten.
    status_->setText(
        text(text::id::HistoryOpened).replace(QStringLiteral("%1"), QString::fromStdString(store_->name())));
    if (!valveList_.empty()) {
        // The selection signal leads to selectValve, which loads the events and draws the trend.
        // An empty store raises no such signal, so the trend is refreshed directly in the other
        // branch.
        valves_->selectRow(0);
    } else {
        showTrend();
    }
    return true;
}

QString ValveHistoryDialog::kindText(const history::EventSummary& s) const
{
    // The kind is added to the first text id, so the kind texts must be numbered in the order of
    // EventKind: a kind with value 2 takes the id two after HistoryKindRead.
    return text(text::id::HistoryKindRead + static_cast<unsigned>(s.kind));
}

// Gives the outcome of a write and whether a backup was made; events that are not writes get an
// empty cell. A state other than the three tested below is shown as unfinished.
QString ValveHistoryDialog::writeText(const history::EventSummary& s) const
{
    if (s.kind != history::EventKind::ParametersWrite && s.kind != history::EventKind::CalibrationWrite)
        return {};
    unsigned state = text::id::HistoryStateUnfinished;
    if (s.state == history::WriteState::Written) state = text::id::HistoryStateWritten;
    if (s.state == history::WriteState::Failed) state = text::id::HistoryStateFailed;
    if (s.state == history::WriteState::Partly) state = text::id::HistoryStatePartly;
    return text(state) + QStringLiteral(", ") +
           text(s.backedUp ? text::id::HistoryBackedUp : text::id::HistoryNoBackup);
}

// The row is an index into valveList_. The check covers a missing store and rows out of range, so
// a late selection signal does no harm.
void ValveHistoryDialog::selectValve(int row)
{
    if (!store_ || row < 0 || row >= static_cast<int>(valveList_.size())) return;
    const std::int64_t serial = valveList_[static_cast<std::size_t>(row)].valve.serial;
    try {
        eventList_ = store_->events(serial);
        steps_ = store_->steps(serial);
    } catch (const std::exception& e) {
        showProblem(QString::fromStdString(e.what()));
        return;
    }
    events_->setRowCount(static_cast<int>(eventList_.size()));
    for (std::size_t i = 0; i < eventList_.size(); ++i) {
        const history::EventSummary& s = eventList_[i];
        historyRow(events_, static_cast<int>(i),
                   {QString::number(s.id), historyTime(s.timeMs), kindText(s), writeText(s),
                    QString::fromStdString(s.origin.user + "@" + s.origin.station)});
    }
    events_->resizeColumnsToContents();
    // The differences shown so far belong to events of the earlier selection, so table and caption
    // go back to their starting state.
    diff_->setRowCount(0);
    diffCaption_->setText(text(text::id::HistorySelectToCompare));
    showTrend();
}

std::vector<int> ValveHistoryDialog::selectedEventRows() const
{
    std::vector<int> rows;
    for (const QModelIndex& index : events_->selectionModel()->selectedRows()) rows.push_back(index.row());
    // Selected rows come in no promised order. Sorting makes the result independent of the order
    // of clicks: picking row 5 and then row 2 gives 2, 5, and row 2 fills the first column.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Compares either the two sets of one parameter write or the stored sets of two events. Any other
// selection, or an event without the needed set, shows the hint on what to select. The old
// differences are removed first, so none of these exits leaves them beside a new caption.
void ValveHistoryDialog::compareSelected()
{
    diff_->setRowCount(0);
    const std::vector<int> rows = selectedEventRows();
    if (!store_ || rows.empty() || rows.size() > 2) {
        diffCaption_->setText(text(text::id::HistorySelectToCompare));
        return;
    }
    std::optional<blocks::ParameterSet> first;
    std::optional<blocks::ParameterSet> second;
    QString firstName;
    QString secondName;
    try {
        // Only summaries are held in eventList_; the parameter sets are fetched from the store
        // here, by event id.
        const history::HistoryEvent a = store_->event(eventList_[static_cast<std::size_t>(rows[0])].id);
        const QString aId = QString::number(a.summary.id);
        if (rows.size() == 1) {
            // A single write is compared with itself: the set held before it against the set
            // written. For other kinds both sets stay empty, and the check after the try block
            // shows the hint.
            if (a.summary.kind == history::EventKind::ParametersWrite) {
                first = a.heldParameters;
                second = a.parameters;
            }
            firstName = text(text::id::HistoryHeldBefore).replace(QStringLiteral("%1"), aId);
            secondName = text(text::id::HistoryEventNumber).replace(QStringLiteral("%1"), aId);
        } else {
            const history::HistoryEvent b = store_->event(eventList_[static_cast<std::size_t>(rows[1])].id);
            // With two events, a write stands for the set held before it, not the one it wrote,
            // the same rule restoreSelected follows.
            first = historyStoredSet(a);
            second = historyStoredSet(b);
            firstName = text(text::id::HistoryEventNumber).replace(QStringLiteral("%1"), aId);
            secondName = text(text::id::HistoryEventNumber)
                             .replace(QStringLiteral("%1"), QString::number(b.summary.id));
        }
    } catch (const std::exception& e) {
        showProblem(QString::fromStdString(e.what()));
        return;
    }
    // A set can be absent even for a valid selection, for instance when an event carries no
    // parameters, so both are checked before use.
    if (!first || !second) {
        diffCaption_->setText(text(text::id::HistorySelectToCompare));
        return;
    }
    // The headings change only once both sets are there, so they name exactly the events whose
    // values fill the two columns.
    diff_->setHorizontalHeaderLabels(
        {text(text::id::HistoryPage), text(text::id::HistoryParameter), firstName, secondName});
    Workspace& ws = context().workspace();
    // The workspace is captured by reference, which is enough because the lookup is used only
    // within this call.
    const auto lookup = [&ws](unsigned n) { return ws.texts.get(n); };
    const auto found = values::parameterDifferences(*first, *second, lookup);
    diff_->setRowCount(static_cast<int>(found.size()));
    for (std::size_t i = 0; i < found.size(); ++i) {
        const values::ParameterDifference& d = found[i];
        historyRow(
            diff_, static_cast<int>(i),
            {QString::fromStdString(lookup(d.parameter->pageTitle)), QString::fromLatin1(d.parameter->name),
             QString::fromStdString(d.first), QString::fromStdString(d.second)});
    }
    diff_->resizeColumnsToContents();
    diffCaption_->setText(
        found.empty()
            ? text(text::id::HistoryAlike)
            : text(text::id::HistoryDiffers).replace(QStringLiteral("%1"), QString::number(found.size())));
}

// Puts the set of one selected event into the project. For a write this is the set the valve held
// before it, so restoring a write event goes back to the state before that write. Unless exactly
// one row is selected, nothing happens.
void ValveHistoryDialog::restoreSelected()
{
    const std::vector<int> rows = selectedEventRows();
    if (!store_ || rows.size() != 1) return;
    const std::int64_t id = eventList_[static_cast<std::size_t>(rows[0])].id;
    std::optional<blocks::ParameterSet> set;
    try {
        set = historyStoredSet(store_->event(id));
    } catch (const std::exception& e) {
        showProblem(QString::fromStdString(e.what()));
        return;
    }
    // Events without a set leave the project untouched and are answered with a message naming the
    // event.
    if (!set) {
        context().messages().inform(
            this, windowTitle(),
            text(text::id::HistoryNoSet).replace(QStringLiteral("%1"), QString::number(id)));
        return;
    }
    Workspace& ws = context().workspace();
    // The whole set is replaced, so values in the project's parameter set that were not saved
    // elsewhere are gone.
    ws.parameterSet = *set;
    // The project's copy is a setting, not a fresh read of the valve.
    ws.parameterSet.READ_VALID = 0;
    // openValveHistory reads this mark after the dialog closes and passes it on to the project.
    setModified();
    status_->setText(text(text::id::HistoryRestored).replace(QStringLiteral("%1"), QString::number(id)));
}

// Makes the typed location the one recordings go to, in three steps: open it, store the setting,
// then switch the running recorder. Each step runs only if the one before succeeded, so a location
// that cannot be opened is never stored, and a setting that cannot be stored leaves the recorder
// where it was.
bool ValveHistoryDialog::useForRecording()
{
    // A failed openHistory has already put its reason into the status line, so no further message
    // is needed.
    if (settings_.isEmpty() || !openHistory()) return false;
    const std::string location = location_->text().toStdString();
    if (const auto problem = history::history_setting::store(settings_.toStdString(), location)) {
        context().messages().inform(
            this, windowTitle(),
            text(text::id::HistoryNotUsed).replace(QStringLiteral("%1"), QString::fromStdString(*problem)));
        return false;
    }
    // The session may have no recorder or one of another class. The cast then gives null and only
    // the stored setting changes.
    if (auto* recorder = dynamic_cast<history::HistoryRecorder*>(context().session().recorder())) {
        recorder->setLocation(location);
    }
    // Replaces the text openHistory wrote on opening the same location.
    status_->setText(text(text::id::HistoryRecordingInto).replace(QStringLiteral("%1"), location_->text()));
    return true;
}

void ValveHistoryDialog::showTrend()
{
    // currentIndex is -1 when nothing is chosen; the first figure is used then, so the table needs
    // at least one entry.
    const int index = std::max(0, figure_->currentIndex());
    const analysis::FigureInfo& info = analysis::figureTable()[static_cast<std::size_t>(index)];
    std::vector<StepTrendPlot::Point> points;
    for (const history::TrendPoint& p : history::step_trend::of(steps_)) {
        // The changes of a trend point are indexed like figureTable, so one index selects the
        // values and the unit. A recording without this figure is passed on too and becomes a gap
        // in the line.
        points.push_back({p.event.timeMs, p.change[static_cast<std::size_t>(index)]});
    }
    plot_->setPoints(
        std::move(points),
        text(text::id::HistoryAxis)
            .replace(QStringLiteral("%1"),
                     QString::fromLatin1(info.unit.data(), static_cast<qsizetype>(info.unit.size()))),
        text(text::id::HistoryNoRecording));
}

}  // namespace pl::ui
