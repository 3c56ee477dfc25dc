#include "runtime/web/engine/page_safety/failed_loads.h"

#include <memory>
#include <string>

#include "runtime/web/engine/page_safety/message_page.h"

namespace rt {
namespace {

void show_failure(WebKitWebView* view, LoadFailure failure, const char* failing_address) {
    std::string page = load_failure_page(failure, failing_address, window_look());
    webkit_web_view_load_alternate_html(view, page.c_str(), failing_address, nullptr);
}

// A load that gave way to another (a newer search, a download, a plug-in):
// nothing failed that the person would want to hear of.
bool is_interruption(const GError* error) {
    return g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
           g_error_matches(error, WEBKIT_POLICY_ERROR,
                           WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE) ||
           g_error_matches(error, WEBKIT_PLUGIN_ERROR, WEBKIT_PLUGIN_ERROR_WILL_HANDLE_LOAD);
}

}  // namespace

// A failure waiting for the proxy resolver's answer. It holds the question's
// cancellable: once that is cancelled, the watcher may be gone.
struct FailedLoads::PendingFailure {
    FailedLoads* loads;
    GCancellable* cancellable;
    unsigned serial;
    std::string address;
    GQuark domain;
    int code;

    PendingFailure(FailedLoads& owner, const char* failing_address, const GError* error)
        : loads(&owner),
          cancellable(G_CANCELLABLE(g_object_ref(owner.cancellable_))),
          serial(owner.load_serial_),
          address(failing_address),
          domain(error->domain),
          code(error->code) {}
    ~PendingFailure() { g_object_unref(cancellable); }
    PendingFailure(const PendingFailure&) = delete;
    PendingFailure& operator=(const PendingFailure&) = delete;
};

FailedLoads::FailedLoads(WebKitWebView* view) : view_(view), cancellable_(g_cancellable_new()) {
    g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
    g_signal_connect(view_, "load-failed", G_CALLBACK(on_load_failed), this);
    g_signal_connect(view_, "load-failed-with-tls-errors",
                     G_CALLBACK(on_load_failed_with_tls_errors), this);
}

FailedLoads::~FailedLoads() {
    g_signal_handlers_disconnect_by_data(view_, this);
    g_cancellable_cancel(cancellable_);
    g_object_unref(cancellable_);
}

void FailedLoads::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer loads) {
    if (event == WEBKIT_LOAD_STARTED) ++static_cast<FailedLoads*>(loads)->load_serial_;
}

gboolean FailedLoads::on_load_failed(WebKitWebView* view, WebKitLoadEvent, gchar* failing_address,
                                     GError* error, gpointer loads) {
    if (is_interruption(error)) return FALSE;
    if (!depends_on_proxy(error->domain, error->code)) {
        show_failure(view, classify_load_failure(error->domain, error->code, false),
                     failing_address);
        return TRUE;
    }
    // A refused connection is the proxy's refusal when the address goes
    // through one: the engine's network process asks the same resolver.
    auto* owner = static_cast<FailedLoads*>(loads);
    auto pending = std::make_unique<PendingFailure>(*owner, failing_address, error);
    g_proxy_resolver_lookup_async(g_proxy_resolver_get_default(), failing_address,
                                  owner->cancellable_, on_proxy_answer, pending.release());
    return TRUE;
}

void FailedLoads::on_proxy_answer(GObject* resolver, GAsyncResult* result, gpointer data) {
    std::unique_ptr<PendingFailure> pending(static_cast<PendingFailure*>(data));
    GError* error = nullptr;
    gchar** proxies = g_proxy_resolver_lookup_finish(G_PROXY_RESOLVER(resolver), result, &error);
    bool through_proxy =
        proxies != nullptr && proxies[0] != nullptr && g_strcmp0(proxies[0], "direct://") != 0;
    g_strfreev(proxies);
    g_clear_error(&error);
    if (g_cancellable_is_cancelled(pending->cancellable)) return;  // the watcher is gone
    FailedLoads& loads = *pending->loads;
    if (loads.load_serial_ != pending->serial) return;  // another load has begun
    show_failure(loads.view_, classify_load_failure(pending->domain, pending->code, through_proxy),
                 pending->address.c_str());
}

// Handled, so that the engine does not go on to report it as a plain failed
// load; the certificate is not accepted.
gboolean FailedLoads::on_load_failed_with_tls_errors(WebKitWebView* view, gchar* failing_address,
                                                     GTlsCertificate*, GTlsCertificateFlags,
                                                     gpointer) {
    show_failure(view, LoadFailure::untrusted_certificate, failing_address);
    return TRUE;
}

}  // namespace rt
