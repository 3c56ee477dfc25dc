#pragma once

#include <chrono>

#include "runtime/web/web_process_memory.h"

namespace rt {

// The longest time between two looks at the web processes' memory: the
// first look comes after it.
inline constexpr std::chrono::milliseconds kLongestMemoryLook{1000};

// When to look again, given the largest web process's resident memory now:
// sooner the closer it is to the ceiling, so that a page allocating as fast
// as pages can does not pass the ceiling by much before it is seen.
std::chrono::milliseconds next_memory_look(long largest_resident_mib);

}  // namespace rt
