#pragma once
#include <QWidget>
#include <array>
#include <cstdint>

namespace pl {
struct Workspace;
}

namespace pl::ui {

// The oscilloscope view in the main window's client area: its view state (time window,
// percent range, readout cursor, grid, acquisition progress, focus) and what the main frame
// asks of it. Times are seconds, ranges percent.
class ScopeView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kProgressWidth = 700;  // logical width of the time window and progress bar
    static constexpr int kDefaultRangeMin = -11;
    static constexpr int kDefaultRangeMax = 100;
    static constexpr int kFocusReadout = 0;
    static constexpr int kFocusZoomBack = 1;
    static constexpr int kFocusReleased = 255;  // the window is closing: the frame stops handing focus over

    explicit ScopeView(Workspace& workspace, QWidget* parent = nullptr);

    // Recomputes the sample period from the scope set-up.
    void recomputeTimeScale();
    // The whole recording, the default range and the cursor in the middle (new or loaded project).
    void resetView();
    // Back to the whole recording and the default range (Reset Zoom, the Zoom Back button).
    void zoomBack();
    // Before the frame sets an acquisition request bit.
    void prepareAcquisition();
    // Reads the values at the readout cursor from the sample store.
    void readReadoutValues();

    // Engine notifications routed here by the main frame: 48 (samples stored, detail = sample
    // count) and 49 (acquisition stopped).
    void engineNotification(int code, std::intptr_t detail);

    // Tab, Shift+Tab and Enter of the main window's accelerators.
    bool handleCommand(int command);

    bool showGrid() const { return ShowGrid; }
    void setShowGrid(bool on);

    float WindowStart = 0.0f;
    float WindowEnd = 0.0f;
    float FullTime = 0.0f;
    int RangeMin = kDefaultRangeMin;
    int RangeMax = kDefaultRangeMax;
    float ReadoutTime = 0.0f;
    float SamplePeriod = 0.004f;
    bool ShowGrid = false;
    int ProgressX = 0;
    int LastProgressX = 0;
    int FocusIndex = kFocusReadout;
    std::array<float, 4> ReadoutAnalog{};
    std::array<std::int32_t, 4> ReadoutBinary{};

    // The logical picture size; smaller windows show it scaled down, larger ones 1:1.
    static constexpr int kLogicalWidth = 1280;
    static constexpr int kLogicalHeight = 960;
    // Maps a logical rectangle to the widget's pixels.
    QRect toDevice(const QRect& logical) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    bool acquisitionRunning() const;
    float acquisitionTime() const;

    Workspace& ws_;
};

}  // namespace pl::ui
