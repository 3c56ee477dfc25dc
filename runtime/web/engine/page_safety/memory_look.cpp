/*
 * Picks the wait before the next memory look from the room left under the ceiling, assuming the
 * fastest possible growth, kept between 50 ms and kLongestMemoryLook.
 */
#include "runtime/web/engine/page_safety/memory_look.h"

#include <algorithm>

namespace rt {
namespace {

using namespace std::chrono_literals;

constexpr long kFastestGrowthMiBPerSecond = 2048;
constexpr auto kShortestLook = 50ms;

}  // namespace

std::chrono::milliseconds next_memory_look(long largest_resident_mib) {
    // With 1024 MiB of room left, 1024 * 1000 / 2048 gives 500 ms; no room, or negative room, is
    // clamped up to 50 ms.
    auto room = std::chrono::milliseconds((kMemoryCeilingMiB - largest_resident_mib) * 1000 /
                                          kFastestGrowthMiBPerSecond);
    return std::clamp<std::chrono::milliseconds>(room, kShortestLook, kLongestMemoryLook);
}

}  // namespace rt
