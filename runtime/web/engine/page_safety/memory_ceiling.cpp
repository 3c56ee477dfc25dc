// A ceiling on the memory of the engine's web processes, so that a page that
// keeps allocating is stopped before the desktop goes into swap.
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "runtime/web/engine/page_safety/memory_ceiling.h"
#include "runtime/web/engine/page_safety/memory_look.h"

namespace rt {
namespace {

using namespace std::chrono_literals;

// The engine frees caches at a third and (more of them) at half of the
// memory ceiling (kMemoryCeilingMiB), and stops the process itself at the
// ceiling, looking every ten seconds. At half it only hints its JavaScript
// collector that garbage may be waiting; at the ceiling it collects all of it
// before it gives up. That last collection cannot stand in for an earlier
// one: a film fed through Media Source at 20 Mbit/s, with the engine's
// limit at three quarters, still held more than that after it and was
// stopped at its 183rd second. What keeps a fed film's garbage down is the
// collector's own pace, which the engine's environment sets
// (web/engine_environment.cpp, JSC_forceRAMSize). Each look reads the whole
// of /proc/self/smaps (some 2,000 mappings while a video plays, 10-15 ms of
// the page's thread): looking once a second cost a resting results page
// about 1 % of a processor. This process keeps the ceiling itself, below.
constexpr double kConservativeThreshold = 0.35;
constexpr double kStrictThreshold = 0.5;
constexpr double kKillThreshold = 1.0;
constexpr double kEnginePollSeconds = 10.0;

// A process killed here is reported by the engine as crashed, a moment later.
constexpr auto kReportDelay = 5s;

constexpr const char* kWebProcessName = "WebKitWebProcess";

std::string read_first_line(const std::filesystem::path& file) {
    std::ifstream stream(file);
    std::string line;
    std::getline(stream, line);
    return line;
}

// Every process started under this one: the engine's helpers, the sandbox
// they run in and the processes within it.
void add_descendants(pid_t parent, std::vector<pid_t>& found) {
    std::error_code error;
    std::filesystem::path tasks = "/proc/" + std::to_string(parent) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream children(task.path() / "children");
        pid_t child = 0;
        while (children >> child) {
            found.push_back(child);
            add_descendants(child, found);
        }
    }
}

bool is_web_process(pid_t pid) {
    std::string name = read_first_line("/proc/" + std::to_string(pid) + "/comm");
    // The kernel keeps the first 15 characters of a process's name.
    return !name.empty() && std::string_view(kWebProcessName).starts_with(name);
}

long resident_mib(pid_t pid) {
    std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
    long size_pages = 0;
    long resident_pages = 0;
    statm >> size_pages >> resident_pages;
    return resident_pages * (sysconf(_SC_PAGESIZE) / 1024) / 1024;
}

}  // namespace

WebKitMemoryPressureSettings* new_memory_pressure_settings() {
    WebKitMemoryPressureSettings* memory = webkit_memory_pressure_settings_new();
    webkit_memory_pressure_settings_set_memory_limit(memory, kMemoryCeilingMiB);
    // Each threshold has to stay in order with the others as they are set.
    webkit_memory_pressure_settings_set_kill_threshold(memory, kKillThreshold);
    webkit_memory_pressure_settings_set_strict_threshold(memory, kStrictThreshold);
    webkit_memory_pressure_settings_set_conservative_threshold(memory, kConservativeThreshold);
    webkit_memory_pressure_settings_set_poll_interval(memory, kEnginePollSeconds);
    return memory;
}

MemoryCeiling::MemoryCeiling() {
    look_source_ = g_timeout_add(kLongestMemoryLook.count(), on_look, this);
}

MemoryCeiling::~MemoryCeiling() {
    g_source_remove(look_source_);
}

bool MemoryCeiling::stopped_for_memory(WebKitWebProcessTerminationReason reason) const {
    return reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ||
           (reason == WEBKIT_WEB_PROCESS_CRASHED && last_stop_ &&
            Clock::now() - *last_stop_ < kReportDelay);
}

// The next look comes sooner the closer the largest process is to the ceiling.
gboolean MemoryCeiling::on_look(gpointer data) {
    auto* ceiling = static_cast<MemoryCeiling*>(data);
    auto next =
        std::chrono::duration_cast<std::chrono::milliseconds>(ceiling->look_at_web_processes());
    ceiling->look_source_ = g_timeout_add(next.count(), on_look, ceiling);
    return G_SOURCE_REMOVE;
}

// Stops the web processes above the ceiling; the time until the next look.
MemoryCeiling::Clock::duration MemoryCeiling::look_at_web_processes() {
    std::vector<pid_t> descendants;
    add_descendants(getpid(), descendants);
    long largest = 0;
    for (pid_t pid : descendants) {
        if (!is_web_process(pid)) continue;
        long resident = resident_mib(pid);
        if (resident >= kMemoryCeilingMiB) {
            kill(pid, SIGKILL);
            last_stop_ = Clock::now();
        } else {
            largest = std::max(largest, resident);
        }
    }
    return next_memory_look(largest);
}

}  // namespace rt
