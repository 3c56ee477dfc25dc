/*
 * Watches one view's load events and title changes, and reports one text to the listener for each
 * finished load that committed. A load start clears the committed flag and any pending title wait.
 * A finish after a commit reports the title at once, or it arms a timer that a later title change
 * or the timeout then ends. title_wait_ is the only sign that a report is pending, so a title
 * change with no wait armed reports nothing.
 */
#include "runtime/web/engine/accessibility/page_load_notices.h"

#include <utility>

namespace rt {
namespace {

// The engine may tell a page's title a moment after the page has finished
// (seen when the same page is loaded twice in a row); a page with no title
// at all is named by its address after this long.
constexpr guint kTitleWaitMilliseconds = 500;

bool has_text(const char* text) {
    return text != nullptr && *text != '\0';
}

}  // namespace

PageLoadNotices::PageLoadNotices(WebKitWebView* view) : view_(view) {
    g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
    g_signal_connect(view_, "notify::title", G_CALLBACK(on_title_changed), this);
}

PageLoadNotices::~PageLoadNotices() {
    // The pending timer's data is this object, so the timer must be removed before the object
    // goes, and so must the signal handlers.
    stop_waiting_for_title();
    g_signal_handlers_disconnect_by_data(view_, this);
}

void PageLoadNotices::set_listener(std::function<void(const std::string&)> listener) {
    listener_ = std::move(listener);
}

void PageLoadNotices::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer notices) {
    auto* self = static_cast<PageLoadNotices*>(notices);
    if (event == WEBKIT_LOAD_STARTED) {
        self->load_committed_ = false;
        // A wait left over from the previous page must not fire once a new load has begun.
        self->stop_waiting_for_title();
    }
    if (event == WEBKIT_LOAD_COMMITTED) self->load_committed_ = true;
    if (event == WEBKIT_LOAD_FINISHED && self->load_committed_) self->finished();
}

void PageLoadNotices::finished() {
    const char* address = webkit_web_view_get_uri(view_);
    if (!has_text(address) || g_strcmp0(address, "about:blank") == 0) return;
    const char* title = webkit_web_view_get_title(view_);
    if (has_text(title)) return tell(title);
    // Removing any earlier wait keeps at most one timer armed if a second finish comes before the
    // timeout.
    stop_waiting_for_title();
    title_wait_ = g_timeout_add(kTitleWaitMilliseconds, on_no_title, this);
}

void PageLoadNotices::on_title_changed(WebKitWebView* view, GParamSpec*, gpointer notices) {
    auto* self = static_cast<PageLoadNotices*>(notices);
    const char* title = webkit_web_view_get_title(view);
    // A title that arrives with no wait armed, such as one set while the page is still loading, is
    // left alone. An empty title keeps the wait running.
    if (self->title_wait_ == 0 || !has_text(title)) return;
    self->stop_waiting_for_title();
    self->tell(title);
}

gboolean PageLoadNotices::on_no_title(gpointer notices) {
    auto* self = static_cast<PageLoadNotices*>(notices);
    // This is cleared before telling, because returning G_SOURCE_REMOVE ends this source and its
    // id must not be removed again later.
    self->title_wait_ = 0;
    self->tell(webkit_web_view_get_uri(self->view_));
    return G_SOURCE_REMOVE;
}

void PageLoadNotices::tell(const char* title_or_address) {
    // The address may be empty as well; nothing is told then.
    if (listener_ && has_text(title_or_address)) listener_(title_or_address);
}

void PageLoadNotices::stop_waiting_for_title() {
    if (title_wait_ != 0) g_source_remove(title_wait_);
    title_wait_ = 0;
}

}  // namespace rt
