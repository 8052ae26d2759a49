#pragma once
#include <QImage>
#include <QWidget>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>

#include "picture/ScopePainter.h"
#include "picture/ScopeViewState.h"
#include "picture/ScopeZoom.h"
#include "session/Notifications.h"

class QLineEdit;
class QPushButton;

namespace pl {
struct Workspace;
}

namespace pl::session {
class ValveSession;
}

namespace pl::ui {

class ProjectFileChooser;
class ScopeExportChooser;
class ScopeReference;
class StepOverlay;

// The oscilloscope view in the main window's client area. It keeps the view state (time
// window, percent range, readout cursor, grid, progress of a recording), draws the picture
// off-screen through ScopePainter and copies it to the window, and handles the mouse (zoom
// rectangle, readout cursor), the readout time field, the Zoom Back button and the engine's
// sample notifications.
class ScopeView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kProgressWidth = 700;  // logical width of the time window and progress bar
    static constexpr int kFocusReadout = 0;
    static constexpr int kFocusZoomBack = 1;
    static constexpr int kFocusReleased = 255;  // the window is closing: the frame stops handing focus over

    ScopeView(Workspace& workspace, session::ValveSession& session, QWidget* parent = nullptr);
    ~ScopeView() override;

    const ScopeViewState& state() const { return state_; }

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
    // Zooms to a rectangle in logical units, as the mouse does.
    void zoomTo(const scope_zoom::Rect& logical);

    // Engine notifications routed here by the main frame: 48 (samples stored, with their
    // count) and 49 (acquisition stopped).
    void engineNotification(const session::EngineEvent& event);
    // The link failed: a recording under way keeps only the samples that arrived.
    void linkFailed();

    // Tab, Shift+Tab and Enter of the main window's accelerators; false for other commands.
    bool handleCommand(int command);

    bool showGrid() const { return state_.showGrid; }
    void setShowGrid(bool on);

    int focusIndex() const { return focusIndex_; }
    // The window is closing: the view no longer takes the focus.
    void releaseFocus() { focusIndex_ = kFocusReleased; }

    // The step analysis: its figures in a legend and its marks on the feedback trace, over
    // the traces on screen and in exported pictures (not on paper). Recomputed when a
    // recording ends and when a project is loaded or reset.
    void setStepAnalysis(bool on);
    bool stepAnalysis() const;
    const StepOverlay& stepOverlay() const { return *step_; }
    // Recomputes the figures of the current recording (while the analysis is shown).
    void refreshAnalysis();

    // A reference recording drawn faintly behind the current traces; null removes it.
    void setReference(std::unique_ptr<ScopeReference> reference);
    const ScopeReference* reference() const { return reference_.get(); }
    // Where Load Reference asks for a project file; null restores the desktop dialog.
    void setReferenceChooser(ProjectFileChooser* chooser);
    ProjectFileChooser& referenceChooser() const { return *referenceChooser_; }

    // The picture as the view shows it, or zoomed back to the whole recording, at the given
    // size, in the export style (16 px labels), without progress bar.
    QImage picture(QSize size, bool wholeRecording) const;
    // The picture's texts for the current set-up.
    const ScopePictureTexts& pictureTexts() const;

    // Where Export Picture and Export Data ask for a file; null restores the desktop dialog.
    void setExportChooser(ScopeExportChooser* chooser);
    ScopeExportChooser& exportChooser() const { return *chooser_; }

    // Maps a logical rectangle to the widget's pixels, and a widget point to logical units.
    QRect toDevice(const QRect& logical) const;
    QPoint toLogical(const QPoint& device) const;

    QLineEdit* readoutField() const { return readout_; }
    QPushButton* zoomBackButton() const { return zoomBack_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool acquisitionRequested() const;
    bool triggerMode() const;
    float acquisitionTime() const;
    ScopePaintOptions paintOptions() const;
    // The label font at the view's scale, for a device of the given pixel ratio.
    QFont scaledFont(double pixelRatio) const;
    // The overlay and underlay hooks of every picture the view draws.
    void addLayers(ScopePaintOptions& options, bool recording) const;
    // Trace points of the picture inside a logical rectangle, where the legend would hide them.
    int traceHits(const ScopeViewState& state, const QRectF& box) const;
    void placeControls();
    void syncControls();
    void giveFocus();
    void applyTypedReadout();
    void moveReadout(int deviceX);
    void updateZoomRect(const QPoint& device);
    void repaintLogical(std::initializer_list<QRect> logical);
    static QRect readoutValuesRect();
    QRect hitRect() const;
    void updateHoverCursor(const QPoint& device);

    Workspace& ws_;
    session::ValveSession& session_;
    ScopeViewState state_;
    bool recording_ = false;  // prepared, and neither stopped nor failed yet
    int samplesArrived_ = 0;  // as the last sample notification counted them
    int focusIndex_ = kFocusReadout;
    QImage image_;  // the off-screen picture, the size of the client area
    mutable ScopePictureTexts texts_;
    mutable std::array<int, 9> textNumbers_{};
    std::unique_ptr<StepOverlay> step_;
    std::unique_ptr<ScopeReference> reference_;
    std::unique_ptr<ProjectFileChooser> ownReferenceChooser_;
    ProjectFileChooser* referenceChooser_ = nullptr;

    // Mouse state, in device units.
    bool zoomDragging_ = false;
    bool readoutDragging_ = false;
    QPoint dragStart_;
    QPoint mousePoint_;
    QRect zoomRect_;    // normalised; null while no rectangle is drawn
    QRect markerRect_;  // logical

    QLineEdit* readout_ = nullptr;
    QPushButton* zoomBack_ = nullptr;
    std::unique_ptr<ScopeExportChooser> ownChooser_;
    ScopeExportChooser* chooser_ = nullptr;
};

}  // namespace pl::ui
