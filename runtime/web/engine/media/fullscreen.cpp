#include "runtime/web/engine/media/fullscreen.h"

#include <string>

#include "runtime/web/engine/page_files.h"

namespace rt {

void add_fullscreen_video_style(WebKitUserContentManager* manager) {
    // A person's own style sheet outranks the page's, even its !important.
    const std::string style = page_file_text(page_files::fullscreen_video_css);
    WebKitUserStyleSheet* sheet =
        webkit_user_style_sheet_new(style.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                    WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
    webkit_user_content_manager_add_style_sheet(manager, sheet);
    webkit_user_style_sheet_unref(sheet);
}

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

void FullscreenNotices::tell(bool whole_screen) {
    if (whole_screen == whole_screen_) return;
    whole_screen_ = whole_screen;
    if (listener_) listener_(whole_screen);
}

}  // namespace rt
