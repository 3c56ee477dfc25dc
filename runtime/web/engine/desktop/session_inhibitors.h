#pragma once

#include <gio/gio.h>

#include <array>

namespace rt {

// What an idle inhibit says about itself: which program asks, why, and for
// which of its windows (an X11 window id, 0 for none).
struct InhibitRequest {
    const char* application_id;
    const char* reason;
    guint32 window;
};

// One of the desktop session's services that keep the session from going
// idle (the screen saver, blanking, locking) while a program asks: the
// Inhibit call to make and the call that gives the hold back. Stateless: the
// hold is named by Inhibit's reply.
class SessionInhibitor {
  public:
    virtual ~SessionInhibitor() = default;

    virtual const char* service() const = 0;
    virtual const char* object_path() const = 0;
    virtual const char* interface() const = 0;
    // The arguments of the interface's Inhibit method (a floating reference).
    virtual GVariant* inhibit_arguments(const InhibitRequest& request) const = 0;
    // Gives back the hold that Inhibit answered with; the answer to this
    // call is not waited for.
    virtual void release(GDBusConnection* bus, GVariant* inhibit_reply) const = 0;
};

// The desktop portal's Inhibit (GNOME, KDE and others with a portal backend
// that inhibits): the hold is a request object, closed to give it back.
class PortalInhibitor final : public SessionInhibitor {
  public:
    const char* service() const override { return "org.freedesktop.portal.Desktop"; }
    const char* object_path() const override { return "/org/freedesktop/portal/desktop"; }
    const char* interface() const override { return "org.freedesktop.portal.Inhibit"; }
    GVariant* inhibit_arguments(const InhibitRequest& request) const override;
    void release(GDBusConnection* bus, GVariant* inhibit_reply) const override;
};

// GNOME's session manager, where there is no portal: the hold is a cookie.
class GnomeSessionInhibitor final : public SessionInhibitor {
  public:
    const char* service() const override { return "org.gnome.SessionManager"; }
    const char* object_path() const override { return "/org/gnome/SessionManager"; }
    const char* interface() const override { return "org.gnome.SessionManager"; }
    GVariant* inhibit_arguments(const InhibitRequest& request) const override;
    void release(GDBusConnection* bus, GVariant* inhibit_reply) const override;
};

// The freedesktop screen saver (KDE, Xfce, LXQt, MATE): the hold is a cookie.
class ScreenSaverInhibitor final : public SessionInhibitor {
  public:
    const char* service() const override { return "org.freedesktop.ScreenSaver"; }
    const char* object_path() const override { return "/org/freedesktop/ScreenSaver"; }
    const char* interface() const override { return "org.freedesktop.ScreenSaver"; }
    GVariant* inhibit_arguments(const InhibitRequest& request) const override;
    void release(GDBusConnection* bus, GVariant* inhibit_reply) const override;
};

// The session's inhibitors in the order they are tried: the portal first
// (what the desktop offers programs, and what works from a sandbox), then
// GNOME's session manager, then the freedesktop screen saver.
const std::array<const SessionInhibitor*, 3>& session_inhibitors();

}  // namespace rt
