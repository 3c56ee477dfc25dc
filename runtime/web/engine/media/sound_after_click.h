#pragma once

#include <webkit2/webkit2.h>

namespace rt {

class DownloadGate;

// A page the person reached with their own click (a play link, in the view
// or opening one of the pages' windows) may start its film with its sound,
// as a browser lets it: the engine otherwise allows a page to start media by
// itself only without sound, and a film page's play() on load is refused.
// Every other page (the search's own answer, a script's navigation or
// window, a reload) keeps that rule. Who started a navigation is the view's
// download gate's to say, so this watcher is built after it.
class SoundAfterClick {
  public:
    SoundAfterClick(WebKitWebView* view, DownloadGate& gate);
    ~SoundAfterClick();
    SoundAfterClick(const SoundAfterClick&) = delete;
    SoundAfterClick& operator=(const SoundAfterClick&) = delete;

  private:
    static gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type, gpointer watcher);

    WebKitWebView* view_;
    DownloadGate& gate_;
};

}  // namespace rt
