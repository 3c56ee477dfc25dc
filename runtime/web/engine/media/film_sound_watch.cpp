#include "runtime/web/engine/media/film_sound_watch.h"

#include <gdk/gdkx.h>

#include "runtime/web/engine/desktop/screen_awake.h"

namespace rt {
namespace {

// The X11 window the view shows in (its own window, or the page's window),
// or 0 while it has none.
guint32 x11_window_of(WebKitWebView* view) {
    GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
    GdkWindow* window =
        gtk_widget_is_toplevel(toplevel) ? gtk_widget_get_window(toplevel) : nullptr;
    if (window == nullptr || !GDK_IS_X11_WINDOW(window)) return 0;
    return static_cast<guint32>(gdk_x11_window_get_xid(window));
}

}  // namespace

FilmSoundWatch::FilmSoundWatch(WebKitWebView* view, ScreenAwake& screen)
    : view_(view), screen_(screen) {
    g_signal_connect(view_, "notify::is-playing-audio", G_CALLBACK(on_playing_audio), this);
    g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
}

FilmSoundWatch::~FilmSoundWatch() {
    g_signal_handlers_disconnect_by_data(view_, this);
    screen_.let_go(this);
}

void FilmSoundWatch::on_playing_audio(WebKitWebView*, GParamSpec*, gpointer watch) {
    static_cast<FilmSoundWatch*>(watch)->follow();
}

void FilmSoundWatch::on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason,
                                               gpointer watch) {
    auto* self = static_cast<FilmSoundWatch*>(watch);
    self->screen_.let_go(self);
}

void FilmSoundWatch::follow() {
    if (webkit_web_view_is_playing_audio(view_)) {
        screen_.hold(this, x11_window_of(view_));
    } else {
        screen_.let_go(this);
    }
}

}  // namespace rt
