/*
 * Keeps the screen awake only while the engine says the view plays audio and at least one frame
 * reports an audibly playing element. add_audible_media_report puts the report script into its own
 * script world and registers the channel there; FilmSoundWatch listens for those reports on the
 * shared manager and keeps a set of audible frames. The set is emptied when a new page commits or
 * the web process dies. Every change goes through follow(), which holds or lets go of ScreenAwake
 * under this watch's own key.
 */
#include "runtime/web/engine/media/film_sound_watch.h"

#include <gdk/gdkx.h>

#include <string_view>

#include "runtime/web/engine/desktop/screen_awake.h"
#include "runtime/web/engine/page_files.h"

namespace rt {
namespace {

// The report's channel and its script world: the pages' own scripts see
// neither, so they can neither send a report nor silence one.
constexpr const char* kReportChannel = "audibleMedia";
constexpr const char* kReportWorld = "tavik-audible-media";

// The X11 window the view shows in (its own window, or the page's window),
// or 0 while it has none.
guint32 x11_window_of(WebKitWebView* view) {
    // A widget not yet placed in a window is its own toplevel, so the toplevel check is what tells
    // a real window from no window.
    GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
    GdkWindow* window =
        gtk_widget_is_toplevel(toplevel) ? gtk_widget_get_window(toplevel) : nullptr;
    // A window from another GDK backend also gives 0, the same as having no window.
    if (window == nullptr || !GDK_IS_X11_WINDOW(window)) return 0;
    return static_cast<guint32>(gdk_x11_window_get_xid(window));
}

}  // namespace

void add_audible_media_report(WebKitUserContentManager* manager) {
    // The channel and the script must share one world; otherwise the script's reports would never
    // reach this handler.
    webkit_user_content_manager_register_script_message_handler_in_world(manager, kReportChannel,
                                                                         kReportWorld);
    const std::string source = page_file_text(page_files::audible_media_js);
    WebKitUserScript* script = webkit_user_script_new_for_world(
        source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kReportWorld, nullptr, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
}

FilmSoundWatch::FilmSoundWatch(WebKitWebView* view, ScreenAwake& screen)
    : view_(view),
      manager_(WEBKIT_USER_CONTENT_MANAGER(
          g_object_ref(webkit_web_view_get_user_content_manager(view)))),
      screen_(screen) {
    g_signal_connect(view_, "notify::is-playing-audio", G_CALLBACK(on_playing_audio), this);
    g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
    const std::string received = std::string("script-message-received::") + kReportChannel;
    g_signal_connect(manager_, received.c_str(), G_CALLBACK(on_audible_media), this);
}

FilmSoundWatch::~FilmSoundWatch() {
    g_signal_handlers_disconnect_by_data(view_, this);
    g_signal_handlers_disconnect_by_data(manager_, this);
    g_object_unref(manager_);
    // Without this, a hold taken by a destroyed watch would stay behind.
    screen_.let_go(this);
}

void FilmSoundWatch::on_playing_audio(WebKitWebView*, GParamSpec*, gpointer watch) {
    static_cast<FilmSoundWatch*>(watch)->follow();
}

void FilmSoundWatch::on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason,
                                               gpointer watch) {
    auto* self = static_cast<FilmSoundWatch*>(watch);
    // A dead process sends no "none" reports, so its frames are dropped here.
    self->audible_frames_.clear();
    self->screen_.let_go(self);
}

// A report is "FRAME audible" or "FRAME none".
void FilmSoundWatch::on_audible_media(WebKitUserContentManager*, WebKitJavascriptResult* report,
                                      gpointer watch) {
    auto* self = static_cast<FilmSoundWatch*>(watch);
    JSCValue* value = webkit_javascript_result_get_js_value(report);
    if (!jsc_value_is_string(value)) return;
    g_autofree char* text = jsc_value_to_string(value);
    const std::string_view words(text);
    // The last space splits the report, so a frame name may contain spaces: "a b audible" gives
    // frame "a b".
    const std::size_t space = words.rfind(' ');
    if (space == std::string_view::npos) return;
    std::string frame(words.substr(0, space));
    if (words.substr(space + 1) == "audible") {
        self->audible_frames_.insert(std::move(frame));
    } else {
        // Any word other than "audible", not only "none", removes the frame.
        self->audible_frames_.erase(frame);
    }
    self->follow();
}

// A new page in the view: the frames of the one before report no more.
void FilmSoundWatch::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer watch) {
    if (event != WEBKIT_LOAD_COMMITTED) return;
    auto* self = static_cast<FilmSoundWatch*>(watch);
    self->audible_frames_.clear();
    self->follow();
}

void FilmSoundWatch::follow() {
    // A page that is muted but still playing keeps is-playing-audio true, yet it has no audible
    // frames, so it lets go.
    if (webkit_web_view_is_playing_audio(view_) && !audible_frames_.empty()) {
        screen_.hold(this, x11_window_of(view_));
    } else {
        screen_.let_go(this);
    }
}

}  // namespace rt
