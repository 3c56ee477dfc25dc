#include "runtime/web/engine/web_context.h"

#include "runtime/web/engine/page_safety/memory_ceiling.h"

namespace rt {

std::shared_ptr<WebContext> WebContext::shared(bool sandbox_usable) {
    static std::weak_ptr<WebContext> live;
    std::shared_ptr<WebContext> context = live.lock();
    if (context && context->sandboxed() == sandbox_usable) return context;
    context = std::make_shared<WebContext>(sandbox_usable);
    live = context;
    return context;
}

// The program keeps no state of its own, so web data (cookies, cache, local
// storage) lives in memory only. The engine stops a web process whose memory
// passes the ceiling that page safety sets.
WebContext::WebContext(bool sandbox_usable) : sandboxed_(sandbox_usable) {
    WebKitMemoryPressureSettings* memory = new_memory_pressure_settings();
    WebKitWebsiteDataManager* in_memory = webkit_website_data_manager_new_ephemeral();
    context_ =
        WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", in_memory,
                                        "memory-pressure-settings", memory, nullptr));
    g_object_unref(in_memory);
    webkit_memory_pressure_settings_free(memory);
    webkit_web_context_set_cache_model(context_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    webkit_web_context_set_sandbox_enabled(context_, sandbox_usable);
}

WebContext::~WebContext() {
    g_object_unref(context_);
}

}  // namespace rt
