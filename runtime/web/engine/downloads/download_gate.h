#pragma once

#include <webkit2/webkit2.h>

#include <deque>
#include <functional>
#include <string>

#include "runtime/web/engine/downloads/navigation_record.h"

namespace rt {

class Downloads;

// Results pages are full of advertising scripts, so a download starts only
// from a navigation that the person's own click started. The gate of a view
// follows its navigations, to know which are the person's, and decides what
// its responses download: a script's click on a link, a location change, a
// meta refresh, a pop-up's own load or the search's own answer is refused
// before anything is written, and the view keeps its page. A pop-up that the
// person's click on a link opened (target="_blank") loads that link as
// theirs; a pop-up whose only load became a download, or was refused, is
// closed, having nothing to show.
class DownloadGate {
  public:
    // The gate of the control's own view, for the family's downloads.
    // Each gate is enlisted with its family's downloads while it lives.
    DownloadGate(WebKitWebView* view, Downloads& family);
    // The gate of a pop-up's view, whose own load the page started unless
    // the navigation that opened it was the person's click on a link.
    // `close` closes its window (from a handler of the view's).
    DownloadGate(WebKitWebView* view, Downloads& family, WebKitNavigationAction* opened_by,
                 std::function<void()> close);
    ~DownloadGate();
    DownloadGate(const DownloadGate&) = delete;
    DownloadGate& operator=(const DownloadGate&) = delete;

    // Whether the latest navigation to the address was the person's (asked
    // once the gate has seen the navigation's decision).
    bool started_by_person(const char* address) { return navigations_.asked_by_person(address); }
    // Whether a download of the address the engine started may run: one the
    // gate let through at its response, or else (a page's link with the
    // download attribute, the context menu's own entries) one the person
    // asked for. Each download is decided once: at its response if it had
    // one, here otherwise.
    bool admits_download(const char* address);
    // A pop-up whose load became a download, or was refused, would stay open
    // with nothing in it.
    void close_if_blank_popup();

  private:
    // A pop-up's own load (and its redirects) is the page's, even when the
    // engine counts it as the click that opened the pop-up: a page's script
    // may open one on any click of the person's. Only a pop-up that the
    // person's click on a link opened loads that link as theirs.
    enum class PopupLoad { none, awaited, running };

    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type, gpointer gate);
    static gboolean on_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                                    WebKitHitTestResult* hit, gpointer gate);
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer gate);

    bool by_person(WebKitNavigationAction* action);

    WebKitWebView* view_;
    Downloads& family_;
    NavigationRecord navigations_;
    // Addresses whose responses the gate turned into downloads, until the
    // engine starts them.
    std::deque<std::string> let_through_;
    PopupLoad popup_load_ = PopupLoad::none;
    std::string clicked_link_;  // opened the pop-up; empty when a script did
    bool popup_load_by_person_ = false;
    bool shown_page_ = false;
    std::function<void()> close_popup_;  // empty for the control's own view
};

}  // namespace rt
