#pragma once

#include <chrono>
#include <span>

namespace rt {

// How long a web process may leave the page watch's question unanswered when
// an address is written before it is taken for hung and ended: a base bound
// grown with the machine's load per processor, or a few times the longest of
// the process's recent answers where that is longer, never past a ceiling.
std::chrono::steady_clock::duration hang_bound(
    std::span<const std::chrono::steady_clock::duration> recent_waits, double load_per_processor);

}  // namespace rt
