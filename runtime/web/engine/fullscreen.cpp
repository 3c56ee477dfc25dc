#include "runtime/web/engine/fullscreen.h"

namespace rt {

namespace {

// The page is asked, in a world of its own that its scripts never see,
// whether it has given the whole screen back yet.
constexpr const char* kFullscreenWorld = "tavik-fullscreen";
constexpr const char* kPageLeftScript = "document.fullscreenElement === null";
constexpr guint kAskAgainMs = 200;
// The view's notices, for the answers to come back to.
constexpr const char* kNoticesKey = "tavik-fullscreen-notices";

}  // namespace

FullscreenNotices::FullscreenNotices(WebKitWebView* view)
    : view_(view), cancellable_(g_cancellable_new()) {
    g_object_set_data(G_OBJECT(view), kNoticesKey, this);
    // Both let the engine go on to turn the window fullscreen and back.
    g_signal_connect(view, "enter-fullscreen", G_CALLBACK(on_enter), this);
    g_signal_connect(view, "leave-fullscreen", G_CALLBACK(on_leave), this);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
}

FullscreenNotices::~FullscreenNotices() {
    g_signal_handlers_disconnect_by_data(view_, this);
    g_object_set_data(G_OBJECT(view_), kNoticesKey, nullptr);
    if (ask_again_source_ != 0) g_source_remove(ask_again_source_);
    g_cancellable_cancel(cancellable_);
    g_object_unref(cancellable_);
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
    if (self->whole_screen_) {
        self->tell(false);
        GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
        if (GTK_IS_WINDOW(toplevel)) gtk_window_unfullscreen(GTK_WINDOW(toplevel));
    }
    self->draw_plainly();  // no page is left to finish its way back
}

// The engine draws a <video> element that has the whole screen itself only in
// a composited page: drawn the plain way, that element stays black. So the
// page is composited from the moment it takes the whole screen, and drawn the
// plain way again once it has given it back (composited, a video the page
// showed fullscreen is drawn cut at its old place). The page's way back takes
// several exchanges with the engine; turned plain in the middle of them, the
// page would stay fullscreen in a window that is not.
void FullscreenNotices::tell(bool whole_screen) {
    if (whole_screen == whole_screen_) return;
    whole_screen_ = whole_screen;
    ++change_;
    if (whole_screen) {
        if (ask_again_source_ != 0) g_source_remove(ask_again_source_);
        ask_again_source_ = 0;
        webkit_settings_set_hardware_acceleration_policy(
            webkit_web_view_get_settings(view_), WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS);
    } else {
        ask_whether_page_left();
    }
    if (listener_) listener_(whole_screen);
}

void FullscreenNotices::ask_whether_page_left() {
    webkit_web_view_evaluate_javascript(view_, kPageLeftScript, -1, kFullscreenWorld, nullptr,
                                        cancellable_, on_page_answer, GUINT_TO_POINTER(change_));
}

// A page that cannot answer (gone, or replaced by another) has no way back to
// finish either.
void FullscreenNotices::on_page_answer(GObject* view, GAsyncResult* result, gpointer change) {
    GError* error = nullptr;
    JSCValue* value =
        webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
    bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    bool left = value == nullptr || jsc_value_to_boolean(value);
    if (value != nullptr) g_object_unref(value);
    if (error != nullptr) g_error_free(error);
    if (cancelled) return;  // the view is going
    auto* self = static_cast<FullscreenNotices*>(g_object_get_data(view, kNoticesKey));
    if (self == nullptr || self->change_ != GPOINTER_TO_UINT(change)) return;  // taken again since
    if (left) {
        self->draw_plainly();
    } else {
        self->ask_again_source_ = g_timeout_add(kAskAgainMs, on_ask_again, self);
    }
}

gboolean FullscreenNotices::on_ask_again(gpointer notices) {
    auto* self = static_cast<FullscreenNotices*>(notices);
    self->ask_again_source_ = 0;
    if (!self->whole_screen_) self->ask_whether_page_left();
    return G_SOURCE_REMOVE;
}

void FullscreenNotices::draw_plainly() {
    if (whole_screen_) return;
    webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(view_),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

}  // namespace rt
