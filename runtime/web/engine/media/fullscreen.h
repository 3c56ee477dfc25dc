#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "runtime/web/engine/media/composited_drawing.h"

namespace rt {

// Tells the web view control when a page's element takes the whole screen
// and when it gives it back. The engine itself turns the view's window
// fullscreen and back; the control makes the view cover the window meanwhile.
class FullscreenNotices {
  public:
    // Frames in shared memory (no GPU) are drawn through CompositedDrawing.
    FullscreenNotices(WebKitWebView* view, bool frames_in_shared_memory);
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
    // What the page is asked, on which change.
    struct Question {
        FullscreenNotices* notices;
        unsigned change;
    };
    static void on_page_answer(GObject* view, GAsyncResult* result, gpointer question);
    static gboolean on_ask_again(gpointer notices);
    void tell(bool whole_screen);
    void ask_page();
    void page_shows(const std::string& element);
    void composite(bool composited);

    WebKitWebView* view_;
    std::function<void(bool)> listener_;
    bool whole_screen_ = false;
    bool composited_ = false;
    bool frames_in_shared_memory_;
    unsigned change_ = 0;  // numbers the changes, so that late answers are told apart
    GCancellable* cancellable_;
    guint ask_again_source_ = 0;
    CompositedDrawing drawing_;
};

// Puts fullscreen_video.css, which says why, into the pages and frames of
// every view that shares the manager.
void add_fullscreen_video_style(WebKitUserContentManager* manager);

}  // namespace rt
