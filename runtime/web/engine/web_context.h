#pragma once

#include <webkit2/webkit2.h>

#include <memory>

namespace rt {

// The engine context behind the module's views: their web and network
// processes, their web data and their sandbox. The engines alive at one
// time share one, so that a page's window and the control's view share
// cookies and processes; it is released with the last of them.
class WebContext {
  public:
    // The context of the engines alive now, or a new one when there is none.
    // The sandbox is chosen before the context's first web process starts and
    // cannot change afterwards: asked for with another choice than the live
    // context's, a context of its own is made.
    static std::shared_ptr<WebContext> shared(bool sandbox_usable);

    explicit WebContext(bool sandbox_usable);
    ~WebContext();
    WebContext(const WebContext&) = delete;
    WebContext& operator=(const WebContext&) = delete;

    WebKitWebContext* get() const { return context_; }
    bool sandboxed() const { return sandboxed_; }

  private:
    WebKitWebContext* context_;  // one reference held
    bool sandboxed_;
};

}  // namespace rt
