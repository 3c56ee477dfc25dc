#include "runtime/web/engine/media/sound_after_click.h"

#include "runtime/web/engine/downloads/download_gate.h"

namespace rt {

SoundAfterClick::SoundAfterClick(WebKitWebView* view, DownloadGate& gate)
    : view_(view), gate_(gate) {
    g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
}

SoundAfterClick::~SoundAfterClick() {
    g_signal_handlers_disconnect_by_data(view_, this);
}

// The policies go with the document the navigation loads, so they end with
// it: the next page the person did not ask for has the engine's rule again.
// The engine takes a frame's media policy from its top document: a page's
// frames play as the page may, and a person's click that navigates only a
// frame changes nothing.
gboolean SoundAfterClick::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                           WebKitPolicyDecisionType type, gpointer watcher) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    DownloadGate& gate = static_cast<SoundAfterClick*>(watcher)->gate_;
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    if (request == nullptr || !gate.started_by_person(webkit_uri_request_get_uri(request))) {
        return FALSE;
    }
    WebKitWebsitePolicies* with_sound =
        webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);
    webkit_policy_decision_use_with_policies(decision, with_sound);
    g_object_unref(with_sound);
    return TRUE;
}

}  // namespace rt
