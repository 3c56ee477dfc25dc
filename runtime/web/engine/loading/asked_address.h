#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace rt {

// The address the person last asked the view for (a search), until its page
// commits. Both the page loader, which loads it again in a fresh web process
// when the page's one stops answering, and the crash recovery, which does so
// when the web process dies, take it from here: a web process that ends
// meanwhile (often the previous page's, stopped for its memory) must not take
// the person's search with it.
class AskedAddress {
  public:
    explicit AskedAddress(WebKitWebView* view);
    ~AskedAddress();
    AskedAddress(const AskedAddress&) = delete;
    AskedAddress& operator=(const AskedAddress&) = delete;

    void remember(const std::string& address) { address_ = address; }
    // Empty once its page has committed, or once taken.
    const std::string& address() const { return address_; }
    // The address, taken once: if its own page is what ends the process, the
    // next end is not answered by loading it again.
    std::string take();

  private:
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer asked);

    WebKitWebView* view_;
    std::string address_;
};

}  // namespace rt
