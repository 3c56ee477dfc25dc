#include "runtime/web/engine/media/composited_drawing.h"

namespace rt {

CompositedDrawing::CompositedDrawing(WebKitWebView* view) : view_(view) {}

CompositedDrawing::~CompositedDrawing() {
    stop();
}

void CompositedDrawing::start() {
    if (draw_handler_ != 0) return;
    draw_handler_ = g_signal_connect(view_, "draw", G_CALLBACK(on_draw), this);
    gtk_widget_queue_draw(GTK_WIDGET(view_));
}

void CompositedDrawing::stop() {
    if (draw_handler_ != 0) g_signal_handler_disconnect(view_, draw_handler_);
    draw_handler_ = 0;
    if (frame_ != nullptr) cairo_surface_destroy(frame_);
    frame_ = nullptr;
}

// The kept image, in the back buffer's own kind of image (shared with the X
// server where it can be, so that the upload is a copy there), as large as
// the view in device pixels.
cairo_surface_t* CompositedDrawing::frame_for(cairo_t* cr) {
    GtkWidget* view = GTK_WIDGET(view_);
    const int scale = gtk_widget_get_scale_factor(view);
    const int width = gtk_widget_get_allocated_width(view) * scale;
    const int height = gtk_widget_get_allocated_height(view) * scale;
    if (frame_ != nullptr && cairo_image_surface_get_width(frame_) == width &&
        cairo_image_surface_get_height(frame_) == height)
        return frame_;
    if (frame_ != nullptr) cairo_surface_destroy(frame_);
    frame_ =
        cairo_surface_create_similar_image(cairo_get_target(cr), CAIRO_FORMAT_RGB24, width, height);
    cairo_surface_set_device_scale(frame_, scale, scale);
    return frame_;
}

// The engine's own drawing, into the kept image and only where the window
// is being drawn; then that part of the image, as it is, to the window. The
// view is opaque (the page's background is white), so the image needs no
// alpha and goes over the back buffer as a plain copy.
gboolean CompositedDrawing::on_draw(GtkWidget* view, cairo_t* cr, gpointer drawing) {
    auto* self = static_cast<CompositedDrawing*>(drawing);
    GdkRectangle clip;
    if (!gdk_cairo_get_clip_rectangle(cr, &clip)) return TRUE;
    cairo_surface_t* frame = self->frame_for(cr);
    if (cairo_surface_status(frame) != CAIRO_STATUS_SUCCESS) return FALSE;  // the engine draws it
    cairo_t* frame_cr = cairo_create(frame);
    cairo_rectangle(frame_cr, clip.x, clip.y, clip.width, clip.height);
    cairo_clip(frame_cr);
    GTK_WIDGET_CLASS(g_type_class_peek(WEBKIT_TYPE_WEB_VIEW))->draw(view, frame_cr);
    cairo_destroy(frame_cr);
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, frame, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    return TRUE;  // drawn: the engine's own handler would draw it again
}

}  // namespace rt
