#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace rt {

// Tells the web view control when a page has loaded in the view (a search's
// results, a page followed from them, the page that says why one could not
// be loaded), with its title, or its address when it has none, so that a
// screen reader can say so. A load that never committed (failed, cancelled
// by a newer one, turned into a download) has shown nothing, and the empty
// page the web process starts with is no page of the person's.
class PageLoadNotices {
  public:
    explicit PageLoadNotices(WebKitWebView* view);
    ~PageLoadNotices();
    PageLoadNotices(const PageLoadNotices&) = delete;
    PageLoadNotices& operator=(const PageLoadNotices&) = delete;

    void set_listener(std::function<void(const std::string& title)> listener);

  private:
    static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer notices);
    static void on_title_changed(WebKitWebView* view, GParamSpec*, gpointer notices);
    static gboolean on_no_title(gpointer notices);

    void finished();
    void tell(const char* title_or_address);
    void stop_waiting_for_title();

    WebKitWebView* view_;
    std::function<void(const std::string&)> listener_;
    bool load_committed_ = false;  // the current load has shown something
    guint title_wait_ = 0;         // a finished page whose title has not come yet
};

}  // namespace rt
