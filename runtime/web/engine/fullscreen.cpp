#include "runtime/web/engine/fullscreen.h"

namespace rt {

FullscreenNotices::FullscreenNotices(WebKitWebView* view) : view_(view) {
    // Both let the engine go on to turn the window fullscreen and back.
    g_signal_connect(view, "enter-fullscreen", G_CALLBACK(on_enter), this);
    g_signal_connect(view, "leave-fullscreen", G_CALLBACK(on_leave), this);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
}

FullscreenNotices::~FullscreenNotices() {
    g_signal_handlers_disconnect_by_data(view_, this);
}

void FullscreenNotices::set_listener(std::function<void(bool)> listener) {
    listener_ = std::move(listener);
}

gboolean FullscreenNotices::on_enter(WebKitWebView*, gpointer notices) {
    static_cast<FullscreenNotices*>(notices)->tell(true);
    return FALSE;
}

gboolean FullscreenNotices::on_leave(WebKitWebView*, gpointer notices) {
    static_cast<FullscreenNotices*>(notices)->tell(false);
    return FALSE;
}

// A page that dies while it has the whole screen cannot give it back: the
// window is taken out of fullscreen here, and the control told.
void FullscreenNotices::on_web_process_terminated(WebKitWebView* view,
                                                  WebKitWebProcessTerminationReason,
                                                  gpointer notices) {
    auto* self = static_cast<FullscreenNotices*>(notices);
    if (!self->whole_screen_) return;
    self->tell(false);
    GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
    if (GTK_IS_WINDOW(toplevel)) gtk_window_unfullscreen(GTK_WINDOW(toplevel));
}

// The engine draws a <video> element that has the whole screen itself only in
// a composited page: drawn the plain way, that element stays black. So the
// page is composited while it has the whole screen, and drawn the plain way
// again once it gives it back (composited, a video the page showed fullscreen
// is drawn cut at its old place).
void FullscreenNotices::tell(bool whole_screen) {
    if (whole_screen == whole_screen_) return;
    whole_screen_ = whole_screen;
    webkit_settings_set_hardware_acceleration_policy(
        webkit_web_view_get_settings(view_), whole_screen
                                                 ? WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS
                                                 : WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    if (listener_) listener_(whole_screen);
}

}  // namespace rt
