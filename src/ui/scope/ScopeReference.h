#pragma once
#include <QRectF>
#include <QString>
#include <QTransform>
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "blocks/CalibrationData.h"
#include "blocks/DeviceInfo.h"
#include "blocks/OperatingValues.h"
#include "blocks/ParameterSet.h"
#include "blocks/ProjectInfo.h"
#include "blocks/SampleStore.h"
#include "blocks/ScopeSetup.h"
#include "blocks/StatusInfo.h"
#include "files/ProjectFile.h"
#include "picture/ScopeViewState.h"

class QPainter;

namespace pl::ui {

// The recording of another project file, shown as faint traces behind the current one. It
// is read into records of its own, so loading a reference never touches the workspace.
class ScopeReference {
public:
    // Reads a project file. Null when the file cannot serve as a reference: the read failed,
    // or the file is shorter than a whole project and so holds no complete recording.
    static std::unique_ptr<ScopeReference> read(const std::string& path, files::ProjectFileResult& result);

    // The project name the file holds, else its file name.
    QString name() const;
    const blocks::SampleStore& store() const { return *store_; }
    const blocks::ScopeSetup& setup() const { return setup_; }

    // Channels switched off in the reference's set-up are not drawn.
    void setAnalogOff(const std::array<bool, 4>& off) { analogOff_ = off; }

    // The analog traces on the view's time base (time from the start of each recording),
    // in pale channel colours, clipped to the plot; lines `lineScale` times as wide on a
    // high-density screen.
    void paint(QPainter& painter, const QTransform& toDevice, const ScopeViewState& state,
               int lineScale = 1) const;

    // The pale colour of a channel's reference trace.
    static QColor paleColour(int channel);

    // How many of the drawn traces' points lie in a logical rectangle, so a legend can be put
    // where it hides the fewest.
    int pointsIn(const ScopeViewState& state, const QRectF& logicalBox) const;

private:
    ScopeReference();

    // The samples drawn in the plot and their x on the view's time base.
    struct Span {
        std::size_t from = 0;
        std::size_t to = 0;
        double first = 0.0;
        double pixelsPerSample = 0.0;
        double ratio = 1.0;  // the reference's sample period in the view's periods
        double x(std::size_t i) const;
    };
    std::optional<Span> visibleSpan(const ScopeViewState& state) const;

    blocks::ProjectInfo projectInfo_{};
    blocks::OperatingValues operatingValues_{};
    blocks::ParameterSet parameterSet_{};
    blocks::ScopeSetup setup_{};
    blocks::CalibrationData calibrationData_{};
    blocks::DeviceInfo deviceInfo_{};
    std::unique_ptr<blocks::SampleStore> store_;
    blocks::ParameterSet deviceParameterSet_{};
    blocks::StatusInfo statusInfo_{};
    bool modified_ = false;
    std::array<bool, 4> analogOff_{};
};

}  // namespace pl::ui
