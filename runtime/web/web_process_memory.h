#pragma once

namespace rt {

// The ceiling on one web process's resident memory. The web process holds
// about 170 MiB on the sample service's results pages, 240-280 MiB while its
// play pages play their MP4, WebM and HLS clips, and 250 MiB on a heavy page
// of 200 pictures with a 720p video playing. 1 GiB leaves such pages more
// than three times their room, and still stops a page that keeps allocating
// long before a desktop with a few GiB goes into swap. The engine module
// keeps it; the engine's environment sizes the web process's JavaScript heap
// to it.
inline constexpr long kMemoryCeilingMiB = 1024;

}  // namespace rt
