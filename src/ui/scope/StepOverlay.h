#pragma once
#include <QString>
#include <QStringList>
#include <QTransform>
#include <functional>

#include "analysis/StepAnalysis.h"
#include "picture/ScopeViewState.h"

class QPainter;
class QRectF;

namespace pl::ui {

// What the scope view draws over a step recording: the figures of the step analysis in a
// small legend and marks on the feedback trace (the step, the dead time, T63, the settling
// time and the settling band), and the name of a reference recording when one is shown.
// Computed once per recording, not per paint; drawn in the picture's logical units.
class StepOverlay {
public:
    using TextLookup = std::function<QString(unsigned)>;
    // How many trace points lie in a logical rectangle: the legend goes where it hides fewest.
    using TraceHits = std::function<int(const QRectF& logical)>;

    // Recomputes the figures of a recording.
    void update(const blocks::SampleStore& store, const blocks::ScopeSetup& setup);
    // Shows no figures (e.g. while a new recording runs).
    void clear();
    bool hasResult() const { return hasResult_; }
    const analysis::StepResult& result() const { return result_; }

    // Whether the figures and marks are drawn; the reference name is drawn either way.
    void setFiguresShown(bool on) { figuresShown_ = on; }
    // Device pixels per screen pixel: lines are drawn that much wider.
    void setLineScale(int scale) { lineScale_ = scale < 1 ? 1 : scale; }
    bool figuresShown() const { return figuresShown_; }
    // The reference recording's name for the legend; empty shows none.
    void setReferenceName(const QString& name) { referenceName_ = name; }
    const QString& referenceName() const { return referenceName_; }

    // Whether paint() draws anything at all.
    bool visible() const { return (figuresShown_ && hasResult_) || !referenceName_.isEmpty(); }

    // The legend's lines, label and value separated by a tab.
    QStringList legendLines(const TextLookup& text) const;

    // Logical x of a recording time (seconds from the start) in the view's window.
    static double timeX(const ScopeViewState& state, double seconds, std::size_t firstVisible);

    void paint(QPainter& painter, const QTransform& toDevice, const ScopeViewState& state,
               const TextLookup& text, const TraceHits& hits = {}) const;

private:
    void paintMarks(QPainter& painter, const QTransform& toDevice, const ScopeViewState& state,
                    const TextLookup& text) const;
    void paintLegend(QPainter& painter, const QTransform& toDevice, const QStringList& lines,
                     const TraceHits& hits) const;

    analysis::StepResult result_;
    bool hasResult_ = false;
    bool figuresShown_ = false;
    int lineScale_ = 1;
    QString referenceName_;
};

}  // namespace pl::ui
