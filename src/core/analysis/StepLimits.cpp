/*
 * Turns a comma-separated limit text into typed limits and tests measured step figures against
 * them. parse splits the text at commas, reads name, operator and number of each part in turn and
 * stops at the first error; contradiction then looks at the finished list as a whole. evaluate
 * takes the parsed limits with a set of figures and gives one Check per limit in the same order,
 * which allPassed folds into one verdict. Check ok() before using the limits, because a failed
 * parse leaves an empty list and an empty list passes.
 */
#include "analysis/StepLimits.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace pl::analysis {

namespace {

// The view shrinks over the caller's characters without copying, so the result lives only as long
// as the text it came from. Text made of nothing but spaces ends up empty. The casts to unsigned
// char are needed because std::isspace is undefined for negative char values.
std::string_view trim(std::string_view s)
{
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

bool sameName(std::string_view a, std::string_view b)
{
    // Equal lengths are settled first so that the loop can index b with a's positions.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

std::string figureNames()
{
    std::string names;
    for (const FigureInfo& info : figureTable()) {
        if (!names.empty()) names += ", ";
        names += info.name;
    }
    return names;
}

// The unit a bound may carry: "s" for times, "%" for the percentages.
std::string_view unitSymbol(const FigureInfo& info)
{
    return info.unit == "s" ? "s" : "%";
}

std::string bad(std::string_view part, const std::string& why)
{
    return "bad limit \"" + std::string(part) + "\": " + why;
}

// Limits on one figure that no value meets at once (t63<=0.5,t63>=1) would reject every valve.
std::string contradiction(const std::vector<step_limits::Limit>& limits)
{
    using Op = step_limits::Op;
    for (const step_limits::Limit& upper : limits) {
        if (upper.op != Op::Below && upper.op != Op::AtMost) continue;
        for (const step_limits::Limit& lower : limits) {
            if (lower.figure != upper.figure || (lower.op != Op::Above && lower.op != Op::AtLeast)) continue;
            const bool inclusive = upper.op == Op::AtMost && lower.op == Op::AtLeast;
            // Moves on when some value fits both: t63>=0.5 with t63<=0.5 leaves exactly 0.5 and is
            // accepted, while t63>0.5 with t63<=0.5 leaves nothing and is reported.
            if (lower.bound < upper.bound || (inclusive && lower.bound == upper.bound)) continue;
            return "contradictory limits \"" + upper.text + "\" and \"" + lower.text +
                   "\": no value meets both, so every valve would be rejected";
        }
    }
    return {};
}

}  // namespace

std::string_view step_limits::opText(Op op)
{
    switch (op) {
        case Op::Below:
            return "<";
        case Op::AtMost:
            return "<=";
        case Op::Above:
            return ">";
        case Op::AtLeast:
            return ">=";
    }
    return "?";
}

step_limits::Parsed step_limits::parse(std::string_view text)
{
    Parsed result;
    if (trim(text).empty()) {
        result.error = "no limits given";
        return result;
    }
    std::size_t start = 0;
    // The <= gives a trailing comma one more pass: for "t63<=1," start reaches text.size(), the
    // part comes out empty and the text is rejected.
    while (start <= text.size()) {
        const std::size_t comma = text.find(',', start);
        const std::size_t end = comma == std::string_view::npos ? text.size() : comma;
        const std::string_view part = trim(text.substr(start, end - start));
        start = end + 1;
        if (part.empty()) {
            result.error = "empty limit in \"" + std::string(text) + "\"";
            break;
        }

        std::size_t i = 0;
        while (i < part.size() && (std::isalnum(static_cast<unsigned char>(part[i])) || part[i] == '_')) {
            ++i;
        }
        const std::string_view name = part.substr(0, i);
        const FigureInfo* info = nullptr;
        for (const FigureInfo& candidate : figureTable()) {
            if (sameName(candidate.name, name)) info = &candidate;
        }
        if (name.empty()) {
            result.error = bad(part, "no figure name (one of " + figureNames() + ")");
            break;
        }
        if (info == nullptr) {
            result.error =
                bad(part, "unknown figure \"" + std::string(name) + "\" (one of " + figureNames() + ")");
            break;
        }

        std::string_view rest = trim(part.substr(i));
        Op op;
        // The two-character operators are tried first; otherwise "<=0.8" would match "<" and leave
        // "=0.8" as the number.
        if (rest.starts_with("<=")) {
            op = Op::AtMost;
            rest.remove_prefix(2);
        } else if (rest.starts_with(">=")) {
            op = Op::AtLeast;
            rest.remove_prefix(2);
        } else if (rest.starts_with("<")) {
            op = Op::Below;
            rest.remove_prefix(1);
        } else if (rest.starts_with(">")) {
            op = Op::Above;
            rest.remove_prefix(1);
        } else {
            result.error = bad(part, "expected <=, <, >= or > after \"" + std::string(name) + "\"");
            break;
        }

        rest = trim(rest);
        const std::string_view symbol = unitSymbol(*info);
        std::string_view numberText = rest;
        // Only the figure's own symbol is removed, so a figure in seconds written with "5%" keeps
        // the "%" and fails the number check below.
        if (numberText.ends_with(symbol))
            numberText = trim(numberText.substr(0, numberText.size() - symbol.size()));
        double bound = 0.0;
        const char* first = numberText.data();
        const char* last = first + numberText.size();
        // std::from_chars accepts a leading minus but no plus, so the plus is skipped by hand.
        if (!numberText.empty() && *first == '+') ++first;
        const auto [stop, ec] = std::from_chars(first, last, bound);
        // Keeps out the words inf and nan, which std::from_chars would read as numbers. "-inf"
        // gets past this test and is caught by isfinite.
        const bool digitFirst = first != last && (std::isdigit(static_cast<unsigned char>(*first)) ||
                                                  *first == '.' || *first == '-');
        // stop must reach last, so trailing characters are refused; ec covers a number too large
        // for a double, such as 1e999.
        if (numberText.empty() || !digitFirst || ec != std::errc() || stop != last || !std::isfinite(bound)) {
            const std::string shown = rest.empty() ? "nothing" : "\"" + std::string(rest) + "\"";
            result.error = bad(part, shown + " is not a number" + " (" + std::string(info->name) + " is in " +
                                         std::string(info->unit) + ")");
            break;
        }
        // Every figure is 0 or more (the deviation by its size), so a bound below 0 decides
        // nothing: an upper one rejects every valve, a lower one accepts every value.
        if (bound < 0.0) {
            const bool upper = op == Op::Below || op == Op::AtMost;
            result.error = bad(part, upper ? "a bound below 0 can never be met (" + std::string(info->name) +
                                                 " is never below 0)"
                                           : "a bound below 0 is always met (" + std::string(info->name) +
                                                 " is never below 0), so it checks nothing");
            break;
        }
        result.limits.push_back({info->figure, op, bound, std::string(part)});
        if (comma == std::string_view::npos) break;
    }
    if (result.ok()) result.error = contradiction(result.limits);
    // Limits read before the failing part are dropped, so a caller never gets half a list.
    if (!result.ok()) result.limits.clear();
    return result;
}

std::vector<step_limits::Check> step_limits::evaluate(const std::vector<Limit>& limits,
                                                      const StepFigures& figures)
{
    std::vector<Check> checks;
    for (const Limit& limit : limits) {
        Check c{limit, figureValue(figures, limit.figure), false};
        // Bounds are never negative after parse, so the signed deviation is compared by size: -3
        // against deviation<=1 becomes 3 and fails instead of passing.
        if (c.value && limit.figure == Figure::Deviation) c.value = std::abs(*c.value);
        if (c.value) {
            const double v = *c.value;
            switch (limit.op) {
                case Op::Below:
                    c.passed = v < limit.bound;
                    break;
                case Op::AtMost:
                    c.passed = v <= limit.bound;
                    break;
                case Op::Above:
                    c.passed = v > limit.bound;
                    break;
                case Op::AtLeast:
                    c.passed = v >= limit.bound;
                    break;
            }
        }
        checks.push_back(std::move(c));
    }
    return checks;
}

bool step_limits::allPassed(const std::vector<Check>& checks)
{
    // An empty list counts as passed, since the loop finds no failure.
    for (const Check& c : checks) {
        if (!c.passed) return false;
    }
    return true;
}

}  // namespace pl::analysis
