#pragma once

#include <webkit2/webkit2.h>

namespace rt {

class AskedAddress;
class MemoryCeiling;

// The web process behind a view has gone (killed, crashed, stopped for its
// memory): the view would stay blank or frozen. A search the person asked for
// and has not yet seen loads again in a fresh process; otherwise the view
// says what happened. If the message's own process dies too before anything
// is shown, the view is left alone until the next search, rather than
// starting web processes in a loop. A process the program ended itself is
// the business of whoever ended it.
class CrashRecovery {
  public:
    // asked: the view's asked address, or none for a view that is never
    // asked for one (a page's window).
    CrashRecovery(WebKitWebView* view, const MemoryCeiling& ceiling, AskedAddress* asked);
    ~CrashRecovery();
    CrashRecovery(const CrashRecovery&) = delete;
    CrashRecovery& operator=(const CrashRecovery&) = delete;

  private:
    static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                          gpointer recovery);
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer recovery);

    void show_message(WebKitWebProcessTerminationReason reason);

    WebKitWebView* view_;
    const MemoryCeiling& ceiling_;
    AskedAddress* asked_;
    // Message pages tried since the last page committed.
    int message_tries_ = 0;
};

}  // namespace rt
