/*
 * Turns a valve's step recordings into trend points, taking the first in the list as the baseline,
 * so the caller's order decides what changes are measured against.
 */
#include "history/StepTrend.h"

namespace pl::history {

std::vector<TrendPoint> step_trend::of(
    const std::vector<std::pair<EventSummary, analysis::StepFigures>>& recordings)
{
    std::vector<TrendPoint> out;
    out.reserve(recordings.size());
    const auto& table = analysis::figureTable();
    for (const auto& [event, figures] : recordings) {
        TrendPoint p;
        p.event = event;
        for (std::size_t i = 0; i < table.size(); ++i) {
            p.value[i] = analysis::figureValue(figures, table[i].figure);
            // A baseline of 2.0 and a later 2.5 give a change of 0.5; the baseline itself gets 0.0
            // below.
            if (!out.empty() && p.value[i] && out.front().value[i])
                p.change[i] = *p.value[i] - *out.front().value[i];
        }
        if (out.empty()) {
            for (std::size_t i = 0; i < table.size(); ++i) {
                if (p.value[i]) p.change[i] = 0.0;
            }
        }
        out.push_back(std::move(p));
    }
    return out;
}

}  // namespace pl::history
