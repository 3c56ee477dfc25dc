#pragma once

#include <webkit2/webkit2.h>

#include <chrono>
#include <deque>
#include <string>

namespace rt {

class AskedAddress;

// Keeps a page that hangs from taking the view with it: an address written to
// the view goes through even when the page's web process no longer answers
// (that process is ended and the address loads in a fresh one), and a page
// that stays frozen is replaced by a message and its process ended.
class PageWatch {
  public:
    PageWatch(WebKitWebView* view, const AskedAddress& asked);
    ~PageWatch();
    PageWatch(const PageWatch&) = delete;
    PageWatch& operator=(const PageWatch&) = delete;

    // Loads the address the person asked for in the view, in a fresh web
    // process when the page's one does not answer.
    void load_asked_address();

  private:
    using Clock = std::chrono::steady_clock;
    struct Ping {
        unsigned number;
        Clock::time_point sent;
        bool to_running_process;  // asked once the process was up
    };
    struct AskedPing {
        PageWatch* watch;
        unsigned number;
    };

    static gboolean on_tick(gpointer watch);
    static gboolean on_load_deadline(gpointer watch);
    static void on_answer(GObject* view, GAsyncResult* result, gpointer asked_ping);
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent, gpointer watch);
    static gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog*, gpointer watch);
    static void on_responsiveness(WebKitWebView* view, GParamSpec*, gpointer watch);
    static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason,
                                          gpointer watch);

    void ping();
    void answered(unsigned number);
    void showed_life();
    bool has_page() const;
    bool taken_for_hung() const;
    Clock::duration hang_bound() const;
    bool unanswered_for(Clock::duration duration) const;
    void forget_process();
    void load_in_fresh_process(std::string address);
    void replace_frozen_page();
    void stop_load_deadline();
    void close_dialog();
    void forget_dialog();

    WebKitWebView* view_;
    const AskedAddress& asked_;
    GCancellable* cancellable_;
    guint tick_source_ = 0;
    guint load_deadline_source_ = 0;
    unsigned next_ping_ = 1;
    std::deque<Ping> unanswered_;
    // How long the running process took over its latest answers.
    std::deque<Clock::duration> recent_waits_;
    // Whether the web process has answered or loaded anything since it started.
    bool process_up_ = false;
    // The page's dialog waiting for the person, until the page runs again.
    WebKitScriptDialog* open_dialog_ = nullptr;
    // An address was written and the page has not yet shown that it still
    // answers: until it does, the address is kept for a fresh process.
    bool awaiting_answer_ = false;
};

}  // namespace rt
