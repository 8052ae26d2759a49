#pragma once
#include <cstddef>
#include <limits>
#include <string>

#include "blocks/SampleStore.h"
#include "blocks/ScopeSetup.h"
#include "blocks/ScopeSignalNames.h"

namespace pl::files {

// A time window in seconds, both ends included; the default takes every sample.
struct SampleTimeWindow {
    double from = -std::numeric_limits<double>::infinity();
    double to = std::numeric_limits<double>::infinity();
};

// A recording as comma-separated text: a header row (time and the channel names in the
// built-in texts, each with its unit; an analog channel switched off has no column) and one
// row per sample, times by the sample store's rule for the set-up's mode; a gap (a sample
// spoiled on the line) is its time and empty fields. The desktop program's data export and
// the command-line recording both write
// it, so one file looks the same whoever wrote it.
namespace sample_csv {
using Window = SampleTimeWindow;

// Rows for the first sampleCount samples whose time lies in the window, in store order
// (oldest first in every mode).
std::string text(const blocks::ScopeSetup& setup, const blocks::SampleStore& store,
                 const blocks::ScopeSignalNames& names, std::size_t sampleCount, Window window = {});

// The header row without its line end.
std::string header(const blocks::ScopeSetup& setup, const blocks::ScopeSignalNames& names);

// A field quoted as CSV needs it (comma, quote or line break inside).
std::string field(const std::string& text);
}  // namespace sample_csv

}  // namespace pl::files
