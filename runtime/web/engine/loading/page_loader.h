#pragma once

#include <webkit2/webkit2.h>

namespace rt {

class AskedAddress;
class PageWatch;

// Loads the address the person asked for (a search) so that it goes through
// even when the page's web process no longer answers: a process the page
// watch takes for hung is ended and the address loads in a fresh one. A
// process that looks alive gets the address, and until it shows that it
// still runs (within the page watch's hang bound) the address is kept for a
// fresh process.
class PageLoader {
  public:
    PageLoader(WebKitWebView* view, const AskedAddress& asked, PageWatch& watch);
    ~PageLoader();
    PageLoader(const PageLoader&) = delete;
    PageLoader& operator=(const PageLoader&) = delete;

    void load_asked_address();

  private:
    static gboolean on_deadline(gpointer loader);

    void load_in_fresh_process();
    void stop_awaiting();

    WebKitWebView* view_;
    const AskedAddress& asked_;
    PageWatch& watch_;
    guint deadline_source_ = 0;
    // An address was written and the page has not yet shown that it still
    // answers.
    bool awaiting_answer_ = false;
};

}  // namespace rt
