#include "runtime/web/engine/loading/asked_address.h"

#include <utility>

namespace rt {

AskedAddress::AskedAddress(WebKitWebView* view) : view_(view) {
    g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
}

AskedAddress::~AskedAddress() {
    g_signal_handlers_disconnect_by_data(view_, this);
}

std::string AskedAddress::take() {
    return std::exchange(address_, std::string());
}

// Committed, the page is the person's to see: whatever ends it from then on
// is the page's own doing.
void AskedAddress::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer asked) {
    if (event == WEBKIT_LOAD_COMMITTED) static_cast<AskedAddress*>(asked)->address_.clear();
}

}  // namespace rt
