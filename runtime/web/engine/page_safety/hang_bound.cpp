#include "runtime/web/engine/page_safety/hang_bound.h"

#include <algorithm>

namespace rt {
namespace {

using namespace std::chrono_literals;
using Duration = std::chrono::steady_clock::duration;

// A page that is busy but still answering comes back well within it; the
// fresh process then still has the rest of the second that a search may take
// to reach the service.
constexpr auto kHangBound = 400ms;
// On a loaded machine a healthy process answers late too: the bound grows
// with the machine's load per processor, and a process that took long over
// its recent answers gets this many times its longest one, up to the
// ceiling, before it is taken for hung. A hung page's process answered at its
// usual pace until it hung, so on a quiet machine the bound stays its own.
constexpr int kSlowAnswerMargin = 3;
constexpr auto kLongestHangBound = 5s;

}  // namespace

Duration hang_bound(std::span<const Duration> recent_waits, double load_per_processor) {
    Duration longest_wait{};
    for (Duration wait : recent_waits) longest_wait = std::max(longest_wait, wait);
    auto for_load =
        std::chrono::duration_cast<Duration>(kHangBound * std::max(1.0, load_per_processor));
    Duration bound = std::max(for_load, kSlowAnswerMargin * longest_wait);
    return std::min<Duration>(bound, kLongestHangBound);
}

}  // namespace rt
