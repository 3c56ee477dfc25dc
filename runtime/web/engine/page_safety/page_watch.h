#pragma once

#include <webkit2/webkit2.h>

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>

namespace rt {

// Judges whether the page's web process still runs, by asking it something
// every second and timing the answers (hang_bound.h): a page that stays
// frozen is replaced by a message and its process ended. A page's own
// alert, confirm or prompt suspends the judgement (its process waits for the
// person), and is closed with the process it belongs to, as the engine would
// leave it over the next page. Loading a search despite a hung page is the
// page loader's (loading/page_loader.h), which asks here.
class PageWatch {
  public:
    using Clock = std::chrono::steady_clock;
    // For the page loader: nothing more to wait for (the process showed that
    // it runs, is gone, or its frozen page was replaced), or the engine found
    // the process no longer answering.
    enum class News { settled, stopped_answering };

    explicit PageWatch(WebKitWebView* view);
    ~PageWatch();
    PageWatch(const PageWatch&) = delete;
    PageWatch& operator=(const PageWatch&) = delete;

    void set_listener(std::function<void(News)> listener) { listener_ = std::move(listener); }
    // Whether the page's process is taken for hung now; a process still
    // starting up never is.
    bool taken_for_hung() const;
    // How long the process has left to answer before it is taken for hung
    // (asking it now if nothing is asked); none while it starts up.
    std::optional<Clock::duration> time_left_to_answer();
    // Ends the page's process, and its dialog with it.
    void end_process();

  private:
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
    Clock::duration hang_bound() const;
    bool unanswered_for(Clock::duration duration) const;
    void forget_process();
    void replace_frozen_page();
    void tell(News news) const;
    void close_dialog();
    void forget_dialog();

    WebKitWebView* view_;
    std::function<void(News)> listener_;
    GCancellable* cancellable_;
    guint tick_source_ = 0;
    unsigned next_ping_ = 1;
    std::deque<Ping> unanswered_;
    // How long the running process took over its latest answers.
    std::deque<Clock::duration> recent_waits_;
    // Whether the web process has answered or loaded anything since it started.
    bool process_up_ = false;
    // The page's dialog waiting for the person, until the page runs again.
    WebKitScriptDialog* open_dialog_ = nullptr;
};

}  // namespace rt
