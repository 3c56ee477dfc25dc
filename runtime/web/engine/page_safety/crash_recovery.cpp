/*
 * Watches the view's web process end for any reason other than the program's own call. A search
 * still waiting in the asked address is loaded again; otherwise a message page goes under the
 * view's address, saying the memory ceiling stopped the process or that it simply stopped. A
 * committed load resets the count of message tries.
 */
#include "runtime/web/engine/page_safety/crash_recovery.h"

#include <string>

#include "runtime/web/engine/loading/asked_address.h"
#include "runtime/web/engine/page_safety/memory_ceiling.h"
#include "runtime/web/engine/page_safety/message_page.h"

namespace rt {
namespace {

// After the web process has died the message page needs a new one; this many
// tries, then the view waits for the next search.
constexpr int kMostMessageTriesPerCrash = 2;

}  // namespace

CrashRecovery::CrashRecovery(WebKitWebView* view, const MemoryCeiling& ceiling, AskedAddress* asked)
    : view_(view), ceiling_(ceiling), asked_(asked) {
    g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
}

CrashRecovery::~CrashRecovery() {
    g_signal_handlers_disconnect_by_data(view_, this);
}

void CrashRecovery::on_web_process_terminated(WebKitWebView*,
                                              WebKitWebProcessTerminationReason reason,
                                              gpointer data) {
    auto* recovery = static_cast<CrashRecovery*>(data);
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
    // A view built without an asked address goes straight to the message.
    std::string asked = recovery->asked_ != nullptr ? recovery->asked_->take() : "";
    if (!asked.empty()) {
        webkit_web_view_load_uri(recovery->view_, asked.c_str());
        return;
    }
    recovery->show_message(reason);
}

void CrashRecovery::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    // Any commit, the message page's own included, ends the count, so the limit only stops
    // processes that keep dying before anything shows.
    if (event == WEBKIT_LOAD_COMMITTED) static_cast<CrashRecovery*>(data)->message_tries_ = 0;
}

void CrashRecovery::show_message(WebKitWebProcessTerminationReason reason) {
    // With the limit at 2, the first and second deaths without a commit in between each load a
    // message; a third loads nothing.
    if (message_tries_ >= kMostMessageTriesPerCrash) return;
    ++message_tries_;
    const char* address = webkit_web_view_get_uri(view_);
    bool has_address = address != nullptr && *address != '\0';
    std::string page = ceiling_.stopped_for_memory(reason) ? memory_ceiling_page(window_look())
                                                           : stopped_page(window_look());
    // about:blank stands in when the view has no address yet, as for a fresh view whose first load
    // died.
    webkit_web_view_load_alternate_html(view_, page.c_str(), has_address ? address : "about:blank",
                                        nullptr);
}

}  // namespace rt
