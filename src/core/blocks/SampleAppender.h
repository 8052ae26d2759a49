#pragma once
#include <cstddef>

#include "SampleStore.h"
#include "ScopeSetup.h"

namespace pl::blocks {

// Fills a store as samples arrive. In step and ramp mode samples go to 0, 1, 2, ... up to the
// record length. In trigger mode the store starts full (write position = record length): a
// batch of n samples arriving at the end first drops the oldest n, so the store always holds
// the newest record-length samples, newest last.
class SampleAppender {
public:
    explicit SampleAppender(SampleStore& store) : store_(store) {}

    // Starts a recording with the set-up's mode, period and record length.
    void start(const ScopeSetup& setup);

    // Announces a batch of n samples: in trigger mode, when the store is full, drops the
    // oldest n first (at most the whole record).
    void beginBatch(std::size_t n);

    // Writes one sample at the write position and returns the slot it went to; the position
    // then moves on, but not past the record length.
    std::size_t append(const Sample& s);
    // The same for a sample that was spoiled on the way: its slot holds the gap marker.
    std::size_t appendGap() { return append(Sample::gap()); }

    std::size_t count() const { return count_; }
    std::size_t length() const { return length_; }
    float period() const { return period_; }

private:
    SampleStore& store_;
    bool triggerMode_ = false;
    std::size_t length_ = 0;
    std::size_t count_ = 0;
    float period_ = 0.004f;
};

}  // namespace pl::blocks
