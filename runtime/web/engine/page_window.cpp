/*
 * Builds and runs one window that a page opened. Its view is created related to the opener and
 * takes the opener's content manager and settings. The view's "create" signal is forwarded to
 * open_window_, so the window's own pages open windows the same way. The watchers are connected
 * next, and the window's own handlers after them. "ready-to-show" sizes and shows the window,
 * while the view's "close" signal and the window's delete event both go to close_.
 */
#include "runtime/web/engine/page_window.h"

#include <algorithm>

#include "runtime/web/engine/accessibility/page_accessible.h"

namespace rt {
namespace {

// Sizes used when the page asks for none. Any side the page does ask for is raised to at least
// kSmallestSide.
constexpr int kDefaultWidth = 800;
constexpr int kDefaultHeight = 600;
constexpr int kSmallestSide = 120;

}  // namespace

PageWindow::PageWindow(WebKitWebView* opener, WebKitNavigationAction* opened_by,
                       const MemoryCeiling& ceiling, Downloads& downloads, ScreenAwake& screen,
                       OpenWindow open_window, Close close)
    // What webkit_web_view_new_with_related_view makes, of the type whose
    // accessible object reads as the page's document frame.
    : open_window_(std::move(open_window)),
      close_(std::move(close)),
      view_(WEBKIT_WEB_VIEW(g_object_new(page_view_type(), "user-content-manager",
                                         webkit_web_view_get_user_content_manager(opener),
                                         "settings", webkit_web_view_get_settings(opener),
                                         "related-view", opener, nullptr))) {
    gtk_container_add(GTK_CONTAINER(window_.gobj()), GTK_WIDGET(view_));
    g_signal_connect(view_, "create", G_CALLBACK(on_create), this);
    // Built here so that its handlers are connected after "create" and before the handlers below.
    // GObject runs them in that order.
    watchers_ = std::make_unique<PageWindowWatchers>(view_, ceiling, downloads, screen, opened_by,
                                                     [this] { close_(*this); });
    g_signal_connect(view_, "ready-to-show", G_CALLBACK(on_ready_to_show), this);
    g_signal_connect(view_, "close", G_CALLBACK(on_close), this);
    g_signal_connect(view_, "notify::title", G_CALLBACK(on_title_changed), this);
    window_.signal_delete_event().connect([this](GdkEventAny*) {
        close_(*this);
        // Returning true keeps GTK from destroying the window itself, so close_ decides when it
        // goes.
        return true;
    });
}

PageWindow::~PageWindow() {
    // The watchers go first, while the view still exists. Then every handler this object connected
    // with itself as data is removed.
    watchers_.reset();
    g_signal_handlers_disconnect_by_data(view_, this);
}

GtkWidget* PageWindow::on_create(WebKitWebView* opener, WebKitNavigationAction* action,
                                 gpointer window) {
    return static_cast<PageWindow*>(window)->open_window_(opener, action);
}

// Shown once the page has told the engine how its window should look.
void PageWindow::on_ready_to_show(WebKitWebView* view, gpointer data) {
    auto* opened = static_cast<PageWindow*>(data);
    if (opened->closed_) return;  // its load became a download before it was shown
    GdkRectangle geometry{};
    webkit_window_properties_get_geometry(webkit_web_view_get_window_properties(view), &geometry);
    // For example, an asked width of 50 gives 120, 0 gives 800, and 1024 stays 1024.
    auto side = [](int asked, int otherwise) {
        return asked > 0 ? std::max(asked, kSmallestSide) : otherwise;
    };
    opened->window_.set_default_size(side(geometry.width, kDefaultWidth),
                                     side(geometry.height, kDefaultHeight));
    opened->window_.show_all();
}

void PageWindow::on_close(WebKitWebView*, gpointer data) {
    auto* opened = static_cast<PageWindow*>(data);
    opened->close_(*opened);
}

void PageWindow::on_title_changed(WebKitWebView* view, GParamSpec*, gpointer data) {
    const char* title = webkit_web_view_get_title(view);
    // A page with no title leaves the window's title empty.
    static_cast<PageWindow*>(data)->window_.set_title(title != nullptr ? title : "");
}

}  // namespace rt
