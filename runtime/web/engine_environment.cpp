#include "runtime/web/engine_environment.h"

#include <glib.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "runtime/process/program_folder.h"
#include "runtime/web/web_process_memory.h"

#ifndef TAVIK_ENGINE_MODULE_FOLDER
#define TAVIK_ENGINE_MODULE_FOLDER "."
#endif
#ifndef TAVIK_SOUND_WAIT_FOLDER
#define TAVIK_SOUND_WAIT_FOLDER "gstreamer"
#endif

namespace rt {
namespace {

struct Variable {
    const char* name;
    std::string value;
};

constexpr const char* kRenderNodePrefix = "renderD";
constexpr const char* kNoRenderNode = "/dev/null";
// Kernel drivers that give a render node but no GPU: GL on them is Mesa's
// software renderer, as with no render node at all.
constexpr std::array<std::string_view, 2> kDriversWithoutGpu{"vgem", "vkms"};

// How much later than their time the engine's players play their sound: what
// the picture takes to reach the screen after the engine's video sink hands a
// frame over, measured from outside (bench/run --sections sync): 40-60 ms in
// the window, 100-180 ms on the whole screen composited in software, where
// the sound came that far ahead of the picture. 120 ms puts both within what
// people take for in step (at most 45 ms ahead, 125 ms behind) on such a
// machine. Where the whole screen is quicker (a GPU), the sound is later
// than the picture by at most the wait less the frame's way to the screen,
// which in this engine is never nil: under 125 ms.
constexpr int kSoundWaitMs = 120;

// The plug-in's tracer, which has the sound wait (sound_wait_plugin.cpp),
// and where GStreamer finds it; the engine's sandbox lets its web processes
// read the folders GST_PLUGIN_PATH names. Both or neither: a person who has
// set GStreamer's plug-in path or tracers of their own keeps them as they are.
void add_sound_wait(std::vector<Variable>& variables) {
    if (g_getenv("GST_PLUGIN_PATH") != nullptr || g_getenv("GST_PLUGIN_PATH_1_0") != nullptr ||
        g_getenv("GST_TRACERS") != nullptr) {
        return;
    }
    const std::optional<std::filesystem::path> program = program_folder();
    if (!program) return;
    const std::optional<std::filesystem::path> folder = engine_sound_wait_folder(*program);
    if (!folder) return;
    variables.push_back({"GST_PLUGIN_PATH", folder->string()});
    variables.push_back({"GST_TRACERS", "taviksoundwait(ms=" + std::to_string(kSoundWaitMs) + ")"});
}

std::vector<Variable> engine_variables() {
    const std::string render_node = engine_render_node("/dev/dri");
    std::vector<Variable> variables{
        // Told which graphics device its web process may use, the engine does
        // not open an EGL display in this process just to ask it.
        {"WEBKIT_WEB_RENDER_DEVICE_FILE", render_node},
        // The engine's web process still sets up the GL driver, which would
        // keep a shader cache in the user's cache folder; the program writes
        // nothing there.
        {"MESA_SHADER_CACHE_DISABLE", "true"},
        // Each time a page turns composited (a fullscreen <video>) the web
        // process starts new threads, and the C library gives each new one a
        // malloc arena of its own, up to eight per core; what the GL driver
        // allocated there stays resident once the threads end, some 30 MiB a
        // time. With two arenas the threads share them and the process
        // levels off after a few spells instead of growing towards its
        // memory ceiling.
        {"MALLOC_ARENA_MAX", "2"},
        // The engine's user agent names Safari, so film sites' players take
        // Safari's path: where the browser says it plays HLS (or DASH), they
        // hand the playlist to the <video> element itself (a <source> child,
        // video.src). The engine's own HLS and DASH (GStreamer's hlsdemux
        // and dashdemux) are off unless asked for; then DPlayer and a plain
        // <video> of a .m3u8 never start, and video.js falls back on its own
        // Media Source engine, which stalls in this engine at the start,
        // seeking again and again. On, they play through the engine's network process (its
        // proxy, cookies, cache); players that bring hls.js, dash.js or
        // shaka-player still use those.
        {"WEBKIT_GST_ENABLE_HLS_SUPPORT", "1"},
        {"WEBKIT_GST_ENABLE_DASH_SUPPORT", "1"},
        // The engine pauses a muted video that leaves the viewport and means
        // to resume it when it comes back, but the resume only notes the
        // state to restore, then forgets it: the video stays still while its
        // element says it plays. A player that reflows into the whole screen
        // (video.js) takes its video out of view for a moment and freezes.
        // Muted videos out of view play on instead.
        {"WEBKIT_GST_ALLOW_PLAYBACK_OF_INVISIBLE_VIDEOS", "1"},
        // A Media Source buffer keeps what was played until it holds its
        // quota, some 300 MiB of video in this engine (the quota cannot be
        // set on this port), and the web process holds about twice what its
        // buffers hold: hls.js with its default settings keeps all it played,
        // and at 20 Mbit/s the page reached the memory ceiling within four
        // minutes of film. Past this many frames a buffer drops what lies
        // more than a few seconds behind the playing position before it takes
        // more: a minute of video at 30 frames a second, 150 MB at 20 Mbit/s,
        // what other browsers keep; 38 s of AAC sound. An append that finds
        // nothing behind to drop is refused as over quota, which players
        // answer by buffering less ahead.
        {"MSE_BUFFER_SAMPLES_EVICTION_THRESHOLD", "1800"},
        // The JavaScript collector lets garbage pile up in proportion to the
        // machine's memory: on a machine of several GiB, until the heap
        // has doubled. A film fed through Media Source (hls.js) leaves its
        // segments behind as garbage, 5 MB every two seconds at 20 Mbit/s,
        // and the page's live heap (what is buffered, the player) is already
        // a few hundred MiB: on the whole screen the web process climbed
        // to the memory ceiling in two to three minutes of film. The web
        // process has the ceiling's memory to live in, so the collector is
        // told that much, and collects once the heap has grown by a half
        // (a quarter past 512 MiB): same film, the tree stayed at 630-790
        // MiB.
        {"JSC_forceRAMSize", std::to_string(kMemoryCeilingMiB * 1024 * 1024)},
    };
    // The sound server names a stream and shows its icon by its client's
    // properties, which the engine's web process gives as its own program
    // name and no icon. The sound library reads these from the environment:
    // the streams show the desktop entry's name and the program's icon
    // (named as the program; unknown before the toolkit is set up), in the
    // desktop's volume controls too.
    variables.push_back({"PULSE_PROP_OVERRIDE_application.name", TAVIK_APP_NAME});
    const char* icon = g_get_prgname();
    if (icon != nullptr) variables.push_back({"PULSE_PROP_OVERRIDE_application.icon_name", icon});
    add_sound_wait(variables);
    // Without a GPU the engine composites a page (a fullscreen <video>) with
    // the software GL renderer, reads it back and would hand it over as a
    // GPU buffer, which this process would first have to set up an EGL
    // display for: it reaches the view as shared memory instead. With a GPU
    // the engine composites there and hands over the GPU buffer itself, the
    // way that copies nothing.
    if (!engine_renders_on_gpu(render_node, "/sys/class/drm"))
        variables.push_back({"WEBKIT_DMABUF_RENDERER_FORCE_SHM", "1"});
    return variables;
}

bool switched_on(const char* variable) {
    const char* value = g_getenv(variable);
    return value != nullptr && g_strcmp0(value, "0") != 0;
}

std::vector<std::string>& set_here() {
    static std::vector<std::string> names;
    return names;
}

}  // namespace

std::string engine_render_node(const std::filesystem::path& device_folder) {
    std::vector<std::filesystem::path> nodes;
    std::error_code unreadable;
    for (const auto& entry : std::filesystem::directory_iterator(device_folder, unreadable)) {
        if (entry.path().filename().string().starts_with(kRenderNodePrefix))
            nodes.push_back(entry.path());
    }
    if (nodes.empty()) return kNoRenderNode;
    return std::ranges::min(nodes).string();
}

bool engine_renders_on_gpu(const std::string& render_node,
                           const std::filesystem::path& drm_class_folder) {
    if (render_node == kNoRenderNode) return false;
    std::error_code unreadable;
    const std::filesystem::path driver = std::filesystem::read_symlink(
        drm_class_folder / std::filesystem::path(render_node).filename() / "device" / "driver",
        unreadable);
    if (unreadable) return false;
    return std::ranges::find(kDriversWithoutGpu, driver.filename().string()) ==
           kDriversWithoutGpu.end();
}

std::optional<std::filesystem::path> engine_sound_wait_folder(
    const std::filesystem::path& program_folder) {
    const std::array candidates{
        program_folder / TAVIK_SOUND_WAIT_FOLDER,
        program_folder / TAVIK_ENGINE_MODULE_FOLDER / TAVIK_SOUND_WAIT_FOLDER};
    std::error_code error;
    for (const std::filesystem::path& candidate : candidates) {
        if (std::filesystem::is_directory(candidate, error)) return candidate.lexically_normal();
    }
    return std::nullopt;
}

void set_engine_environment() {
    for (const Variable& variable : engine_variables()) {
        if (g_getenv(variable.name) != nullptr) continue;
        g_setenv(variable.name, variable.value.c_str(), TRUE);
        set_here().emplace_back(variable.name);
    }
}

// With its DMA-BUF renderer off (the person's choice) the engine hands
// frames over as X pixmaps instead.
bool engine_frames_in_shared_memory() {
    return switched_on("WEBKIT_DMABUF_RENDERER_FORCE_SHM") &&
           !switched_on("WEBKIT_DISABLE_DMABUF_RENDERER");
}

std::span<const std::string> engine_environment_set_here() {
    return set_here();
}

}  // namespace rt
