#include "runtime/web/engine_environment.h"

#include <glib.h>

#include <algorithm>
#include <vector>

namespace rt {
namespace {

struct Variable {
    const char* name;
    std::string value;
};

constexpr const char* kRenderNodePrefix = "renderD";
constexpr const char* kNoRenderNode = "/dev/null";

std::vector<Variable> engine_variables() {
    return {
        // The program has OpenGL off in GTK (see the run time's start), so the
        // engine hands the view its pages as ordinary images rather than GL
        // buffers; with GL buffers it would first look for GL in vain, warn,
        // and leave unpainted strips at the view's edge.
        {"WEBKIT_DISABLE_DMABUF_RENDERER", "1"},
        // Told which graphics device its web process may use, the engine does
        // not set up the GL driver in this process just to ask it; that set-up
        // costs the window 100 ms and this process a fifth of its memory.
        {"WEBKIT_WEB_RENDER_DEVICE_FILE", engine_render_node("/dev/dri")},
        // The engine's web process still sets up the GL driver, which would
        // keep a shader cache in the user's cache folder; the program writes
        // nothing there.
        {"MESA_SHADER_CACHE_DISABLE", "true"},
    };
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

void set_engine_environment() {
    for (const Variable& variable : engine_variables()) {
        if (g_getenv(variable.name) != nullptr) continue;
        g_setenv(variable.name, variable.value.c_str(), TRUE);
        set_here().emplace_back(variable.name);
    }
}

std::span<const std::string> engine_environment_set_here() {
    return set_here();
}

}  // namespace rt
