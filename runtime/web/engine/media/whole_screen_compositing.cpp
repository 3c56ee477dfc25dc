#include "runtime/web/engine/media/whole_screen_compositing.h"

#include <memory>
#include <string>

#include "runtime/web/engine/page_files.h"

namespace rt {

namespace {

// The page is asked (whole_screen_element.js), in a world of its own that
// its scripts never see, what has the whole screen: nothing (not yet, or no
// longer), a <video> element, a frame (whose page may have given it to one)
// or anything else.
constexpr const char* kFullscreenWorld = "tavik-fullscreen";
constexpr guint kAskAgainMs = 100;

}  // namespace

WholeScreenCompositing::WholeScreenCompositing(WebKitWebView* view, bool frames_in_shared_memory)
    : view_(view),
      frames_in_shared_memory_(frames_in_shared_memory),
      cancellable_(g_cancellable_new()),
      drawing_(view) {
    g_signal_connect(view, "enter-fullscreen", G_CALLBACK(on_enter), this);
    g_signal_connect(view, "leave-fullscreen", G_CALLBACK(on_leave), this);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
}

WholeScreenCompositing::~WholeScreenCompositing() {
    g_signal_handlers_disconnect_by_data(view_, this);
    if (ask_again_source_ != 0) g_source_remove(ask_again_source_);
    g_cancellable_cancel(cancellable_);
    g_object_unref(cancellable_);
}

gboolean WholeScreenCompositing::on_enter(WebKitWebView*, gpointer compositing) {
    static_cast<WholeScreenCompositing*>(compositing)->follow(true);
    return FALSE;
}

gboolean WholeScreenCompositing::on_leave(WebKitWebView*, gpointer compositing) {
    static_cast<WholeScreenCompositing*>(compositing)->follow(false);
    return FALSE;
}

// No page is left to finish its way back.
void WholeScreenCompositing::on_web_process_terminated(WebKitWebView*,
                                                       WebKitWebProcessTerminationReason,
                                                       gpointer compositing) {
    auto* self = static_cast<WholeScreenCompositing*>(compositing);
    self->follow(false);
    self->composite(false);
}

// The engine draws a <video> element that has the whole screen itself only in
// a composited page: drawn the plain way, that element stays black. Anything
// else (a player's box, say) shows as it is. So a page whose <video> (or
// frame) has the whole screen is composited, and drawn the plain way again
// once it has given the screen back: left composited, a video the page showed
// fullscreen is drawn cut at its old place, and each time the page turns
// composited it keeps more memory, which is why no other page is. Without a
// GPU the composited frames are drawn through CompositedDrawing. The page's
// way in and out takes several exchanges with the engine; turned plain in the
// middle of them, the page would stay fullscreen in a window that is not.
void WholeScreenCompositing::follow(bool whole_screen) {
    if (whole_screen == whole_screen_) return;
    whole_screen_ = whole_screen;
    ++change_;
    if (ask_again_source_ != 0) g_source_remove(ask_again_source_);
    ask_again_source_ = 0;
    ask_page();
}

void WholeScreenCompositing::ask_page() {
    static const std::string script = page_file_text(page_files::whole_screen_element_js);
    webkit_web_view_evaluate_javascript(
        view_, script.c_str(), -1, kFullscreenWorld, nullptr, cancellable_, on_page_answer,
        std::make_unique<Question>(Question{this, change_}).release());
}

// A page that cannot answer (gone, or replaced by another) has nothing on the
// screen.
// The question is released here; it is cancelled once the compositing is
// gone, so that it is used only while it exists.
void WholeScreenCompositing::on_page_answer(GObject* view, GAsyncResult* result, gpointer data) {
    const std::unique_ptr<Question> question(static_cast<Question*>(data));
    GError* error = nullptr;
    JSCValue* value =
        webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
    bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    std::string element;
    if (value != nullptr && jsc_value_is_string(value)) {
        std::unique_ptr<char, decltype(&g_free)> name(jsc_value_to_string(value), &g_free);
        element = name.get();
    }
    if (value != nullptr) g_object_unref(value);
    if (error != nullptr) g_error_free(error);
    if (cancelled) return;  // the view is going
    WholeScreenCompositing* self = question->compositing;
    if (self->change_ != question->change) return;  // changed since
    self->page_shows(element);
}

void WholeScreenCompositing::page_shows(const std::string& element) {
    bool settled = whole_screen_ != element.empty();
    if (!settled) {
        ask_again_source_ = g_timeout_add(kAskAgainMs, on_ask_again, this);
        return;
    }
    if (whole_screen_) {
        if (element == "video" || element == "iframe") composite(true);
    } else {
        composite(false);
    }
}

gboolean WholeScreenCompositing::on_ask_again(gpointer compositing) {
    auto* self = static_cast<WholeScreenCompositing*>(compositing);
    self->ask_again_source_ = 0;
    self->ask_page();
    return G_SOURCE_REMOVE;
}

void WholeScreenCompositing::composite(bool composited) {
    if (composited == composited_) return;
    composited_ = composited;
    if (composited && frames_in_shared_memory_)
        drawing_.start();
    else
        drawing_.stop();
    webkit_settings_set_hardware_acceleration_policy(
        webkit_web_view_get_settings(view_), composited
                                                 ? WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS
                                                 : WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

}  // namespace rt
