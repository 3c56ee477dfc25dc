#pragma once

#include <gtkmm.h>
#include <webkit2/webkit2.h>

#include <list>
#include <memory>
#include <string>

#include "runtime/web/engine/desktop/screen_awake.h"
#include "runtime/web/engine/downloads/downloads.h"
#include "runtime/web/engine/page_safety/memory_ceiling.h"
#include "runtime/web/engine/page_window.h"
#include "runtime/web/engine/view_watchers.h"
#include "runtime/web/engine/web_context.h"
#include "runtime/web/web_engine.h"

namespace rt {

// The control's engine view, its watchers and the windows its pages opened.
class Engine : public WebEngine, public sigc::trackable {
  public:
    explicit Engine(const WebEngineInputs& inputs);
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
    // Any view of the family, the control's own or its windows', may open one.
    static GtkWidget* on_create(WebKitWebView* opener, WebKitNavigationAction* action,
                                gpointer engine);
    GtkWidget* open_window(WebKitWebView* opener, WebKitNavigationAction* action);
    void close_window(PageWindow& window);
    void remove_closed_windows();
    std::size_t open_window_count() const;

    // Members are built in this order and go in the reverse one, which
    // matters: the context outlives every view of it; the memory ceiling and
    // the screen's hold outlive the watchers and windows that hold references
    // to them (each CrashRecovery reads the ceiling, each FilmSoundWatch holds
    // the screen). ~Engine orders the rest by hand: the running downloads are
    // cancelled while their views exist, then the windows and the control's
    // watchers go (each DownloadGate strikes itself off Downloads), then
    // Downloads, then the view.
    std::shared_ptr<WebContext> context_;
    MemoryCeiling memory_ceiling_;
    // Held while a view of the family plays a film with sound.
    ScreenAwake screen_awake_;
    WebKitWebView* view_ = nullptr;   // one reference held
    Gtk::Widget* wrapped_ = nullptr;  // the same view, for the control
    std::unique_ptr<Downloads> downloads_;
    std::unique_ptr<ControlViewWatchers> watchers_;
    std::list<std::unique_ptr<PageWindow>> windows_;
};

}  // namespace rt
