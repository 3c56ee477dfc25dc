#pragma once

#include <gtkmm.h>

#include <functional>
#include <memory>
#include <string>

namespace rt {

// The browser engine behind the web view control. It lives in a module of
// its own that the web view loads once its window is on the screen: the
// engine's libraries alone take longer to load and set up than the whole
// window takes to appear.
class WebEngine {
  public:
    virtual ~WebEngine() = default;

    // The engine's view, to be placed in the control.
    virtual Gtk::Widget& widget() = 0;

    // Starts an ordinary GET for the address (UTF-8) in the view itself.
    virtual void load(const std::string& address) = 0;

    // Starts the web process with an empty document, unless a page is
    // already loading, so that the first search finds it ready. With a site
    // ("scheme://host[:port]"), the engine also opens a connection to it
    // (or to the proxy for it) without asking anything yet.
    virtual void start_web_process(const std::string& likely_site) = 0;

    // The engine's text-only zoom; 1 is its normal text size.
    virtual void set_text_zoom(double zoom) = 0;

    // How a folder (a file:// address) is handed to the desktop: the window
    // of a finished download opens the file's folder with it.
    virtual void set_folder_opener(std::function<bool(const std::string& address)> opener) = 0;

    // Called with true when a page's element takes the whole screen (on the
    // person's click), with false when it gives it back (Esc, the page's own
    // request, the page going away). The engine turns the view's window
    // fullscreen and back itself.
    virtual void watch_fullscreen(std::function<void(bool whole_screen)> changed) = 0;

    // Called when a page has loaded in the view (a search's results, a page
    // followed from them, the page that says why one could not be loaded),
    // with its title in UTF-8, or its address when it has none. The empty
    // page the web process starts with is not one.
    virtual void watch_page_loads(std::function<void(const std::string& title)> loaded) = 0;

    // The view's history, as its context menu's Back and Forward; Reload.
    virtual void go_back() = 0;
    virtual void go_forward() = 0;
    virtual void reload() = 0;
};

// What the run time found out about the machine for the module, decided
// once, before the first engine is made.
struct WebEngineInputs {
    // Web content is confined to bubblewrap's sandbox where that can run.
    bool sandbox_usable = false;
    // The engine hands the frames of a composited page over as shared memory
    // (no GPU, see engine_environment.h), which the module then draws itself.
    bool frames_in_shared_memory = false;
};

// The module's one entry point: fills `engine`, or leaves it empty when the
// engine cannot run on this machine.
using CreateWebEngine = void (*)(const WebEngineInputs& inputs, std::unique_ptr<WebEngine>* engine);
inline constexpr const char* kCreateWebEngineSymbol = "tavik_create_web_engine";
inline constexpr const char* kWebEngineModuleName = "tavik-web-engine.so";

}  // namespace rt
