#pragma once

#include <webkit2/webkit2.h>

#include <functional>

namespace rt {

// Tells the web view control when a page's element takes the whole screen
// and when it gives it back. The engine itself turns the view's window
// fullscreen and back; the control makes the view cover the window meanwhile.
// (How the page is drawn meanwhile is WholeScreenCompositing's.)
class FullscreenNotices {
  public:
    explicit FullscreenNotices(WebKitWebView* view);
    ~FullscreenNotices();
    FullscreenNotices(const FullscreenNotices&) = delete;
    FullscreenNotices& operator=(const FullscreenNotices&) = delete;

    void set_listener(std::function<void(bool whole_screen)> listener);

  private:
    static gboolean on_enter(WebKitWebView* view, gpointer notices);
    static gboolean on_leave(WebKitWebView* view, gpointer notices);
    static void on_web_process_terminated(WebKitWebView* view,
                                          WebKitWebProcessTerminationReason reason,
                                          gpointer notices);
    void tell(bool whole_screen);

    WebKitWebView* view_;
    std::function<void(bool)> listener_;
    bool whole_screen_ = false;
};

// Puts fullscreen_video.css, which says why, into the pages and frames of
// every view that shares the manager.
void add_fullscreen_video_style(WebKitUserContentManager* manager);

}  // namespace rt
