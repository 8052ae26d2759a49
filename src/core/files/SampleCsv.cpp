#include "files/SampleCsv.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "text/TextIds.h"
#include "text/Texts.h"

namespace pl::files {

namespace {

using blocks::ScopeSetup;
using List = blocks::ScopeSignalNames::List;

std::string channelName(const blocks::ScopeSignalNames& names, List list, std::int32_t signal,
                        unsigned fallbackText)
{
    const std::optional<int> number = names.textNumber(list, signal);
    return text::Texts::builtIn(number ? static_cast<unsigned>(*number) : fallbackText);
}

// The first and last index (inclusive) whose sample time lies in the window; empty when
// first > last.
struct IndexRange {
    double first;
    double last;
};

IndexRange indexRange(const ScopeSetup& setup, sample_csv::Window window)
{
    const double period = blocks::samplePeriod(setup);
    // Times are snapped to whole periods elsewhere; a thousandth of a period absorbs the
    // float rounding of a window end that sits exactly on a sample.
    const double slack = period * 1e-3;
    double lo = std::ceil((window.from - slack) / period);
    double hi = std::floor((window.to + slack) / period);
    if (setup.AcquisitionMode == ScopeSetup::TriggerMode) {
        // Time runs backwards from the oldest sample at AcquisitionTime.
        const double end = static_cast<double>(setup.AcquisitionTime);
        lo = std::ceil((end - window.to - slack) / period);
        hi = std::floor((end - window.from + slack) / period);
    }
    return {lo, hi};
}

constexpr List kCsvAnalogLists[4] = {List::AnalogChannel1, List::AnalogChannel2, List::AnalogChannel3,
                                     List::AnalogChannel4};

using CsvAnalogColumns = std::array<bool, 4>;

// A channel switched off ("none") holds no measurement: it gets no column, as it gets no trace.
CsvAnalogColumns csvAnalogColumns(const ScopeSetup& s, const blocks::ScopeSignalNames& names)
{
    const std::int32_t signals[4] = {s.AnalogChannel1Signal, s.AnalogChannel2Signal, s.AnalogChannel3Signal,
                                     s.AnalogChannel4Signal};
    CsvAnalogColumns shown{};
    for (unsigned k = 0; k < 4; ++k) shown[k] = !names.isNone(kCsvAnalogLists[k], signals[k]);
    return shown;
}

}  // namespace

std::string sample_csv::field(const std::string& text)
{
    if (text.find_first_of(",\"\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string sample_csv::header(const ScopeSetup& s, const blocks::ScopeSignalNames& names)
{
    const CsvAnalogColumns shown = csvAnalogColumns(s, names);
    const std::int32_t analogSignals[4] = {s.AnalogChannel1Signal, s.AnalogChannel2Signal,
                                           s.AnalogChannel3Signal, s.AnalogChannel4Signal};
    const std::int32_t binarySignals[4] = {s.BinaryChannel1Signal, s.BinaryChannel2Signal,
                                           s.BinaryChannel3Signal, s.BinaryChannel4Signal};
    // Each header names its unit, so a spreadsheet or a plot tool labels its axes right.
    std::string out = "time [s]";
    for (unsigned k = 0; k < 4; ++k) {
        if (!shown[k]) continue;
        out += "," +
               field(channelName(names, kCsvAnalogLists[k], analogSignals[k], text::id::AnalogChannel1 + k) +
                     " [%]");
    }
    for (unsigned k = 0; k < 4; ++k) {
        out += "," + field(channelName(names, List::Binary, binarySignals[k], text::id::BinaryChannel1 + k) +
                           " [0/1]");
    }
    return out;
}

std::string sample_csv::text(const ScopeSetup& setup, const blocks::SampleStore& store,
                             const blocks::ScopeSignalNames& names, std::size_t sampleCount, Window window)
{
    std::string out = header(setup, names);
    out += '\n';
    const std::size_t count = std::min(sampleCount, blocks::SampleStore::Slots);
    const IndexRange range = indexRange(setup, window);
    const CsvAnalogColumns shown = csvAnalogColumns(setup, names);
    if (count == 0 || !(range.first <= range.last) || range.last < 0.0) return out;
    const auto first = static_cast<std::size_t>(std::max(range.first, 0.0));
    const std::size_t last =
        range.last >= static_cast<double>(count - 1) ? count - 1 : static_cast<std::size_t>(range.last);
    out.reserve(out.size() + (last - first + 1) * 64);
    for (std::size_t i = first; i <= last; ++i) {
        const blocks::Sample sample = store.sampleAt(i);
        char line[256];
        int n = std::snprintf(line, sizeof line, "%.3f", blocks::sampleTime(setup, i));
        if (sample.isGap()) {
            // No sample arrived here: an empty field in every column, as a long-term log's
            // export marks its gaps.
            out += line;
            for (unsigned k = 0; k < 4; ++k) out += shown[k] ? "," : "";
            out += ",,,,\n";
            continue;
        }
        for (unsigned k = 0; k < 4; ++k) {
            if (!shown[k]) continue;
            n += std::snprintf(line + n, sizeof line - static_cast<std::size_t>(n), ",%.3f",
                               double{sample.analog[k]});
        }
        for (std::int32_t b : sample.binary) {
            n += std::snprintf(line + n, sizeof line - static_cast<std::size_t>(n), ",%d",
                               static_cast<int>(b));
        }
        out += line;
        out += '\n';
    }
    return out;
}

}  // namespace pl::files
