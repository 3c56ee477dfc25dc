#include "runtime/web/engine/loading/page_loader.h"

#include <algorithm>
#include <string>

#include "runtime/web/engine/loading/asked_address.h"
#include "runtime/web/engine/page_safety/page_watch.h"

namespace rt {

PageLoader::PageLoader(WebKitWebView* view, const AskedAddress& asked, PageWatch& watch)
    : view_(view), asked_(asked), watch_(watch) {
    watch_.set_listener([this](PageWatch::News news) {
        if (news == PageWatch::News::settled) {
            stop_awaiting();
        } else if (awaiting_answer_) {
            // Not from within the engine's own notification: it goes on with
            // the process.
            if (deadline_source_ != 0) g_source_remove(deadline_source_);
            deadline_source_ = g_idle_add(on_deadline, this);
        }
    });
}

PageLoader::~PageLoader() {
    watch_.set_listener(nullptr);
    stop_awaiting();
}

void PageLoader::load_asked_address() {
    stop_awaiting();
    if (watch_.taken_for_hung()) {
        load_in_fresh_process();
        return;
    }
    webkit_web_view_load_uri(view_, asked_.address().c_str());
    // The page may have frozen just now: until it shows that it still runs,
    // the address is kept for a fresh process.
    awaiting_answer_ = true;
    const auto left = watch_.time_left_to_answer();
    if (!left) return;  // a process still starting up is not judged by its answers
    const auto bound = std::chrono::ceil<std::chrono::milliseconds>(*left);
    deadline_source_ = g_timeout_add(std::max<long>(bound.count(), 0), on_deadline, this);
}

gboolean PageLoader::on_deadline(gpointer data) {
    auto* loader = static_cast<PageLoader*>(data);
    loader->deadline_source_ = 0;
    loader->load_in_fresh_process();
    return G_SOURCE_REMOVE;
}

// The address is copied: ending the process may run handlers of the view's.
void PageLoader::load_in_fresh_process() {
    stop_awaiting();
    const std::string address = asked_.address();
    watch_.end_process();
    webkit_web_view_load_uri(view_, address.c_str());
}

void PageLoader::stop_awaiting() {
    if (deadline_source_ != 0) g_source_remove(deadline_source_);
    deadline_source_ = 0;
    awaiting_answer_ = false;
}

}  // namespace rt
