#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "runtime/web/engine/media/composited_drawing.h"

namespace rt {

// How a view's page is drawn while an element has the whole screen: the
// engine's hardware acceleration policy and, for frames in shared memory (no
// GPU), the view's own drawing of the composited frames (CompositedDrawing).
// Follows the view's enter-fullscreen, leave-fullscreen and
// web-process-terminated, and asks the page what has the screen.
class WholeScreenCompositing {
  public:
    WholeScreenCompositing(WebKitWebView* view, bool frames_in_shared_memory);
    ~WholeScreenCompositing();
    WholeScreenCompositing(const WholeScreenCompositing&) = delete;
    WholeScreenCompositing& operator=(const WholeScreenCompositing&) = delete;

  private:
    static gboolean on_enter(WebKitWebView* view, gpointer compositing);
    static gboolean on_leave(WebKitWebView* view, gpointer compositing);
    static void on_web_process_terminated(WebKitWebView* view,
                                          WebKitWebProcessTerminationReason reason,
                                          gpointer compositing);
    // What the page is asked, on which change.
    struct Question {
        WholeScreenCompositing* compositing;
        unsigned change;
    };
    static void on_page_answer(GObject* view, GAsyncResult* result, gpointer question);
    static gboolean on_ask_again(gpointer compositing);
    void follow(bool whole_screen);
    void ask_page();
    void page_shows(const std::string& element);
    void composite(bool composited);

    WebKitWebView* view_;
    bool whole_screen_ = false;
    bool composited_ = false;
    bool frames_in_shared_memory_;
    unsigned change_ = 0;  // numbers the changes, so that late answers are told apart
    GCancellable* cancellable_;
    guint ask_again_source_ = 0;
    CompositedDrawing drawing_;
};

}  // namespace rt
