// Pages that hang or keep allocating: the view outlives them.
#include "runtime/web/engine/page_safety/page_watch.h"

#include "runtime/web/engine/page_safety/hang_bound.h"
#include "runtime/web/engine/page_safety/message_page.h"

#include <sched.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

namespace rt {
namespace {

using namespace std::chrono_literals;

// How often the page's web process is asked whether it still runs: a script
// that only answers, in a world of its own so that the page never sees it.
// A search does not wait for the next question: it asks one of its own.
constexpr auto kPingInterval = 1s;
constexpr const char* kPingWorld = "tavik-page-watch";
// The answers a process took over (hang_bound.h) are its latest few.
constexpr std::size_t kRememberedAnswers = 8;
// The engine's widget for a page's alert, confirm or prompt.
constexpr std::string_view kEngineDialogType = "WebKitScriptDialogImpl";
// A page frozen this long with no new search is replaced by a message.
constexpr auto kFrozenPageBound = 10s;

// Runnable threads per processor this program may use, over the last minute.
double load_per_processor() {
    double load = 0;
    if (getloadavg(&load, 1) != 1) return 0;
    cpu_set_t usable;
    CPU_ZERO(&usable);
    int processors = sched_getaffinity(0, sizeof usable, &usable) == 0 ? CPU_COUNT(&usable) : 1;
    return load / std::max(processors, 1);
}

}  // namespace

PageWatch::PageWatch(WebKitWebView* view) : view_(view), cancellable_(g_cancellable_new()) {
    g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
    g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
    g_signal_connect(view_, "script-dialog", G_CALLBACK(on_script_dialog), this);
    g_signal_connect(view_, "notify::is-web-process-responsive", G_CALLBACK(on_responsiveness),
                     this);
    tick_source_ = g_timeout_add(std::chrono::milliseconds(kPingInterval).count(), on_tick, this);
}

PageWatch::~PageWatch() {
    g_source_remove(tick_source_);
    g_signal_handlers_disconnect_by_data(view_, this);
    forget_dialog();
    g_cancellable_cancel(cancellable_);
    g_object_unref(cancellable_);
}

std::optional<PageWatch::Clock::duration> PageWatch::time_left_to_answer() {
    if (!process_up_) return std::nullopt;
    if (unanswered_.empty()) ping();
    return hang_bound() - (Clock::now() - unanswered_.front().sent);
}

gboolean PageWatch::on_tick(gpointer data) {
    auto* watch = static_cast<PageWatch*>(data);
    if (watch->open_dialog_ == nullptr && watch->unanswered_for(kFrozenPageBound)) {
        watch->replace_frozen_page();
    } else if (watch->unanswered_.empty() && watch->has_page()) {
        watch->ping();
    }
    return G_SOURCE_CONTINUE;
}

void PageWatch::ping() {
    unsigned number = next_ping_++;
    unanswered_.push_back({number, Clock::now(), process_up_});
    // Released by the answer, which always comes: cancelled once the watch or
    // the process it asked is gone, so that the watch is used only while it exists.
    auto asked = std::make_unique<AskedPing>(AskedPing{this, number});
    webkit_web_view_evaluate_javascript(view_, "0", -1, kPingWorld, nullptr, cancellable_,
                                        on_answer, asked.release());
}

void PageWatch::on_answer(GObject* view, GAsyncResult* result, gpointer data) {
    const std::unique_ptr<AskedPing> asked(static_cast<AskedPing*>(data));
    GError* error = nullptr;
    JSCValue* value =
        webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
    bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    if (value != nullptr) g_object_unref(value);
    if (error != nullptr) g_error_free(error);
    if (cancelled) return;  // the watch or the process it asked is gone
    asked->watch->answered(asked->number);
}

void PageWatch::answered(unsigned number) {
    // The web process answers in order: every earlier question is answered.
    auto now = Clock::now();
    while (!unanswered_.empty() && unanswered_.front().number <= number) {
        // A question asked while the process was starting up times its start.
        if (unanswered_.front().to_running_process) {
            recent_waits_.push_back(now - unanswered_.front().sent);
            if (recent_waits_.size() > kRememberedAnswers) recent_waits_.pop_front();
        }
        unanswered_.pop_front();
    }
    showed_life();
}

// Anything the web process does shows that it runs.
void PageWatch::showed_life() {
    process_up_ = true;
    forget_dialog();
    tell(News::settled);
}

void PageWatch::tell(News news) const {
    if (listener_) listener_(news);
}

void PageWatch::on_load_changed(WebKitWebView*, WebKitLoadEvent, gpointer data) {
    static_cast<PageWatch*>(data)->showed_life();
}

// An alert, confirm or prompt of the page's: its process waits for the
// person's answer and answers nothing else meanwhile, but it is not frozen.
// It is again once it answers after the dialog.
gboolean PageWatch::on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
    auto* watch = static_cast<PageWatch*>(data);
    watch->forget_dialog();
    watch->open_dialog_ = webkit_script_dialog_ref(dialog);
    return FALSE;
}

// A page that is ended takes its dialog with it: the engine would leave it
// over the next page. The dialog is the engine's own widget within the view.
void PageWatch::close_dialog() {
    if (open_dialog_ == nullptr) return;
    forget_dialog();
    gtk_container_forall(
        GTK_CONTAINER(view_),
        [](GtkWidget* child, gpointer) {
            if (std::string_view(G_OBJECT_TYPE_NAME(child)) == kEngineDialogType) {
                gtk_widget_destroy(child);
            }
        },
        nullptr);
}

void PageWatch::forget_dialog() {
    if (open_dialog_ != nullptr) webkit_script_dialog_unref(open_dialog_);
    open_dialog_ = nullptr;
}

// The engine finds a process unresponsive only some seconds after it has
// asked something of it; a process still starting up is caught this way.
void PageWatch::on_responsiveness(WebKitWebView* view, GParamSpec*, gpointer data) {
    auto* watch = static_cast<PageWatch*>(data);
    if (webkit_web_view_get_is_web_process_responsive(view) || !watch->process_up_) return;
    watch->tell(News::stopped_answering);
}

// A process that died has nothing left to judge: a search it was loading is
// the crash recovery's to load again.
void PageWatch::on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason,
                                          gpointer data) {
    auto* watch = static_cast<PageWatch*>(data);
    watch->tell(News::settled);
    watch->forget_process();
}

bool PageWatch::has_page() const {
    return webkit_web_view_get_uri(view_) != nullptr;
}

// A process still starting up is not judged: it is slow to start on a loaded
// machine, and a fresh one would start no faster. One that never comes up is
// replaced by a message like a frozen page.
bool PageWatch::taken_for_hung() const {
    if (!process_up_) return false;
    return !webkit_web_view_get_is_web_process_responsive(view_) || unanswered_for(hang_bound());
}

PageWatch::Clock::duration PageWatch::hang_bound() const {
    const std::vector<Clock::duration> waits(recent_waits_.begin(), recent_waits_.end());
    return rt::hang_bound(waits, load_per_processor());
}

bool PageWatch::unanswered_for(Clock::duration duration) const {
    return !unanswered_.empty() && Clock::now() - unanswered_.front().sent >= duration;
}

// Questions asked of a process that is gone are never answered.
void PageWatch::forget_process() {
    g_cancellable_cancel(cancellable_);
    g_object_unref(cancellable_);
    cancellable_ = g_cancellable_new();
    unanswered_.clear();
    recent_waits_.clear();
    process_up_ = false;
}

void PageWatch::end_process() {
    close_dialog();
    webkit_web_view_terminate_web_process(view_);
    forget_process();
}

void PageWatch::replace_frozen_page() {
    tell(News::settled);
    const char* shown = webkit_web_view_get_uri(view_);
    std::string address = shown != nullptr && *shown != '\0' ? shown : "about:blank";
    end_process();
    webkit_web_view_load_alternate_html(view_, not_responding_page(window_look()).c_str(),
                                        address.c_str(), nullptr);
}

}  // namespace rt
