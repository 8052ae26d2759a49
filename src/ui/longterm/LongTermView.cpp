/*
 * Shows one log in a window: a plot above three text lines for the readout, the figures and the
 * status. The constructor wires the plot's signals to the text lines, so zooming, panning, cursor
 * moves and selections made in the plot reach the labels through them. View and plot work on the
 * same reader, which the view owns and the plot refers to. While the log is incomplete, a timer
 * refreshes that reader and tells the plot where the log ended before. Export takes its range from
 * the plot's shown range, step analysis from the plot's selection.
 */
#include "longterm/LongTermView.h"

#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <vector>

#include "analysis/StepAnalysis.h"
#include "files/OutputFile.h"
#include "logfile/LogExport.h"
#include "longterm/LongTermPlot.h"
#include "shell/MessageService.h"
#include "shell/UiContext.h"
#include "text/TextIds.h"
#include "widgets/FileDialogSize.h"

namespace pl::ui {

namespace {

// Setpoint on Analog Channel 1 and the measured pressure on Analog Channel 2: the positions
// the scope set-up gives them.
constexpr std::uint8_t kLtSetpointSignal = 0;
// Compared with the signal stored for the second analog channel, not the first. analyzeSelection()
// refuses a log whose channels do not match.
constexpr std::uint8_t kLtSensorSignal = 0;

// Turns microseconds since 1970 into local time text. The division drops the part below a
// millisecond: 1234567 us becomes 1234 ms and shows as .234 within its second.
QString localTime(std::int64_t us, bool withDate = false)
{
    return QDateTime::fromMSecsSinceEpoch(us / 1000).toString(
        withDate ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss.zzz"));
}

}  // namespace

// Static, so a log can be opened and its failure reported before a window exists. The caller hands
// the returned reader on to the constructor, which takes ownership and uses it without a null
// test.
std::unique_ptr<logfile::LogReader> LongTermView::openLog(const QString& path, QString& problem)
{
    auto reader = std::make_unique<logfile::LogReader>();
    std::string why;
    // encodeName() turns the path into the bytes the platform's file functions expect, so names
    // with non-ASCII characters open too.
    if (!reader->open(QFile::encodeName(path).toStdString(), why)) {
        problem = QString::fromStdString(why);
        return nullptr;
    }
    return reader;
}

LongTermView::LongTermView(UiContext& ui, std::unique_ptr<logfile::LogReader> reader, const QString& path,
                           QWidget* owner)
    : QWidget(owner, Qt::Window), ui_(ui), reader_(std::move(reader)), path_(path)
{
    setObjectName(QStringLiteral("longTermView"));
    setWindowTitle(ui_.text(text::id::LongTermWindowTitle) + QStringLiteral(" - ") +
                   QFileInfo(path).fileName());
    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    const auto button = [&](unsigned text, const char* name) {
        auto* b = new QPushButton(ui_.text(text), this);
        b->setObjectName(QLatin1String(name));
        // Without focus the buttons leave the keyboard where it is, so a click on one does not
        // take the keys from the plot, which handles key presses itself.
        b->setFocusPolicy(Qt::NoFocus);
        buttons->addWidget(b);
        return b;
    };
    QPushButton* zoomIn = button(text::id::LongTermZoomIn, "zoomIn");
    QPushButton* zoomOut = button(text::id::LongTermZoomOut, "zoomOut");
    QPushButton* whole = button(text::id::LongTermWholeLog, "wholeLog");
    buttons->addStretch(1);
    QPushButton* step = button(text::id::LongTermStepAnalysis, "stepAnalysis");
    QPushButton* exportButton = button(text::id::LongTermExport, "exportRange");
    layout->addLayout(buttons);

    // The plot gets a reference into reader_, so reader_ must not be reset or replaced while the
    // plot is in use.
    plot_ = new LongTermPlot(*reader_, this);
    layout->addWidget(plot_, 1);
    readout_ = new QLabel(this);
    readout_->setObjectName(QStringLiteral("readout"));
    readout_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    figures_ = new QLabel(this);
    figures_->setObjectName(QStringLiteral("figures"));
    figures_->setWordWrap(true);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("status"));
    layout->addWidget(readout_);
    layout->addWidget(figures_);
    layout->addWidget(status_);

    // Zoom buttons keep the cursor's time as their centre, or the middle of the shown range
    // without a cursor: for 10 s to 30 s that is 20 s. It is evaluated at each click, not once
    // here.
    const auto middle = [this] {
        return plot_->cursor().value_or(plot_->from() + (plot_->to() - plot_->from()) / 2);
    };
    connect(zoomIn, &QPushButton::clicked, this, [this, middle] { plot_->zoom(0.5, middle()); });
    connect(zoomOut, &QPushButton::clicked, this, [this, middle] { plot_->zoom(2.0, middle()); });
    connect(whole, &QPushButton::clicked, plot_, &LongTermPlot::showWhole);
    connect(step, &QPushButton::clicked, this, &LongTermView::analyzeSelection);
    connect(exportButton, &QPushButton::clicked, this, &LongTermView::chooseExport);
    connect(plot_, &LongTermPlot::cursorChanged, this, &LongTermView::updateReadout);
    connect(plot_, &LongTermPlot::rangeChanged, this, &LongTermView::updateStatus);
    connect(plot_, &LongTermPlot::selectionChanged, this, [this] {
        const auto w = plot_->selection();
        figures_->setText(ui_.text(text::id::LongTermWindow)
                              .arg(localTime(w->from), localTime(w->to),
                                   QString::number(static_cast<double>(w->to - w->from) / 1e6, 'f', 3)));
    });

    // A closed log cannot grow, so it gets no timer and follow_ stays null. Otherwise the file is
    // checked once a second.
    if (!reader_->complete()) {
        follow_ = new QTimer(this);
        connect(follow_, &QTimer::timeout, this, &LongTermView::followLog);
        follow_->start(1000);
    }
    // Neither line has had a signal yet, so both are filled by hand for the first display.
    updateReadout();
    updateStatus();
    resize(1100, 720);
}

LongTermView::~LongTermView() = default;

void LongTermView::followLog()
{
    // The old end has to be read before refresh(), which may move it. The plot needs it to tell
    // whether its range reached the end before the log grew.
    const std::int64_t oldEnd = reader_->end();
    if (reader_->refresh()) plot_->logGrew(oldEnd);
    // followLog() is public and may be called on a log that was complete from the start, where no
    // timer exists. The status is updated after this, so the growing note goes away with the last
    // refresh.
    if (reader_->complete() && follow_ != nullptr) follow_->stop();
    updateStatus();
}

QString LongTermView::readoutText() const
{
    return readout_->text();
}
QString LongTermView::figuresText() const
{
    return figures_->text();
}
QString LongTermView::statusText() const
{
    return status_->text();
}

// Tries three answers in turn for the cursor's time: the nearest sample's values, the gap that
// covers it, or a note that there is no sample. A chunk whose frames cannot be read falls through
// to the later answers.
void LongTermView::updateReadout()
{
    const auto cursor = plot_->cursor();
    if (!cursor) {
        readout_->clear();
        return;
    }
    const std::int64_t t = *cursor;
    const auto& chunks = reader_->chunks();
    const std::size_t i = reader_->chunkAt(t);
    const logfile::LogHeader& h = reader_->header();
    // The index may lie past the last chunk, and the chunk found may begin after the cursor. In
    // both cases there is no sample to show from it.
    if (i < chunks.size() && chunks[i].t0 <= t) {
        const logfile::ChunkInfo& c = chunks[i];
        // Half a period is added so that the division rounds to the nearest sample: with a 1000 us
        // period, 2600 us after the chunk's start gives 3100 / 1000 = 3. Near the chunk's end this
        // could reach one past the last sample, hence the limit of count - 1.
        const auto k = static_cast<std::uint32_t>(
            std::min<std::int64_t>((t - c.t0 + h.periodUs / 2) / h.periodUs, c.count - 1));
        const std::uint8_t* frames = reader_->frames(i);
        if (frames != nullptr) {
            const std::uint8_t* f = frames + static_cast<std::size_t>(k) * logfile::kFrameBytes;
            // The time shown is that of the chosen sample, which can differ from the cursor's by
            // up to half a period or more at the end of a chunk.
            QStringList parts{localTime(reader_->sampleTime(c, k), true)};
            // The first four bytes of a frame are the analog channels. One without a name in the
            // header is left out of the readout.
            for (std::size_t a = 0; a < 4; ++a) {
                if (h.analog[a].name.empty()) continue;
                parts << QStringLiteral("%1 %2 %")
                             .arg(QString::fromStdString(h.analog[a].name))
                             .arg(h.percent(a, f[a]), 0, 'f', 1);
            }
            // Byte 4 packs the eight binary signals, the lowest bit first: 0x05 shows 1 for the
            // first and third signal and 0 for the rest.
            for (std::size_t b = 0; b < 8; ++b)
                parts << QStringLiteral("%1 %2")
                             .arg(QString::fromStdString(h.binaryNames[b]))
                             .arg((f[4] >> b) & 1);
            readout_->setText(parts.join(QStringLiteral("   ")));
            return;
        }
    }
    for (const logfile::Gap& g : reader_->gaps()) {
        // Gaps are half-open: a cursor exactly on the end of one no longer belongs to it.
        if (g.start <= t && t < g.end) {
            // The reason texts have consecutive ids in the order of the reasons, which count from
            // 1, so reason 1 gives GapSpoiledSample itself. A new reason needs its text at the
            // matching place.
            const unsigned reason = text::id::GapSpoiledSample + static_cast<unsigned>(g.reason) - 1;
            readout_->setText(ui_.text(text::id::LongTermGapAt)
                                  .arg(ui_.text(reason), localTime(g.start, true), localTime(g.end, true)));
            return;
        }
    }
    readout_->setText(localTime(t, true) + QStringLiteral("   ") + ui_.text(text::id::LongTermNoSample));
}

void LongTermView::updateStatus()
{
    QString s = ui_.text(text::id::LongTermStatus)
                    .arg(QString::number(reader_->sampleCount()), QString::number(reader_->gaps().size()),
                         localTime(reader_->begin(), true), localTime(reader_->end(), true));
    if (!reader_->complete()) s += QStringLiteral("   ") + ui_.text(text::id::LongTermGrowing);
    if (plot_->damagedShown()) s += QStringLiteral("   ") + ui_.text(text::id::LongTermDamaged);
    status_->setText(s);
}

bool LongTermView::exportShownRange(const QString& path)
{
    // The whole day may be shown, over a gigabyte of text: it goes to the file as it is made.
    const auto produce = [this](const files::PieceSink& put) {
        // The producer reports success as an empty string and failure as the problem's text, so a
        // failed export reaches the writer as an error.
        const logfile::LogExportResult e = logfile::exportCsv(*reader_, plot_->from(), plot_->to(), put);
        return e.ok ? std::string() : e.problem;
    };
    const files::FileWriteResult w = files::output_file::write(QFile::encodeName(path).toStdString(), produce,
                                                               {QFile::encodeName(path_).toStdString()});
    if (w.ok) return true;
    const QString error = QString::fromStdString(w.detail);
    ui_.messages().inform(this, ui_.text(text::id::ProgramTitle),
                          ui_.text(text::id::LongTermCannotWrite).arg(path, error), MessageIcon::Warning);
    return false;
}

void LongTermView::chooseExport()
{
    // The button's text doubles as the dialog caption, without the dots that end it: "Export..."
    // becomes "Export".
    QString caption = ui_.text(text::id::LongTermExport);
    while (caption.endsWith(QChar(0x2026)) || caption.endsWith(QLatin1Char('.'))) caption.chop(1);
    // completeBaseName() cuts only the last suffix, so a log named a.b.log suggests a.b.csv.
    QFileDialog dialog(this, caption, QFileInfo(path_).completeBaseName() + QStringLiteral(".csv"),
                       ui_.text(text::id::LongTermDataFilter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    file_dialog_size::apply(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    // The result can be ignored here because a failure has already been shown in a box.
    exportShownRange(dialog.selectedFiles().first());
}

// Collects the setpoint and feedback samples of the selected window and passes them to the step
// analysis. Whatever prevents this is reported in the figures line, in place of the figures.
void LongTermView::analyzeSelection()
{
    const auto w = plot_->selection();
    if (!w) {
        figures_->setText(ui_.text(text::id::LongTermSelectFirst));
        return;
    }
    const logfile::LogHeader& h = reader_->header();
    if (h.analog[0].signal != kLtSetpointSignal || h.analog[1].signal != kLtSensorSignal ||
        h.analog[0].name.empty() || h.analog[1].name.empty()) {
        figures_->setText(ui_.text(text::id::LongTermChannels));
        return;
    }
    // The analysis gets values and one sample period but no times, so a gap would silently pull
    // the samples around it together. A gap that merely touches the window is accepted: one ending
    // exactly at its start takes no sample from it.
    for (const logfile::Gap& g : reader_->gaps()) {
        if (g.start < w->to && g.end > w->from) {
            figures_->setText(ui_.text(text::id::LongTermWindowGap));
            return;
        }
    }
    std::vector<double> setpoint;
    std::vector<double> feedback;
    const auto& chunks = reader_->chunks();
    // Starts at the chunk for the window's start and stops at the first one beginning at or after
    // its end, which relies on the chunks being in time order.
    for (std::size_t i = reader_->chunkAt(w->from); i < chunks.size() && chunks[i].t0 < w->to; ++i) {
        const std::uint8_t* frames = reader_->frames(i);
        // Skipping an unreadable chunk would shorten the trace just as a gap does, so the analysis
        // is given up.
        if (frames == nullptr) {
            figures_->setText(ui_.text(text::id::LongTermDamaged));
            return;
        }
        for (std::uint32_t k = 0; k < chunks[i].count; ++k) {
            const std::int64_t t = reader_->sampleTime(chunks[i], k);
            // The first and last chunk can reach beyond the window. Its start belongs to it and
            // its end does not.
            if (t < w->from || t >= w->to) continue;
            const std::uint8_t* f = frames + static_cast<std::size_t>(k) * logfile::kFrameBytes;
            setpoint.push_back(h.percent(0, f[0]));
            feedback.push_back(h.percent(1, f[1]));
        }
    }
    // The period goes over in seconds, 1000 us as 0.001, so the resulting times are in seconds as
    // well.
    const analysis::StepResult r =
        analysis::step_analysis::analyzeTraces(setpoint, feedback, static_cast<double>(h.periodUs) / 1e6);
    if (!r.ok()) {
        figures_->setText(QString::fromStdString(
            analysis::step_analysis::describe(r, [this](unsigned n) { return ui_.text(n).toStdString(); })));
        return;
    }
    // The order must match the five consecutive texts from StepFigureNames, since the loop pairs
    // them by index. An empty entry is shown as not reached.
    const std::optional<double> seconds[] = {r.figures.deadTime, r.figures.riseTime, r.figures.t63,
                                             r.figures.t86, r.figures.t98};
    QStringList parts;
    for (unsigned i = 0; i < 5; ++i) {
        parts << ui_.text(text::id::StepFigureNames + i) + QStringLiteral(" ") +
                     (seconds[i] ? QString::number(*seconds[i], 'f', 3) + QStringLiteral(" s")
                                 : ui_.text(text::id::LongTermNotReached));
    }
    parts << ui_.text(text::id::Overshoot) + QStringLiteral(" ") +
                 QString::number(r.figures.overshoot, 'f', 1) + QStringLiteral(" %");
    parts << ui_.text(text::id::Settling) + QStringLiteral(" ") +
                 (r.figures.settlingTime
                      ? QString::number(*r.figures.settlingTime, 'f', 3) + QStringLiteral(" s")
                      : ui_.text(text::id::LongTermNotReached));
    figures_->setText(parts.join(QStringLiteral("   ")));
}

}  // namespace pl::ui
