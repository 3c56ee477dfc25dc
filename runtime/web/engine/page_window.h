#pragma once

#include <gtkmm.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>

#include "runtime/web/engine/view_watchers.h"

namespace rt {

class Downloads;
class MemoryCeiling;
class ScreenAwake;

// A window a page opened on the person's click: a plain browser window of the
// engine's, not a program window, so it never keeps the program running. Its
// view shares the opener's context, settings, scripts and style sheets.
class PageWindow {
  public:
    // How the window's own pages open windows in their turn (the engine's
    // "create" answer), and how it is closed.
    using OpenWindow = std::function<GtkWidget*(WebKitWebView* opener, WebKitNavigationAction*)>;
    using Close = std::function<void(PageWindow&)>;

    PageWindow(WebKitWebView* opener, WebKitNavigationAction* opened_by,
               const MemoryCeiling& ceiling, Downloads& downloads, ScreenAwake& screen,
               OpenWindow open_window, Close close);
    ~PageWindow();
    PageWindow(const PageWindow&) = delete;
    PageWindow& operator=(const PageWindow&) = delete;

    GtkWidget* view() const { return GTK_WIDGET(view_); }
    bool closed() const { return closed_; }
    // Hidden now, destroyed by its owner once control is back in the loop.
    void hide() {
        closed_ = true;
        window_.hide();
    }

  private:
    static GtkWidget* on_create(WebKitWebView* opener, WebKitNavigationAction* action,
                                gpointer window);
    static void on_ready_to_show(WebKitWebView* view, gpointer window);
    static void on_close(WebKitWebView*, gpointer window);
    static void on_title_changed(WebKitWebView* view, GParamSpec*, gpointer window);

    OpenWindow open_window_;
    Close close_;
    Gtk::Window window_;
    WebKitWebView* view_;  // owned by the window
    // Built after the view's "create" handler, before its other handlers.
    std::unique_ptr<PageWindowWatchers> watchers_;
    bool closed_ = false;
};

}  // namespace rt
