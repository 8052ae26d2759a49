#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "history/HistoryEvent.h"
#include "shell/DialogBase.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace pl::history {
class HistoryStore;
}

namespace pl::ui {

class StepTrendPlot;

// The valve history: the valves it knows, the events of one, the parameters two sets hold
// differently, a set copied back into the project, and the step figures over time against the
// valve's first recording.
class ValveHistoryDialog : public DialogBase {
    Q_OBJECT
public:
    static constexpr int kResourceId = 190;

    // `location`: the SQLite file or postgresql:// URL to show. `settings`: the folder of the
    // RGL_com.ini where "Use for Recording" stores it; empty: no such button.
    ValveHistoryDialog(UiContext& ui, QWidget* parent, const QString& location, const QString& settings = {});
    ~ValveHistoryDialog() override;

    // Opens the history at the location field; false (and the reason shown) when it cannot.
    bool openHistory();
    void selectValve(int row);
    // Compares the selected events: two sets, or one write's backup against what it wrote.
    void compareSelected();
    // Copies the set of the selected event into the project's parameter set.
    void restoreSelected();
    // Makes the location field the history the programs record into; false (and why) when not.
    bool useForRecording();

private:
    void showTrend();
    void showProblem(const QString& what);
    QString kindText(const history::EventSummary& s) const;
    QString writeText(const history::EventSummary& s) const;
    std::vector<int> selectedEventRows() const;

    QLineEdit* location_ = nullptr;
    QLabel* status_ = nullptr;
    QTableWidget* valves_ = nullptr;
    QTableWidget* events_ = nullptr;
    QTableWidget* diff_ = nullptr;
    QLabel* diffCaption_ = nullptr;
    QPushButton* compare_ = nullptr;
    QPushButton* restore_ = nullptr;
    QComboBox* figure_ = nullptr;
    StepTrendPlot* plot_ = nullptr;

    QString settings_;
    std::unique_ptr<history::HistoryStore> store_;
    std::vector<history::ValveSummary> valveList_;
    std::vector<history::EventSummary> eventList_;
    std::vector<std::pair<history::EventSummary, analysis::StepFigures>> steps_;
};

}  // namespace pl::ui
