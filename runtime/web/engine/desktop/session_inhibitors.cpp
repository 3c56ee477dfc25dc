/*
 * Builds each session inhibitor's Inhibit arguments and its release call, and hands out the three
 * inhibitors in the order they are tried. Arguments come back as floating GVariants for the
 * caller's Inhibit call. Each release reads the hold out of Inhibit's reply (a portal request path
 * or a cookie) and sends the matching close or uninhibit call without waiting for an answer.
 */
#include "runtime/web/engine/desktop/session_inhibitors.h"

#include <string>

namespace rt {
namespace {

// The session's inhibit flag for "going idle": the screen saver, blanking
// and locking, not suspending or logging out (portal and GNOME alike).
constexpr guint32 kInhibitIdle = 8;

// No reply type, cancellable or callback are given, so the answer and any error are dropped;
// NO_AUTO_START keeps the call from starting a service that is not already running, and -1 takes
// the default timeout.
void call_without_answer(GDBusConnection* bus, const SessionInhibitor& inhibitor,
                         const char* object_path, const char* interface, const char* method,
                         GVariant* arguments) {
    g_dbus_connection_call(bus, inhibitor.service(), object_path, interface, method, arguments,
                           nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr, nullptr, nullptr);
}

// The reply must be of type "(u)", as GNOME's and the screen saver's Inhibit answer; the cookie is
// then passed back unchanged to their release calls.
guint32 cookie_of(GVariant* inhibit_reply) {
    guint32 cookie = 0;
    g_variant_get(inhibit_reply, "(u)", &cookie);
    return cookie;
}

}  // namespace

GVariant* PortalInhibitor::inhibit_arguments(const InhibitRequest& request) const {
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "reason", g_variant_new_string(request.reason));
    // The portal's window identifier for an X11 window; none is allowed.
    std::string window;
    // Window 0 leaves the identifier empty, meaning no window; otherwise 0x3a00007 becomes
    // "x11:3a00007". Sixteen bytes hold the at most eight hex digits of a guint32.
    if (request.window != 0) {
        char hex[16];
        g_snprintf(hex, sizeof hex, "%x", request.window);
        window = std::string("x11:") + hex;
    }
    // Passing the builder ends it into the a{sv} value, and the window string is copied, so the
    // local std::string may go when this returns.
    return g_variant_new("(sua{sv})", window.c_str(), kInhibitIdle, &options);
}

void PortalInhibitor::release(GDBusConnection* bus, GVariant* inhibit_reply) const {
    const char* request = nullptr;
    // "&o" borrows the path from the reply, so it is valid only while the reply is alive, which it
    // is until the call below has built its message.
    g_variant_get(inhibit_reply, "(&o)", &request);
    call_without_answer(bus, *this, request, "org.freedesktop.portal.Request", "Close",
                        g_variant_new("()"));
}

GVariant* GnomeSessionInhibitor::inhibit_arguments(const InhibitRequest& request) const {
    return g_variant_new("(susu)", request.application_id, request.window, request.reason,
                         kInhibitIdle);
}

void GnomeSessionInhibitor::release(GDBusConnection* bus, GVariant* inhibit_reply) const {
    call_without_answer(bus, *this, object_path(), interface(), "Uninhibit",
                        g_variant_new("(u)", cookie_of(inhibit_reply)));
}

GVariant* ScreenSaverInhibitor::inhibit_arguments(const InhibitRequest& request) const {
    return g_variant_new("(ss)", request.application_id, request.reason);
}

void ScreenSaverInhibitor::release(GDBusConnection* bus, GVariant* inhibit_reply) const {
    call_without_answer(bus, *this, object_path(), interface(), "UnInhibit",
                        g_variant_new("(u)", cookie_of(inhibit_reply)));
}

const std::array<const SessionInhibitor*, 3>& session_inhibitors() {
    static const PortalInhibitor portal;
    static const GnomeSessionInhibitor gnome_session;
    static const ScreenSaverInhibitor screen_saver;
    // Function-local statics are built once, on the first call, and live for the whole program, so
    // callers may keep the pointers and use an index into this array to name an inhibitor.
    static const std::array<const SessionInhibitor*, 3> in_order{&portal, &gnome_session,
                                                                 &screen_saver};
    return in_order;
}

}  // namespace rt
