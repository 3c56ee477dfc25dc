/*
 * Turns an address into its http or https origin by parsing it with GLib and joining the scheme,
 * the host and any port the address gives.
 */
#include "runtime/web/site_origin.h"

#include "runtime/web/glib_handles.h"

namespace rt {

std::string site_origin(std::string_view address) {
    const Uri parsed = parse_uri(std::string(address));
    if (!parsed) return {};
    const std::string scheme = g_uri_get_scheme(parsed.get());
    const char* host = g_uri_get_host(parsed.get());
    if ((scheme != "http" && scheme != "https") || host == nullptr || *host == '\0') return {};
    std::string origin = scheme + "://" + host;
    if (int port = g_uri_get_port(parsed.get()); port != -1) origin += ":" + std::to_string(port);
    return origin;
}

}  // namespace rt
