/*
 * Decides, view by view, which responses may become downloads. Each navigation decision is noted
 * in navigations_ with whether the person started it; a response that wants a download is
 * downloaded only when take_person_request agrees for its address, and the address then waits in
 * let_through_ until admits_download is asked as the engine starts the download. Context-menu
 * entries are noted as the person's. A pop-up's first load is judged apart through popup_load_.
 * The gate enlists with its Downloads when built and strikes its view when destroyed.
 */
#include "runtime/web/engine/downloads/download_gate.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "runtime/web/engine/downloads/downloads.h"

namespace rt {
namespace {

// A missing request or address becomes "", so callers compare and copy without null checks.
const char* request_address(WebKitURIRequest* request) {
    const char* address = request != nullptr ? webkit_uri_request_get_uri(request) : nullptr;
    return address != nullptr ? address : "";
}

const char* action_address(WebKitNavigationAction* action) {
    return request_address(webkit_navigation_action_get_request(action));
}

// "Content-Disposition: attachment" asks for a download whatever the type,
// as the engine itself reads it.
bool is_attachment(WebKitURIResponse* response) {
    SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
    const char* disposition =
        headers != nullptr ? soup_message_headers_get_one(headers, "Content-Disposition") : nullptr;
    if (disposition == nullptr) return false;
    std::string_view kind(disposition);
    // E.g. "  Attachment ; filename=a.pdf": the cut at ';' leaves "  Attachment ", the leading
    // blanks go next, then the trailing ones, leaving "Attachment", which matches without regard
    // to case. An all-blank value ends up empty: npos is clamped to the size, and npos + 1 wraps
    // to 0.
    kind = kind.substr(0, kind.find(';'));
    kind.remove_prefix(std::min(kind.find_first_not_of(" \t"), kind.size()));
    kind = kind.substr(0, kind.find_last_not_of(" \t") + 1);
    return g_ascii_strcasecmp(std::string(kind).c_str(), "attachment") == 0;
}

// What a browser downloads: an attachment, or a page's answer it cannot show.
bool wants_download(WebKitResponsePolicyDecision* decision) {
    // An attachment counts in any frame; a type the engine cannot show counts only for the main
    // frame's main resource, so a subframe's unknown content is not offered as a download.
    if (is_attachment(webkit_response_policy_decision_get_response(decision))) return true;
    return webkit_response_policy_decision_is_main_frame_main_resource(decision) &&
           !webkit_response_policy_decision_is_mime_type_supported(decision);
}

}  // namespace

DownloadGate::DownloadGate(WebKitWebView* view, Downloads& family) : view_(view), family_(family) {
    // Enlisted before the handlers are connected, so the family knows the gate before any of its
    // signals can fire.
    family_.enlist(view_, *this);
    g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
    g_signal_connect(view_, "context-menu", G_CALLBACK(on_context_menu), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
}

DownloadGate::DownloadGate(WebKitWebView* view, Downloads& family,
                           WebKitNavigationAction* opened_by, std::function<void()> close)
    : DownloadGate(view, family) {
    popup_load_ = PopupLoad::awaited;
    close_popup_ = std::move(close);
    // Only a link click with the person's gesture records the address; otherwise clicked_link_
    // stays empty and by_person answers false for the pop-up's first load.
    if (webkit_navigation_action_get_navigation_type(opened_by) ==
            WEBKIT_NAVIGATION_TYPE_LINK_CLICKED &&
        webkit_navigation_action_is_user_gesture(opened_by)) {
        clicked_link_ = without_fragment(action_address(opened_by));
    }
}

DownloadGate::~DownloadGate() {
    // Handlers go first, so no signal reaches the gate while it is being struck or once it is
    // gone.
    g_signal_handlers_disconnect_by_data(view_, this);
    family_.strike(view_);
}

// Whether the person's own gesture started the navigation.
bool DownloadGate::by_person(WebKitNavigationAction* action) {
    if (popup_load_ == PopupLoad::awaited) {
        popup_load_ = PopupLoad::running;
        popup_load_by_person_ =
            !clicked_link_.empty() && clicked_link_ == without_fragment(action_address(action));
        return popup_load_by_person_;
    }
    // Redirects of that first load keep its verdict; any other navigation ends the pop-up state,
    // and the engine's gesture flag decides from then on.
    if (popup_load_ == PopupLoad::running && webkit_navigation_action_is_redirect(action)) {
        return popup_load_by_person_;
    }
    popup_load_ = PopupLoad::none;
    return webkit_navigation_action_is_user_gesture(action);
}

void DownloadGate::close_if_blank_popup() {
    if (shown_page_ || !close_popup_) return;
    // The function is moved out and cleared before it runs, since a moved-from std::function is
    // left unspecified; a second call, even one re-entering from close, then does nothing.
    std::function<void()> close = std::move(close_popup_);
    close_popup_ = nullptr;
    close();
}

bool DownloadGate::admits_download(const char* address) {
    // An address let through is taken once: erased here, so a second download of it is judged by
    // navigations_ alone.
    if (auto found = std::ranges::find(let_through_, without_fragment(address));
        found != let_through_.end()) {
        let_through_.erase(found);
        return true;
    }
    return navigations_.take_person_request(address);
}

gboolean DownloadGate::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                        WebKitPolicyDecisionType type, gpointer data) {
    auto* gate = static_cast<DownloadGate*>(data);
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
        WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
            WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        gate->navigations_.note(action_address(action), gate->by_person(action));
        // FALSE leaves the navigation to the engine's own handling; the gate only records it.
        return FALSE;
    }
    if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    if (!wants_download(response)) return FALSE;
    // Refused, the load simply stops and the view keeps its page.
    const char* address = request_address(webkit_response_policy_decision_get_request(response));
    // The queue is capped at NavigationRecord::kRemembered, dropping the oldest, so addresses
    // whose download never starts do not pile up.
    if (gate->navigations_.take_person_request(address)) {
        gate->let_through_.push_back(without_fragment(address));
        if (gate->let_through_.size() > NavigationRecord::kRemembered) {
            gate->let_through_.pop_front();
        }
        webkit_policy_decision_download(decision);
    } else {
        webkit_policy_decision_ignore(decision);
        gate->close_if_blank_popup();
    }
    // TRUE tells the engine the decision is made, so no other handler or default policy overrides
    // it.
    return TRUE;
}

void DownloadGate::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    // Once a page is committed the view shows something, so close_if_blank_popup leaves the pop-up
    // open.
    if (event == WEBKIT_LOAD_COMMITTED) static_cast<DownloadGate*>(data)->shown_page_ = true;
}

// The engine's own menu entries that download what was clicked (a link, an
// image, a video) are the person's choice too.
gboolean DownloadGate::on_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                                       WebKitHitTestResult* hit, gpointer data) {
    auto* gate = static_cast<DownloadGate*>(data);
    for (const char* address :
         {webkit_hit_test_result_get_link_uri(hit), webkit_hit_test_result_get_image_uri(hit),
          webkit_hit_test_result_get_media_uri(hit)}) {
        // Each non-null address of the hit is noted as the person's; FALSE lets the menu show as
        // usual.
        if (address != nullptr) gate->navigations_.note(address, true);
    }
    return FALSE;
}

}  // namespace rt
