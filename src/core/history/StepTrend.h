#pragma once
#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "analysis/StepFigures.h"
#include "history/HistoryEvent.h"

namespace pl::history {

// One step recording of a valve beside its first one, the baseline: each figure (in
// figureTable() order) and how far it moved from the baseline's. A figure either recording
// did not reach has no change.
struct TrendPoint {
    EventSummary event;
    std::array<std::optional<double>, analysis::FigureCount> value;
    std::array<std::optional<double>, analysis::FigureCount> change;
};

namespace step_trend {
std::vector<TrendPoint> of(const std::vector<std::pair<EventSummary, analysis::StepFigures>>& recordings);
}  // namespace step_trend

}  // namespace pl::history
