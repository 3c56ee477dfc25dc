// The module's one entry point, which the run time's engine loader finds by
// name once it has loaded the module.
#include <dlfcn.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <iostream>

#include "runtime/web/engine/engine.h"
#include "runtime/web/web_engine.h"

namespace {

constexpr const char* kHelperFolder = "webkit2gtk-4.1";

bool is_executable(const std::filesystem::path& file) {
    return access(file.c_str(), X_OK) == 0 && std::filesystem::is_regular_file(file);
}

// The engine starts its web and network processes from helper programs in a
// folder fixed when it was built: <libdir>/webkit2gtk-4.1 beside its library,
// or <prefix>/libexec/webkit2gtk-4.1. It aborts the whole program when it
// cannot start them, so their absence has to be found out beforehand.
bool engine_helpers_present() {
    Dl_info library{};
    void* entry = reinterpret_cast<void*>(&webkit_web_view_new);
    if (dladdr(entry, &library) == 0 || library.dli_fname == nullptr) {
        return true;  // nothing to look at: leave it to the engine
    }
    std::filesystem::path library_folder = std::filesystem::path(library.dli_fname).parent_path();
    const std::array candidates{library_folder / kHelperFolder,
                                library_folder.parent_path() / "libexec" / kHelperFolder};
    return std::ranges::any_of(candidates, [](const std::filesystem::path& folder) {
        return is_executable(folder / "WebKitWebProcess") &&
               is_executable(folder / "WebKitNetworkProcess");
    });
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void tavik_create_web_engine(
    const rt::WebEngineInputs& inputs, std::unique_ptr<rt::WebEngine>* engine) {
    if (!engine_helpers_present()) {
        std::cerr << "tavik-search: the web engine's helper programs are missing\n";
        return;
    }
    *engine = std::make_unique<rt::Engine>(inputs);
}
