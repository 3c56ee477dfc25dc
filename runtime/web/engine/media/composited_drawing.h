#pragma once

#include <webkit2/webkit2.h>

namespace rt {

// Draws the view of a composited page on a machine without a GPU. The web
// process hands each composited frame over as shared memory, upside down,
// and the engine paints it onto the window's back buffer with a flip: on
// X11 Cairo then uploads the whole frame into a new pixmap of the X server
// for each frame and flips it there, so the X server makes and fills a
// screen-sized pixmap for every frame and a fullscreen video shows only a
// few of them a second. While drawing, the view is painted into an image
// kept here, where the flip is a copy in this process, and that image goes
// to the back buffer as it is, in one upload.
class CompositedDrawing {
  public:
    explicit CompositedDrawing(WebKitWebView* view);
    ~CompositedDrawing();
    CompositedDrawing(const CompositedDrawing&) = delete;
    CompositedDrawing& operator=(const CompositedDrawing&) = delete;

    void start();
    void stop();  // the kept image goes too

  private:
    static gboolean on_draw(GtkWidget* view, cairo_t* cr, gpointer drawing);
    cairo_surface_t* frame_for(cairo_t* cr);

    WebKitWebView* view_;
    gulong draw_handler_ = 0;
    cairo_surface_t* frame_ = nullptr;
};

}  // namespace rt
