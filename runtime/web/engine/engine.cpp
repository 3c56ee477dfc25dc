// The browser engine module: WebKitGTK behind the web view control, loaded
// by the run time once the window is on the screen.
#include <dlfcn.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <iostream>
#include <list>

#include "runtime/web/engine/accessibility/page_accessible.h"
#include "runtime/web/engine/downloads/downloads.h"
#include "runtime/web/engine/media/default_subtitles.h"
#include "runtime/web/engine/media/fullscreen.h"
#include "runtime/web/engine/media/media_seek_guard.h"
#include "runtime/web/engine/page_safety/memory_ceiling.h"
#include "runtime/web/engine/page_safety/message_page.h"
#include "runtime/web/engine/view_watchers.h"
#include "runtime/web/engine/web_context.h"
#include "runtime/web/web_engine.h"

namespace rt {
namespace {

// Results pages are full of advertising scripts: a page may open windows only
// in answer to the user's own click, and never more than this many at once.
constexpr std::size_t kMostEngineWindows = 4;
constexpr int kDefaultEngineWindowWidth = 800;
constexpr int kDefaultEngineWindowHeight = 600;
constexpr int kSmallestEngineWindowSide = 120;

constexpr const char* kHelperFolder = "webkit2gtk-4.1";

bool is_executable(const std::filesystem::path& file) {
    return access(file.c_str(), X_OK) == 0 && std::filesystem::is_regular_file(file);
}

// The engine starts its web and network processes from helper programs in a
// folder fixed when it was built: <libdir>/webkit2gtk-4.1 beside its library,
// or <prefix>/libexec/webkit2gtk-4.1. It aborts the whole program when it
// cannot start them, so their absence has to be found out beforehand.
bool engine_helpers_present() {
    Dl_info library{};
    void* entry = reinterpret_cast<void*>(&webkit_web_view_new);
    if (dladdr(entry, &library) == 0 || library.dli_fname == nullptr) {
        return true;  // nothing to look at: leave it to the engine
    }
    std::filesystem::path library_folder = std::filesystem::path(library.dli_fname).parent_path();
    const std::array candidates{library_folder / kHelperFolder,
                                library_folder.parent_path() / "libexec" / kHelperFolder};
    return std::ranges::any_of(candidates, [](const std::filesystem::path& folder) {
        return is_executable(folder / "WebKitWebProcess") &&
               is_executable(folder / "WebKitNetworkProcess");
    });
}

// The control's engine view and the windows its pages opened.
class Engine : public WebEngine, public sigc::trackable {
  public:
    explicit Engine(bool sandbox_usable);
    ~Engine() override;
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Gtk::Widget& widget() override { return *wrapped_; }
    void load(const std::string& address) override;
    void start_web_process(const std::string& likely_site) override;
    void set_text_zoom(double zoom) override;
    void set_folder_opener(std::function<bool(const std::string&)> opener) override {
        downloads_->set_folder_opener(std::move(opener));
    }
    void watch_fullscreen(std::function<void(bool)> changed) override {
        watchers_->fullscreen.set_listener(std::move(changed));
    }
    void watch_page_loads(std::function<void(const std::string&)> loaded) override {
        watchers_->page_load_notices.set_listener(std::move(loaded));
    }
    void go_back() override { webkit_web_view_go_back(view_); }
    void go_forward() override { webkit_web_view_go_forward(view_); }
    void reload() override { webkit_web_view_reload(view_); }

  private:
    class PageWindow;

    // Any view of the family, the control's own or its windows', may open one.
    static GtkWidget* on_create(WebKitWebView* opener, WebKitNavigationAction* action,
                                gpointer engine);
    GtkWidget* open_window(WebKitWebView* opener, WebKitNavigationAction* action);
    void close_window(PageWindow& window);
    void remove_closed_windows();
    std::size_t open_window_count() const;

    // Members are built in this order and go in the reverse one: the context
    // outlives every view of it.
    std::shared_ptr<WebContext> context_;
    MemoryCeiling memory_ceiling_;
    WebKitWebView* view_ = nullptr;   // one reference held
    Gtk::Widget* wrapped_ = nullptr;  // the same view, for the control
    std::unique_ptr<Downloads> downloads_;
    std::unique_ptr<ControlViewWatchers> watchers_;
    std::list<std::unique_ptr<PageWindow>> windows_;
};

// A window a page opened: a plain browser window of the engine's, not a
// program window, so it never keeps the program running.
class Engine::PageWindow {
  public:
    PageWindow(Engine& family, WebKitWebView* opener, WebKitNavigationAction* opened_by);
    ~PageWindow();
    PageWindow(const PageWindow&) = delete;
    PageWindow& operator=(const PageWindow&) = delete;

    GtkWidget* view() const { return GTK_WIDGET(view_); }
    bool closed() const { return closed_; }
    // Hidden now, destroyed by the family once control is back in the loop.
    void hide() {
        closed_ = true;
        window_.hide();
    }

  private:
    static void on_ready_to_show(WebKitWebView* view, gpointer window);
    static void on_close(WebKitWebView*, gpointer window);
    static void on_title_changed(WebKitWebView* view, GParamSpec*, gpointer window);

    Engine& family_;
    Gtk::Window window_;
    WebKitWebView* view_;  // owned by the window
    std::unique_ptr<PageWindowWatchers> watchers_;
    bool closed_ = false;
};

Engine::PageWindow::PageWindow(Engine& family, WebKitWebView* opener,
                               WebKitNavigationAction* opened_by)
    // What webkit_web_view_new_with_related_view makes, of the type whose
    // accessible object reads as the page's document frame.
    : family_(family),
      view_(WEBKIT_WEB_VIEW(g_object_new(page_view_type(), "user-content-manager",
                                         webkit_web_view_get_user_content_manager(opener),
                                         "settings", webkit_web_view_get_settings(opener),
                                         "related-view", opener, nullptr))) {
    gtk_container_add(GTK_CONTAINER(window_.gobj()), GTK_WIDGET(view_));
    g_signal_connect(view_, "create", G_CALLBACK(on_create), &family_);
    watchers_ =
        std::make_unique<PageWindowWatchers>(view_, family_.memory_ceiling_, *family_.downloads_,
                                             opened_by, [this] { family_.close_window(*this); });
    g_signal_connect(view_, "ready-to-show", G_CALLBACK(on_ready_to_show), this);
    g_signal_connect(view_, "close", G_CALLBACK(on_close), this);
    g_signal_connect(view_, "notify::title", G_CALLBACK(on_title_changed), this);
    window_.signal_delete_event().connect([this](GdkEventAny*) {
        family_.close_window(*this);
        return true;
    });
}

Engine::PageWindow::~PageWindow() {
    watchers_.reset();
    g_signal_handlers_disconnect_by_data(view_, this);
    g_signal_handlers_disconnect_by_data(view_, &family_);
}

// Shown once the page has told the engine how its window should look.
void Engine::PageWindow::on_ready_to_show(WebKitWebView* view, gpointer data) {
    auto* opened = static_cast<PageWindow*>(data);
    if (opened->closed_) return;  // its load became a download before it was shown
    GdkRectangle geometry{};
    webkit_window_properties_get_geometry(webkit_web_view_get_window_properties(view), &geometry);
    auto side = [](int asked, int otherwise) {
        return asked > 0 ? std::max(asked, kSmallestEngineWindowSide) : otherwise;
    };
    opened->window_.set_default_size(side(geometry.width, kDefaultEngineWindowWidth),
                                     side(geometry.height, kDefaultEngineWindowHeight));
    opened->window_.show_all();
}

void Engine::PageWindow::on_close(WebKitWebView*, gpointer data) {
    auto* opened = static_cast<PageWindow*>(data);
    opened->family_.close_window(*opened);
}

void Engine::PageWindow::on_title_changed(WebKitWebView* view, GParamSpec*, gpointer data) {
    const char* title = webkit_web_view_get_title(view);
    static_cast<PageWindow*>(data)->window_.set_title(title != nullptr ? title : "");
}

}  // namespace

Engine::Engine(bool sandbox_usable) : context_(WebContext::shared(sandbox_usable)) {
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
    GdkRGBA white{1, 1, 1, 1};
    webkit_web_view_set_background_color(view_, &white);
    g_signal_connect(view_, "create", G_CALLBACK(on_create), this);
    downloads_ = std::make_unique<Downloads>(view_);
    watchers_ = std::make_unique<ControlViewWatchers>(view_, memory_ceiling_, *downloads_);
    wrapped_ = Glib::wrap(created);
    wrapped_->set_can_focus(true);
}

Engine::~Engine() {
    downloads_.reset();  // running ones are cancelled while their views still exist
    windows_.clear();    // the pages it opened go first, with their views
    watchers_.reset();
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
    watchers_->page_watch.load_asked_address();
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
    windows_.push_back(std::make_unique<PageWindow>(*this, opener, action));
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

extern "C" __attribute__((visibility("default"))) void tavik_create_web_engine(
    bool sandbox_usable, std::unique_ptr<rt::WebEngine>* engine) {
    if (!rt::engine_helpers_present()) {
        std::cerr << "tavik-search: the web engine's helper programs are missing\n";
        return;
    }
    *engine = std::make_unique<rt::Engine>(sandbox_usable);
}
