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

#include "runtime/web/engine/answer_time_limit.h"
#include "runtime/web/engine/downloads.h"
#include "runtime/web/engine/failed_loads.h"
#include "runtime/web/engine/fullscreen.h"
#include "runtime/web/engine/message_page.h"
#include "runtime/web/engine/page_accessible.h"
#include "runtime/web/engine/page_limits.h"
#include "runtime/web/web_engine.h"

namespace rt {
namespace {

// Results pages are full of advertising scripts: a page may open windows only
// in answer to the user's own click, and never more than this many at once.
constexpr std::size_t kMostEngineWindows = 4;
constexpr int kDefaultEngineWindowWidth = 800;
constexpr int kDefaultEngineWindowHeight = 600;
constexpr int kSmallestEngineWindowSide = 120;

// After the web process has died the message page needs a new one. If that
// one dies too before anything is shown, the view is left alone until the
// user searches again, rather than starting web processes in a loop.
constexpr int kMostMessageTriesPerCrash = 2;
constexpr const char* kMessageTriesKey = "tavik-message-tries";
// The address the person last asked the view for, until its page commits. A
// web process that dies meanwhile (often the previous page's, stopped for its
// memory) must not take the person's search with it.
constexpr const char* kAskedAddressKey = "tavik-asked-address";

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

// One engine context for the process. The program keeps no state of its own,
// so web data (cookies, cache, local storage) lives in memory only. The
// sandbox has to be chosen before the first web process starts.
WebKitWebContext* shared_context(bool sandbox_usable) {
    static WebKitWebContext* context = [sandbox_usable] {
        WebKitWebContext* created = new_context_with_memory_ceiling();
        webkit_web_context_set_cache_model(created, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
        webkit_web_context_set_sandbox_enabled(created, sandbox_usable);
        return created;
    }();
    return context;
}

int message_tries(WebKitWebView* view) {
    return GPOINTER_TO_INT(g_object_get_data(G_OBJECT(view), kMessageTriesKey));
}

void set_message_tries(WebKitWebView* view, int tries) {
    g_object_set_data(G_OBJECT(view), kMessageTriesKey, GINT_TO_POINTER(tries));
}

void remember_asked_address(WebKitWebView* view, const std::string& address) {
    g_object_set_data_full(G_OBJECT(view), kAskedAddressKey, g_strdup(address.c_str()), g_free);
}

void forget_asked_address(WebKitWebView* view) {
    g_object_set_data(G_OBJECT(view), kAskedAddressKey, nullptr);
}

// The address asked for and not yet shown, taken once: if its own page is
// what ends the process, the second end shows the message.
std::string take_asked_address(WebKitWebView* view) {
    const auto* asked =
        static_cast<const char*>(g_object_get_data(G_OBJECT(view), kAskedAddressKey));
    std::string address = asked != nullptr ? asked : "";
    forget_asked_address(view);
    return address;
}

// The web process behind the view has gone (killed, crashed, out of memory):
// the view would stay blank or frozen, so it says what happened instead.
void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                               gpointer) {
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
    if (std::string asked = take_asked_address(view); !asked.empty()) {
        webkit_web_view_load_uri(view, asked.c_str());
        return;
    }
    int tries = message_tries(view);
    if (tries >= kMostMessageTriesPerCrash) return;
    set_message_tries(view, tries + 1);
    const char* address = webkit_web_view_get_uri(view);
    bool has_address = address != nullptr && *address != '\0';
    std::string page = stopped_for_memory(reason) ? memory_ceiling_page(window_look())
                                                  : stopped_page(window_look());
    webkit_web_view_load_alternate_html(view, page.c_str(), has_address ? address : "about:blank",
                                        nullptr);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    if (event != WEBKIT_LOAD_COMMITTED) return;
    set_message_tries(view, 0);
    forget_asked_address(view);
}

class Engine;
void on_view_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer engine);
GtkWidget* on_create(WebKitWebView* opener, WebKitNavigationAction* action, gpointer engine);

// Handlers every view of the family has, the control's own and its windows'.
void connect_page_handlers(WebKitWebView* view, Engine* engine) {
    g_signal_connect(view, "create", G_CALLBACK(on_create), engine);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), engine);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), engine);
}

// The control's engine view and the windows its pages opened.
class Engine : public WebEngine, public sigc::trackable {
  public:
    // A window a page opened: a plain browser window of the engine's, not a
    // program window, so it never keeps the program running.
    struct Window {
        Engine* family = nullptr;
        Gtk::Window window;
        WebKitWebView* view = nullptr;  // owned by the window
        bool closed = false;
    };

    WebKitWebView* view = nullptr;   // one reference held
    Gtk::Widget* wrapped = nullptr;  // the same view, for the control
    std::list<std::unique_ptr<Window>> windows;
    std::unique_ptr<Downloads> downloads;
    std::unique_ptr<PageWatch> watch;
    std::unique_ptr<FullscreenNotices> fullscreen;
    std::unique_ptr<AnswerTimeLimit> answer_limit;
    std::function<void(const std::string&)> page_loaded;
    bool load_committed = false;  // the view's current load has shown something

    explicit Engine(bool sandbox_usable);
    ~Engine() override;

    Gtk::Widget& widget() override { return *wrapped; }
    void load(const std::string& address) override;
    void start_web_process(const std::string& likely_site) override;
    void set_text_zoom(double zoom) override;
    void set_folder_opener(std::function<bool(const std::string&)> opener) override {
        downloads->set_folder_opener(std::move(opener));
    }
    void watch_fullscreen(std::function<void(bool)> changed) override {
        fullscreen->set_listener(std::move(changed));
    }
    void watch_page_loads(std::function<void(const std::string&)> loaded) override {
        page_loaded = std::move(loaded);
    }
    void go_back() override { webkit_web_view_go_back(view); }
    void go_forward() override { webkit_web_view_go_forward(view); }
    void reload() override { webkit_web_view_reload(view); }

    GtkWidget* open_window(WebKitWebView* opener, WebKitNavigationAction* action);
    void close_window(Window& window);
    void remove_closed_windows();
    std::size_t open_window_count() const;
};

GtkWidget* on_create(WebKitWebView* opener, WebKitNavigationAction* action, gpointer engine) {
    return static_cast<Engine*>(engine)->open_window(opener, action);
}

// Shown once the page has told the engine how its window should look.
void on_ready_to_show(WebKitWebView* view, gpointer data) {
    auto* opened = static_cast<Engine::Window*>(data);
    if (opened->closed) return;  // its load became a download before it was shown
    GdkRectangle geometry{};
    webkit_window_properties_get_geometry(webkit_web_view_get_window_properties(view), &geometry);
    auto side = [](int asked, int otherwise) {
        return asked > 0 ? std::max(asked, kSmallestEngineWindowSide) : otherwise;
    };
    opened->window.set_default_size(side(geometry.width, kDefaultEngineWindowWidth),
                                    side(geometry.height, kDefaultEngineWindowHeight));
    opened->window.show_all();
}

void on_close(WebKitWebView*, gpointer data) {
    auto* opened = static_cast<Engine::Window*>(data);
    opened->family->close_window(*opened);
}

// A load that never committed (failed, cancelled by a newer one, turned into
// a download) has shown nothing: the page that says why is a load of its own.
void on_view_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    auto* engine = static_cast<Engine*>(data);
    if (event == WEBKIT_LOAD_STARTED) engine->load_committed = false;
    if (event == WEBKIT_LOAD_COMMITTED) engine->load_committed = true;
    if (event != WEBKIT_LOAD_FINISHED || !engine->load_committed || !engine->page_loaded) return;
    const char* address = webkit_web_view_get_uri(view);
    if (address == nullptr || g_strcmp0(address, "about:blank") == 0) return;
    const char* title = webkit_web_view_get_title(view);
    engine->page_loaded(title != nullptr && *title != '\0' ? title : address);
}

void on_title_changed(WebKitWebView* view, GParamSpec*, gpointer data) {
    const char* title = webkit_web_view_get_title(view);
    static_cast<Engine::Window*>(data)->window.set_title(title != nullptr ? title : "");
}

}  // namespace

Engine::Engine(bool sandbox_usable) {
    // One results page needs no GPU compositing: pages are drawn the plain
    // way until one gives an element the whole screen (see FullscreenNotices).
    WebKitSettings* settings = webkit_settings_new_with_settings(
        "hardware-acceleration-policy", WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER, "zoom-text-only",
        TRUE, nullptr);
    GtkWidget* created =
        GTK_WIDGET(g_object_new(page_view_type(), "web-context", shared_context(sandbox_usable),
                                "settings", settings, nullptr));
    g_object_unref(settings);
    g_object_ref_sink(created);
    view = WEBKIT_WEB_VIEW(created);
    GdkRGBA white{1, 1, 1, 1};
    webkit_web_view_set_background_color(view, &white);
    connect_page_handlers(view, this);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_view_load_changed), this);
    // Before the downloads gate, which takes the answers it downloads for itself.
    answer_limit = std::make_unique<AnswerTimeLimit>(view);
    explain_failed_loads(view);  // the view the person searches in, not the pages' windows
    downloads = std::make_unique<Downloads>(webkit_web_view_get_context(view));
    downloads->watch(view);
    fullscreen = std::make_unique<FullscreenNotices>(view);
    wrapped = Glib::wrap(created);
    wrapped->set_can_focus(true);
    watch = std::make_unique<PageWatch>(view);
}

Engine::~Engine() {
    downloads.reset();  // running ones are cancelled while their views still exist
    windows.clear();    // the pages it opened go first, with their views
    watch.reset();
    fullscreen.reset();
    answer_limit.reset();
    g_signal_handlers_disconnect_by_data(view, this);
    GtkWidget* widget = GTK_WIDGET(view);
    if (GtkWidget* parent = gtk_widget_get_parent(widget)) {
        gtk_container_remove(GTK_CONTAINER(parent), widget);
    }
    g_object_unref(view);
}

void Engine::load(const std::string& address) {
    remember_asked_address(view, address);
    watch->load(address);
}

void Engine::start_web_process(const std::string& likely_site) {
    // A search made before this moment has already started it.
    if (webkit_web_view_get_uri(view) != nullptr) return;
    // The first page's connection (proxy lookup, connect) is then made while
    // the person types, not after the click; nothing is requested yet.
    std::string start_page;
    if (!likely_site.empty()) {
        start_page = "<link rel=\"preconnect\" href=\"" + escaped(likely_site) + "/\">";
    }
    webkit_web_view_load_html(view, start_page.c_str(), "about:blank");
}

void Engine::set_text_zoom(double zoom) {
    webkit_web_view_set_zoom_level(view, zoom);
}

GtkWidget* Engine::open_window(WebKitWebView* opener, WebKitNavigationAction* action) {
    if (!webkit_navigation_action_is_user_gesture(action)) return nullptr;
    if (open_window_count() >= kMostEngineWindows) return nullptr;
    auto opened = std::make_unique<Window>();
    opened->family = this;
    // What webkit_web_view_new_with_related_view makes, of the type whose
    // accessible object reads as the page's document frame.
    GtkWidget* created = GTK_WIDGET(g_object_new(
        page_view_type(), "user-content-manager", webkit_web_view_get_user_content_manager(opener),
        "settings", webkit_web_view_get_settings(opener), "related-view", opener, nullptr));
    opened->view = WEBKIT_WEB_VIEW(created);
    gtk_container_add(GTK_CONTAINER(opened->window.gobj()), created);
    connect_page_handlers(opened->view, this);
    Window* raw = opened.get();
    downloads->watch_popup(opened->view, action, [this, raw] { close_window(*raw); });
    g_signal_connect(created, "ready-to-show", G_CALLBACK(on_ready_to_show), opened.get());
    g_signal_connect(created, "close", G_CALLBACK(on_close), opened.get());
    g_signal_connect(created, "notify::title", G_CALLBACK(on_title_changed), opened.get());
    opened->window.signal_delete_event().connect([this, raw](GdkEventAny*) {
        close_window(*raw);
        return true;
    });
    windows.push_back(std::move(opened));
    return created;
}

// Called from the window's own signal handlers: it is hidden now and
// destroyed once control is back in the loop.
void Engine::close_window(Window& window) {
    if (window.closed) return;
    window.closed = true;
    window.window.hide();
    Glib::signal_idle().connect_once(sigc::mem_fun(*this, &Engine::remove_closed_windows));
}

void Engine::remove_closed_windows() {
    windows.remove_if([](const auto& window) { return window->closed; });
}

std::size_t Engine::open_window_count() const {
    return std::ranges::count_if(windows, [](const auto& window) { return !window->closed; });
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
