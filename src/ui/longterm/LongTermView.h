#pragma once
#include <QString>
#include <QWidget>
#include <memory>

#include "logfile/LogReader.h"

class QLabel;
class QPushButton;
class QTimer;

namespace pl::ui {

class LongTermPlot;
class UiContext;

// The long-term view: a whole log in one window, zoomed and panned down to single samples,
// with the readout cursor, the step figures of a selected window and the export of the shown
// range. A log that is still being written is followed as it grows.
class LongTermView : public QWidget {
    Q_OBJECT
public:
    // The view of an opened log; it reads the file from there on.
    LongTermView(UiContext& ui, std::unique_ptr<logfile::LogReader> reader, const QString& path,
                 QWidget* owner = nullptr);
    ~LongTermView() override;

    // Opens the log; on failure, null with the reason (without the file name) in `problem`.
    static std::unique_ptr<logfile::LogReader> openLog(const QString& path, QString& problem);

    LongTermPlot& plot() { return *plot_; }
    const logfile::LogReader& reader() const { return *reader_; }
    QString readoutText() const;
    QString figuresText() const;
    QString statusText() const;

    // Writes the shown range as CSV; false (the reason shown in a box) when that fails.
    bool exportShownRange(const QString& path);
    // The step figures of the selected window into the figures line.
    void analyzeSelection();
    // Takes in what a writer appended since (called by a timer while the log is not closed).
    void followLog();

private:
    void updateReadout();
    void updateStatus();
    void chooseExport();

    UiContext& ui_;
    std::unique_ptr<logfile::LogReader> reader_;
    QString path_;
    LongTermPlot* plot_ = nullptr;
    QLabel* readout_ = nullptr;
    QLabel* figures_ = nullptr;
    QLabel* status_ = nullptr;
    QTimer* follow_ = nullptr;
};

}  // namespace pl::ui
