/*
 * Condenses the samples of a time range into n columns, each with the minimum and maximum of four
 * byte channels and the OR and AND of a fifth byte. A chunk that falls wholly into one column is
 * merged from its stored summary; the others are read frame by frame.
 */
#include "logfile/LogColumns.h"

#include <algorithm>

namespace pl::logfile {

namespace {
void mergeLogColumn(LogColumn& col, const std::uint8_t* mn, const std::uint8_t* mx, std::uint8_t bor,
                    std::uint8_t band)
{
    // The first contribution is copied, since a minimum and an AND need a real starting value.
    if (!col.any) {
        col.any = true;
        std::copy(mn, mn + 4, col.min.begin());
        std::copy(mx, mx + 4, col.max.begin());
        col.binaryOr = bor;
        col.binaryAnd = band;
        return;
    }
    for (std::size_t c = 0; c < 4; ++c) {
        col.min[c] = std::min(col.min[c], mn[c]);
        col.max[c] = std::max(col.max[c], mx[c]);
    }
    col.binaryOr |= bor;
    col.binaryAnd &= band;
}
}  // namespace

LogColumnSet logColumns(LogReader& reader, std::int64_t from, std::int64_t to, int n)
{
    LogColumnSet out;
    // Also keeps span, the divisor below, above zero.
    if (n <= 0 || to <= from) return out;
    out.columns.assign(static_cast<std::size_t>(n), LogColumn{});
    const std::int64_t span = to - from;
    const auto columnOf = [&](std::int64_t t) {
        // With from = 0, to = 1000 and n = 4, t = 250 falls into column 1 and t = 999 into column
        // 3.
        return static_cast<std::size_t>(std::clamp<std::int64_t>((t - from) * n / span, 0, n - 1));
    };
    const auto& chunks = reader.chunks();
    const std::int64_t period = reader.header().periodUs;
    for (std::size_t i = reader.chunkAt(from); i < chunks.size() && chunks[i].t0 < to; ++i) {
        const ChunkInfo& c = chunks[i];
        const std::int64_t end = reader.chunkEnd(c);
        const std::int64_t last = end - period;  // time of its last sample
        // A chunk that crosses from or to cannot use its summary, which would bring in samples
        // outside the range.
        if (c.t0 >= from && last < to && columnOf(c.t0) == columnOf(last)) {
            mergeLogColumn(out.columns[columnOf(c.t0)], c.min.data(), c.max.data(), c.binaryOr, c.binaryAnd);
            continue;
        }
        const std::uint8_t* frames = reader.frames(i);
        if (frames == nullptr) {
            // The other chunks are still merged, so the result is partial.
            out.damaged = true;
            continue;
        }
        // Only the samples inside [from, to).
        const std::int64_t first = c.t0 >= from ? 0 : (from - c.t0 + period - 1) / period;
        // Both bounds round up: with t0 = 0 and a period of 10, to = 25 stops after sample 2 (time
        // 20), and from = 25 starts at sample 3.
        const std::int64_t stop = std::min<std::int64_t>(c.count, (to - c.t0 + period - 1) / period);
        for (std::int64_t k = first; k < stop; ++k) {
            const std::uint8_t* f = frames + k * static_cast<std::int64_t>(kFrameBytes);
            mergeLogColumn(out.columns[columnOf(c.t0 + k * period)], f, f, f[4], f[4]);
        }
    }
    return out;
}

}  // namespace pl::logfile
