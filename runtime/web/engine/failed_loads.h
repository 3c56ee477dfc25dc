#pragma once

#include <webkit2/webkit2.h>

namespace rt {

// When a page the person asked for cannot be loaded (no such host, no
// connection, a refusing proxy, no answer, an untrusted certificate), the view
// shows a short message page in the window's look saying what went wrong,
// where, and what to do, instead of the engine's bare one-line error.
// Untrusted certificates stay refused. Answers with an HTTP error status are
// pages like any other, and a load cancelled by a newer one shows nothing.
void explain_failed_loads(WebKitWebView* view);

}  // namespace rt
