#include "link/ReplyGather.h"

#include <algorithm>

namespace pl::link {

std::chrono::microseconds ReplyGather::next(long held, long missing, std::chrono::microseconds spent)
{
    using std::chrono::microseconds;
    if (held <= 0 || missing <= 0 || held <= before_) return microseconds(0);
    if (first_ < 0) first_ = held;
    before_ = held;
    microseconds wait = byteTime_ * missing;
    if (held > first_ && spent.count() > 0) {
        // A paced device sends slower than the line: wait at the pace seen so far.
        wait = std::max(wait, microseconds(missing * spent.count() / (held - first_)));
    }
    return std::min<microseconds>(wait + byteTime_, kCap);
}

}  // namespace pl::link
