#include "runtime/web/engine/web_context.h"

#include "runtime/web/engine/page_safety/memory_ceiling.h"
#include "runtime/web/engine/web_data.h"

namespace rt {

std::shared_ptr<WebContext> WebContext::shared(bool sandbox_usable) {
    static std::weak_ptr<WebContext> live;
    std::shared_ptr<WebContext> context = live.lock();
    if (context && context->sandboxed() == sandbox_usable) return context;
    context = std::make_shared<WebContext>(sandbox_usable);
    live = context;
    return context;
}

// Web data (cookies, cache, local storage) as web_data.h keeps it. The
// engine stops a web process whose memory passes the ceiling that page
// safety sets.
WebContext::WebContext(bool sandbox_usable) : sandboxed_(sandbox_usable) {
    WebKitMemoryPressureSettings* memory = new_memory_pressure_settings();
    WebKitWebsiteDataManager* web_data = new_website_data_manager();
    context_ =
        WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", web_data,
                                        "memory-pressure-settings", memory, nullptr));
    g_object_unref(web_data);
    webkit_memory_pressure_settings_free(memory);
    webkit_web_context_set_cache_model(context_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    webkit_web_context_set_sandbox_enabled(context_, sandbox_usable);
}

WebContext::~WebContext() {
    g_object_unref(context_);
}

}  // namespace rt
