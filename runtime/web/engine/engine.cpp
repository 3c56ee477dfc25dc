// The browser engine module's engine: WebKitGTK behind the web view control,
// loaded by the run time once the window is on the screen.
#include "runtime/web/engine/engine.h"

#include <algorithm>

#include "runtime/web/engine/accessibility/page_accessible.h"
#include "runtime/web/engine/downloads/downloads.h"
#include "runtime/web/engine/media/default_subtitles.h"
#include "runtime/web/engine/media/film_sound_watch.h"
#include "runtime/web/engine/media/fullscreen.h"
#include "runtime/web/engine/media/hls_subtitles.h"
#include "runtime/web/engine/media/media_seek_guard.h"
#include "runtime/web/engine/page_safety/message_page.h"

namespace rt {
namespace {

// Results pages are full of advertising scripts: a page may open windows only
// in answer to the user's own click, and never more than this many at once.
constexpr std::size_t kMostEngineWindows = 4;

}  // namespace

Engine::Engine(const WebEngineInputs& inputs)
    : context_(WebContext::shared(inputs.sandbox_usable)) {
    // One results page needs no GPU compositing: pages are drawn the plain
    // way until one gives an element the whole screen (see FullscreenNotices).
    WebKitSettings* settings = webkit_settings_new_with_settings(
        "hardware-acceleration-policy", WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER, "zoom-text-only",
        TRUE, nullptr);
    GtkWidget* created = GTK_WIDGET(g_object_new(page_view_type(), "web-context", context_->get(),
                                                 "settings", settings, nullptr));
    g_object_unref(settings);
    g_object_ref_sink(created);
    view_ = WEBKIT_WEB_VIEW(created);
    // (the pages' windows share the view's manager, so its scripts and style)
    WebKitUserContentManager* page_content = webkit_web_view_get_user_content_manager(view_);
    add_media_seek_guard(page_content);
    add_fullscreen_video_style(page_content);
    add_default_subtitles(page_content);
    add_hls_subtitles(page_content);
    add_audible_media_report(page_content);
    GdkRGBA white{1, 1, 1, 1};
    webkit_web_view_set_background_color(view_, &white);
    g_signal_connect(view_, "create", G_CALLBACK(on_create), this);
    downloads_ = std::make_unique<Downloads>(view_);
    watchers_ = std::make_unique<ControlViewWatchers>(
        view_, memory_ceiling_, *downloads_, screen_awake_, inputs.frames_in_shared_memory);
    wrapped_ = Glib::wrap(created);
    wrapped_->set_can_focus(true);
}

Engine::~Engine() {
    // Running downloads are cancelled while their views still exist; the
    // gates strike themselves off the downloads as they go, so before them.
    downloads_->cancel_all();
    windows_.clear();  // the pages it opened go first, with their views
    watchers_.reset();
    downloads_.reset();
    g_signal_handlers_disconnect_by_data(view_, this);
    GtkWidget* widget = GTK_WIDGET(view_);
    if (GtkWidget* parent = gtk_widget_get_parent(widget)) {
        gtk_container_remove(GTK_CONTAINER(parent), widget);
    }
    g_object_unref(view_);
}

// The asked address is kept until its page commits, for a fresh web process
// should the page's one stop answering or die.
void Engine::load(const std::string& address) {
    watchers_->asked_address.remember(address);
    watchers_->page_loader.load_asked_address();
}

void Engine::start_web_process(const std::string& likely_site) {
    // A search made before this moment has already started it.
    if (webkit_web_view_get_uri(view_) != nullptr) return;
    // The first page's connection (proxy lookup, connect) is then made while
    // the person types, not after the click; nothing is requested yet.
    std::string start_page;
    if (!likely_site.empty()) {
        start_page = "<link rel=\"preconnect\" href=\"" + escaped(likely_site) + "/\">";
    }
    webkit_web_view_load_html(view_, start_page.c_str(), "about:blank");
}

void Engine::set_text_zoom(double zoom) {
    webkit_web_view_set_zoom_level(view_, zoom);
}

GtkWidget* Engine::on_create(WebKitWebView* opener, WebKitNavigationAction* action,
                             gpointer engine) {
    return static_cast<Engine*>(engine)->open_window(opener, action);
}

GtkWidget* Engine::open_window(WebKitWebView* opener, WebKitNavigationAction* action) {
    if (!webkit_navigation_action_is_user_gesture(action)) return nullptr;
    if (open_window_count() >= kMostEngineWindows) return nullptr;
    windows_.push_back(std::make_unique<PageWindow>(
        opener, action, memory_ceiling_, *downloads_, screen_awake_,
        [this](WebKitWebView* from, WebKitNavigationAction* asked) {
            return open_window(from, asked);
        },
        [this](PageWindow& window) { close_window(window); }));
    return windows_.back()->view();
}

// Called from the window's own signal handlers: it is hidden now and
// destroyed once control is back in the loop.
void Engine::close_window(PageWindow& window) {
    if (window.closed()) return;
    window.hide();
    Glib::signal_idle().connect_once(sigc::mem_fun(*this, &Engine::remove_closed_windows));
}

void Engine::remove_closed_windows() {
    windows_.remove_if([](const auto& window) { return window->closed(); });
}

std::size_t Engine::open_window_count() const {
    return std::ranges::count_if(windows_, [](const auto& window) { return !window->closed(); });
}

}  // namespace rt
