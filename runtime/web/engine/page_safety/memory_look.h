#pragma once

#include <chrono>

namespace rt {

// The ceiling on one web process's resident memory. The web process holds
// about 170 MiB on the sample service's results pages, 240-280 MiB while its
// play pages play their MP4, WebM and HLS clips, and 250 MiB on a heavy page
// of 200 pictures with a 720p video playing. 1 GiB leaves such pages more
// than three times their room, and still stops a page that keeps allocating
// long before a desktop with a few GiB goes into swap.
inline constexpr long kMemoryCeilingMiB = 1024;

// The longest time between two looks at the web processes' memory: the
// first look comes after it.
inline constexpr std::chrono::milliseconds kLongestMemoryLook{1000};

// When to look again, given the largest web process's resident memory now:
// sooner the closer it is to the ceiling, so that a page allocating as fast
// as pages can does not pass the ceiling by much before it is seen.
std::chrono::milliseconds next_memory_look(long largest_resident_mib);

}  // namespace rt
