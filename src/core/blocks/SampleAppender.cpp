/*
 * Tracks the write position of a recording: start() comes first, then beginBatch() before the
 * append() calls of each batch.
 */
#include "SampleAppender.h"

#include <algorithm>

namespace pl::blocks {

void SampleAppender::start(const ScopeSetup& setup)
{
    triggerMode_ = setup.AcquisitionMode == ScopeSetup::TriggerMode;
    period_ = samplePeriod(setup);
    length_ = recordLength(setup);
    count_ = triggerMode_ ? length_ : 0;
}

void SampleAppender::beginBatch(std::size_t n)
{
    if (!triggerMode_ || count_ < length_) return;
    store_.dropOldest(n);
    // With length_ 500 and n 3 the position falls to 497, so the batch fills slots 497 to 499.
    count_ -= std::min(n, count_);
}

std::size_t SampleAppender::append(const Sample& s)
{
    const std::size_t slot = std::min(count_, SampleStore::LastSlot);
    store_.store(slot, s);
    count_ = std::min(count_ + 1, length_);
    return slot;
}

}  // namespace pl::blocks
