#pragma once

#include <webkit2/webkit2.h>

#include <chrono>
#include <optional>

namespace rt {

// The engine's own watch of its web processes' memory, for a new context:
// it stops a web process whose memory passes the ceiling. The caller frees
// them (webkit_memory_pressure_settings_free).
WebKitMemoryPressureSettings* new_memory_pressure_settings();

// The same ceiling kept by this process: the engine looks from the page's own
// thread, so a script that allocates without ever returning is not seen by
// it. While this exists it looks at the engine's web processes and stops
// those above the ceiling.
class MemoryCeiling {
  public:
    MemoryCeiling();
    ~MemoryCeiling();
    MemoryCeiling(const MemoryCeiling&) = delete;
    MemoryCeiling& operator=(const MemoryCeiling&) = delete;

    // Whether a web process that ended was stopped for its memory, by the
    // engine or by this ceiling.
    bool stopped_for_memory(WebKitWebProcessTerminationReason reason) const;

  private:
    using Clock = std::chrono::steady_clock;

    static gboolean on_look(gpointer ceiling);
    Clock::duration look_at_web_processes();

    guint look_source_ = 0;
    std::optional<Clock::time_point> last_stop_;
};

}  // namespace rt
