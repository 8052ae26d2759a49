#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/StepFigures.h"

namespace pl::analysis {

// Acceptance limits on the figures of a step, written as "t63<=0.8,overshoot<=5,deviation<=1":
// comma-separated NAME OPERATOR NUMBER, with the figure names of figureTable() (any case),
// the operators <=, <, >= and >, and an optional unit after the number that must be the
// figure's own ("s" or "%"). The deviation is compared by its magnitude; a figure that was
// not reached fails every limit on it.
namespace step_limits {
enum class Op { Below, AtMost, Above, AtLeast };

struct Limit {
    Figure figure;
    Op op;
    double bound;
    std::string text;  // as written, trimmed
};

struct Check {
    Limit limit;
    std::optional<double> value;  // compared value (the deviation's magnitude); empty: not reached
    bool passed = false;
};

// Empty limits and a message naming the bad part when the text does not parse.
struct Parsed {
    std::vector<Limit> limits;
    std::string error;
    bool ok() const { return error.empty(); }
};

Parsed parse(std::string_view text);

std::vector<Check> evaluate(const std::vector<Limit>& limits, const StepFigures& figures);
bool allPassed(const std::vector<Check>& checks);

std::string_view opText(Op op);
}  // namespace step_limits

}  // namespace pl::analysis
