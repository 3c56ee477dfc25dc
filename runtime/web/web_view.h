#pragma once

#include <gtkmm.h>

#include <functional>
#include <memory>
#include <string>

#include "runtime/web/engine_loader.h"
#include "runtime/web/web_engine.h"

namespace rt {

class EngineHolder;

// The web view control: a white box filling the control's whole area that
// holds the engine's view, with the settings its kind starts with. Keeps the
// last address written to it.
//
// The engine is loaded once the window's first frame is out (or at the first
// address written, if that comes sooner); until then the box stands in for it,
// white as an empty view, and an address written to it is loaded as soon as
// the engine is there.
//
// Beyond the bare view it behaves as a person using a browser expects: a page
// may open new windows of the engine's own (not program windows: they never
// keep the program alive and go when the view goes), a file the person's
// click asks for is saved where they choose (a page cannot start a download
// by itself), script dialogs are shown, and a crashed page is
// replaced by a short message until the next search. A page may take the
// whole screen on the person's click (a player's fullscreen button); the
// window then makes room for it. Alt+Left and Alt+Right and the mouse's back
// and forward buttons go through the view's history; F5 and Ctrl+R reload.
// When the engine cannot run here (its module, its library or its helper
// programs are missing) the control shows a message instead of pages.
class WebView {
  public:
    // likely_address: where the pages will most likely come from (UTF-8),
    // or empty; the engine connects to its site ahead of the first load.
    explicit WebView(const char* likely_address);
    ~WebView();
    WebView(const WebView&) = delete;
    WebView& operator=(const WebView&) = delete;

    Gtk::Widget& widget();

    // Stores a copy of the address (system code page) and starts an ordinary
    // GET for it in the view itself; the outcome is not reported.
    void write_address(const char* address);
    const std::string& address() const { return address_; }

    // 0 ... 4, the middle step 2 being the engine's normal text size.
    void set_text_size_step(int step);

    // Whether the engine's view is there, so that pages can be shown.
    bool shows_pages() const { return engine_ != nullptr; }

    // Called with true when a page's element takes the whole screen, which
    // the engine then gives it, and with false when the page gives it back.
    std::function<void(bool whole_screen)> on_fullscreen_changed;

    // Gives the keyboard focus to the page.
    void focus_page();

    // Hands a key to the engine's view itself, wherever the focus is: Esc
    // asks a page that has the whole screen to give it back; a copy that the
    // engine handed back to the window is taken back, so that the engine
    // does not take the next key for another copy.
    void give_key(GdkEventKey* key);

    // Acts on the keys the view takes for itself while it has the focus,
    // before its page sees them: history and reload. Whether it was one.
    bool act_on_key(const GdkEventKey& key);

  private:
    // Loads the engine if it is not there yet; whether pages can be shown.
    // Without an address to load, the web process is started with an empty document.
    bool attach_engine(bool address_follows);
    // Tells screen readers that a page has loaded.
    void tell_page_loaded(const std::string& title);
    // The mouse's back and forward buttons; whether it was one of those.
    bool act_on_button(const GdkEventButton& button);

    std::unique_ptr<EngineHolder> holder_;
    EngineLoader loader_;
    std::unique_ptr<WebEngine> engine_;       // none until attached, or when it cannot run
    std::unique_ptr<Gtk::Widget> no_engine_;  // the message shown in its place
    bool attach_tried_ = false;
    int text_size_step_;
    std::string address_;
    std::string likely_site_;  // connected to ahead, when the web process starts
    sigc::connection first_draw_;
    sigc::connection pending_step_;  // the next step of bringing the engine in
};

}  // namespace rt
