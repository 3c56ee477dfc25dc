#pragma once

#include <glib.h>

#include <memory>
#include <string>

// Owning handles for what GLib hands over, each released as GLib says.
namespace rt {

struct GlibFree {
    void operator()(gpointer memory) const { g_free(memory); }
};
struct UriUnref {
    void operator()(GUri* uri) const { g_uri_unref(uri); }
};

// A string made by GLib.
using GlibText = std::unique_ptr<gchar, GlibFree>;

// A parsed address; none when the text is not one.
using Uri = std::unique_ptr<GUri, UriUnref>;

inline Uri parse_uri(const std::string& address) {
    return Uri(g_uri_parse(address.c_str(), G_URI_FLAGS_NONE, nullptr));
}

}  // namespace rt
