#include "runtime/web/engine/page_safety/answer_time_limit.h"

#include <string>

#include "runtime/web/engine/page_safety/message_page.h"

namespace rt {
namespace {

using namespace std::chrono_literals;

// How long a page load may wait for the site's answer. A slow service on a
// slow or busy network answers within seconds, and one that needs half a
// minute is all but unusable; past that a person waiting before a blank view
// would rather be told and search again. It bounds the wait for the answer
// only: a page that has begun to arrive takes as long as it takes.
constexpr auto kAnswerTimeLimit = 30s;

// The address the load waits for, after its redirects. The view's own address
// may still be empty for the first load of a fresh view; the main resource is
// the waiting load's from its start.
std::string waiting_address(WebKitWebView* view) {
    WebKitWebResource* waiting = webkit_web_view_get_main_resource(view);
    const char* address = waiting != nullptr ? webkit_web_resource_get_uri(waiting) : nullptr;
    if (address == nullptr || *address == '\0') address = webkit_web_view_get_uri(view);
    return address != nullptr ? address : "";
}

}  // namespace

AnswerTimeLimit::AnswerTimeLimit(WebKitWebView* view) : view_(view) {
    g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
    g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
    g_signal_connect(view_, "authenticate", G_CALLBACK(on_authenticate), this);
    g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
    // A failed load needs no handler: it either shows a page, a load of its
    // own that restarts the limit, or leaves the view idle, which the limit
    // finds when it is reached.
}

AnswerTimeLimit::~AnswerTimeLimit() {
    stop();
    g_signal_handlers_disconnect_by_data(view_, this);
}

// Every main-frame load starts anew, so a newer search takes the place of
// an older one's wait; a redirect is part of the same wait.
void AnswerTimeLimit::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto* limit = static_cast<AnswerTimeLimit*>(data);
    if (event == WEBKIT_LOAD_STARTED) {
        limit->start();
    } else if (event == WEBKIT_LOAD_COMMITTED || event == WEBKIT_LOAD_FINISHED) {
        limit->stop();
    }
}

// The page's answer has come, though it is not shown yet: it may still turn
// into a download, or its body may be slow to follow.
gboolean AnswerTimeLimit::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                           WebKitPolicyDecisionType type, gpointer data) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE &&
        webkit_response_policy_decision_is_main_frame_main_resource(
            WEBKIT_RESPONSE_POLICY_DECISION(decision))) {
        static_cast<AnswerTimeLimit*>(data)->stop();
    }
    return FALSE;
}

// The site answered by asking for a password: the load waits for the person.
gboolean AnswerTimeLimit::on_authenticate(WebKitWebView*, WebKitAuthenticationRequest*,
                                          gpointer data) {
    static_cast<AnswerTimeLimit*>(data)->stop();
    return FALSE;
}

void AnswerTimeLimit::on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason,
                                                gpointer data) {
    static_cast<AnswerTimeLimit*>(data)->stop();
}

// Loading the message page in the view ends the waiting load (the engine
// reports it cancelled, which shows nothing) and puts the message in its place
// under the waiting address, as for any other failure.
gboolean AnswerTimeLimit::on_limit(gpointer data) {
    auto* limit = static_cast<AnswerTimeLimit*>(data);
    limit->source_ = 0;
    if (!webkit_web_view_is_loading(limit->view_)) return G_SOURCE_REMOVE;
    std::string address = waiting_address(limit->view_);
    std::string page = load_failure_page(LoadFailure::no_answer, address, window_look());
    webkit_web_view_load_alternate_html(limit->view_, page.c_str(),
                                        address.empty() ? "about:blank" : address.c_str(), nullptr);
    return G_SOURCE_REMOVE;
}

void AnswerTimeLimit::start() {
    stop();
    source_ = g_timeout_add_seconds(std::chrono::seconds(kAnswerTimeLimit).count(), on_limit, this);
}

void AnswerTimeLimit::stop() {
    if (source_ != 0) g_source_remove(source_);
    source_ = 0;
}

}  // namespace rt
