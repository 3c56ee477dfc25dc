/*
 * Tells a listener, once for each main-frame load that has committed and finished, the page's
 * title, or its address when the title is missing or empty. A view with no address, or on
 * about:blank, is not reported. The view's load-changed signal drives it all; the listener may be
 * set at any time, each call replacing the last, and nothing is told while none is set.
 */
#include "runtime/web/engine/page_load_notices.h"

#include <utility>

namespace rt {

PageLoadNotices::PageLoadNotices(WebKitWebView* view) : view_(view) {
    g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
}

PageLoadNotices::~PageLoadNotices() {
    g_signal_handlers_disconnect_by_data(view_, this);
}

void PageLoadNotices::set_listener(std::function<void(const std::string&)> listener) {
    listener_ = std::move(listener);
}

void PageLoadNotices::on_load_changed(WebKitWebView* view, WebKitLoadEvent event,
                                      gpointer notices) {
    auto* self = static_cast<PageLoadNotices*>(notices);
    // A load that fails before it commits still reports finished, and this flag keeps such a load
    // from being told.
    if (event == WEBKIT_LOAD_STARTED) self->load_committed_ = false;
    if (event == WEBKIT_LOAD_COMMITTED) self->load_committed_ = true;
    if (event != WEBKIT_LOAD_FINISHED || !self->load_committed_ || !self->listener_) return;
    const char* address = webkit_web_view_get_uri(view);
    if (address == nullptr || g_strcmp0(address, "about:blank") == 0) return;
    const char* title = webkit_web_view_get_title(view);
    self->listener_(title != nullptr && *title != '\0' ? title : address);
}

}  // namespace rt
