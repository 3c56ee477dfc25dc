#pragma once

#include <webkit2/webkit2.h>

namespace rt {

// When a page the person asked for cannot be loaded (no such host, no
// connection, a refusing proxy, no answer, an untrusted certificate), the view
// shows a short message page in the window's look saying what went wrong,
// where, and what to do, instead of the engine's bare one-line error.
// Untrusted certificates stay refused. Answers with an HTTP error status are
// pages like any other, and a load cancelled by a newer one shows nothing.
class FailedLoads {
  public:
    explicit FailedLoads(WebKitWebView* view);
    ~FailedLoads();
    FailedLoads(const FailedLoads&) = delete;
    FailedLoads& operator=(const FailedLoads&) = delete;

  private:
    struct PendingFailure;

    static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer loads);
    static gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* failing_address,
                                   GError* error, gpointer loads);
    static gboolean on_load_failed_with_tls_errors(WebKitWebView*, gchar* failing_address,
                                                   GTlsCertificate*, GTlsCertificateFlags,
                                                   gpointer loads);
    static void on_proxy_answer(GObject* resolver, GAsyncResult* result, gpointer pending);

    WebKitWebView* view_;
    // Counts the loads the view starts, so that an explanation that comes
    // late (after asking about the proxy) is dropped once another load has
    // begun.
    unsigned load_serial_ = 0;
    GCancellable* cancellable_;  // the proxy questions still open
};

}  // namespace rt
