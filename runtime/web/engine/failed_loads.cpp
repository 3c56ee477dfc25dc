#include "runtime/web/engine/failed_loads.h"

#include <memory>
#include <string>

#include "runtime/web/engine/message_page.h"

namespace rt {
namespace {

constexpr const char* kLoadSerialKey = "tavik-load-serial";

// Counts the loads the view starts, so that an explanation that comes late
// (after asking about the proxy) is dropped once another load has begun.
unsigned load_serial(WebKitWebView* view) {
    return GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(view), kLoadSerialKey));
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    if (event != WEBKIT_LOAD_STARTED) return;
    g_object_set_data(G_OBJECT(view), kLoadSerialKey, GUINT_TO_POINTER(load_serial(view) + 1));
}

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

// A failure waiting for the proxy resolver's answer.
struct PendingFailure {
    GWeakRef view;
    unsigned serial = 0;
    std::string address;
    GQuark domain = 0;
    int code = 0;

    PendingFailure(WebKitWebView* failed_view, const char* failing_address, const GError* error)
        : serial(load_serial(failed_view)),
          address(failing_address),
          domain(error->domain),
          code(error->code) {
        g_weak_ref_init(&view, failed_view);
    }
    ~PendingFailure() { g_weak_ref_clear(&view); }
    PendingFailure(const PendingFailure&) = delete;
    PendingFailure& operator=(const PendingFailure&) = delete;
};

void on_proxy_answer(GObject* resolver, GAsyncResult* result, gpointer data) {
    std::unique_ptr<PendingFailure> pending(static_cast<PendingFailure*>(data));
    GError* error = nullptr;
    gchar** proxies = g_proxy_resolver_lookup_finish(G_PROXY_RESOLVER(resolver), result, &error);
    bool through_proxy =
        proxies != nullptr && proxies[0] != nullptr && g_strcmp0(proxies[0], "direct://") != 0;
    g_strfreev(proxies);
    g_clear_error(&error);
    auto* view = static_cast<WebKitWebView*>(g_weak_ref_get(&pending->view));
    if (view == nullptr) return;
    if (load_serial(view) == pending->serial) {
        show_failure(view, classify_load_failure(pending->domain, pending->code, through_proxy),
                     pending->address.c_str());
    }
    g_object_unref(view);
}

gboolean on_load_failed(WebKitWebView* view, WebKitLoadEvent, gchar* failing_address, GError* error,
                        gpointer) {
    if (is_interruption(error)) return FALSE;
    if (!depends_on_proxy(error->domain, error->code)) {
        show_failure(view, classify_load_failure(error->domain, error->code, false),
                     failing_address);
        return TRUE;
    }
    // A refused connection is the proxy's refusal when the address goes
    // through one: the engine's network process asks the same resolver.
    auto pending = std::make_unique<PendingFailure>(view, failing_address, error);
    g_proxy_resolver_lookup_async(g_proxy_resolver_get_default(), failing_address, nullptr,
                                  on_proxy_answer, pending.release());
    return TRUE;
}

// Handled, so that the engine does not go on to report it as a plain failed
// load; the certificate is not accepted.
gboolean on_load_failed_with_tls_errors(WebKitWebView* view, gchar* failing_address,
                                        GTlsCertificate*, GTlsCertificateFlags, gpointer) {
    show_failure(view, LoadFailure::untrusted_certificate, failing_address);
    return TRUE;
}

}  // namespace

void explain_failed_loads(WebKitWebView* view) {
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
    g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), nullptr);
    g_signal_connect(view, "load-failed-with-tls-errors",
                     G_CALLBACK(on_load_failed_with_tls_errors), nullptr);
}

}  // namespace rt
