#pragma once
#include <QFont>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <string>

class QLabel;
class QStatusBar;
class QWidget;

namespace pl::ui {

class UiContext;

// The two status bars at the bottom of the main window. Upper bar: project name and setpoint
// adjustment; lower bar: project file name and parameter set kind. The texts are rebuilt from
// the shared data at every refresh.
class StatusBars : public QObject {
    Q_OBJECT
public:
    enum Pane { UpperName, UpperSetpoint, LowerFile, LowerParameterSet, Waiting };
    // Milliseconds of a steady clock; tests replace it.
    using Clock = std::function<std::int64_t()>;
    // How long the valve must be silent during a request before the bar says so.
    static constexpr std::int64_t kSilentMs = 1000;

    // What the last refresh read from the shared data.
    struct StatusSnapshot {
        std::string projectName;              // at most 24 characters
        std::string fileName;                 // at most 29 characters
        std::int32_t setpointRangeState = 0;  // 0 unknown, 1 normal, 2 custom
        std::int32_t parameterSetState = 0;   // 0 unknown, 1 factory, 2 custom
    };

    // screenClass: 1024 or 800 (the main frame's screenClass). windowFont: the main window's
    // default font, from which the bars' smaller font is made.
    StatusBars(UiContext& context, int screenClass, const QFont& windowFont, QObject* parent = nullptr);

    // Creates the lower bar, then the upper one, as children of parent.
    void create(QWidget* parent);
    QStatusBar* upperBar() const { return upper_; }
    QStatusBar* lowerBar() const { return lower_; }

    // The status refresh of the one-second timer.
    void statusRefresh();
    void setClock(Clock clock) { clock_ = std::move(clock); }

    // Clears the snapshot (project reset); the panes keep their texts until the next refresh.
    void resetSnapshot() { snapshot_ = StatusSnapshot{}; }

    QString paneText(Pane pane) const;
    const StatusSnapshot& snapshot() const { return snapshot_; }
    const QFont& barFont() const { return font_; }

    // The bars' font: the window font's height less 4 (1024) or 6 (800), medium weight.
    static QFont barFontFor(const QFont& windowFont, int screenClass);

private:
    // While a request waits on a valve that sends nothing: the port and for how long.
    void showWaiting();

    QStatusBar* makeBar(QWidget* parent, const char* name, const char* leftName, const char* rightName,
                        QLabel*& left, QLabel*& right);

    UiContext& context_;
    QFont font_;
    StatusSnapshot snapshot_;
    QStatusBar* upper_ = nullptr;
    QStatusBar* lower_ = nullptr;
    QLabel* upperName_ = nullptr;
    QLabel* upperSetpoint_ = nullptr;
    QLabel* lowerFile_ = nullptr;
    QLabel* lowerParameterSet_ = nullptr;
    QLabel* waiting_ = nullptr;
    Clock clock_;
    int lastRingIndex_ = -1;
    std::int64_t lastHeardMs_ = 0;
};

}  // namespace pl::ui
