/*
 * Suspends the X server's own screen saver through its screen saver extension, only on an X11 GDK
 * display. The constructor keeps the display only when the extension answers at version 1.1 or
 * later. Suspend, resume and the destructor all go through set, which sends a request only on a
 * change of state.
 */
#include "runtime/web/engine/desktop/x_screen_saver_suspension.h"

#include <X11/extensions/scrnsaver.h>
#include <gdk/gdkx.h>

namespace rt {

XScreenSaverSuspension::XScreenSaverSuspension() {
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return;
    Display* x_display = gdk_x11_display_get_xdisplay(display);
    int event_base = 0;
    int error_base = 0;
    int major = 0;
    int minor = 0;
    // Version 1.0 returns here with display_ still null, so every later call does nothing; 1.1 and
    // 2.0 pass.
    if (!XScreenSaverQueryExtension(x_display, &event_base, &error_base) ||
        !XScreenSaverQueryVersion(x_display, &major, &minor) || major < 1 ||
        (major == 1 && minor < 1)) {
        return;
    }
    display_ = display;
}

XScreenSaverSuspension::~XScreenSaverSuspension() {
    resume();
}

void XScreenSaverSuspension::suspend() {
    set(true);
}

void XScreenSaverSuspension::resume() {
    set(false);
}

// The server counts a client's suspensions: one each way, never two.
void XScreenSaverSuspension::set(bool suspended) {
    // Repeated suspends or resumes return here, so the server never sees two in a row.
    if (display_ == nullptr || suspended == suspended_) return;
    suspended_ = suspended;
    Display* x_display = gdk_x11_display_get_xdisplay(display_);
    XScreenSaverSuspend(x_display, suspended ? True : False);
    // Flushing sends the request now instead of whenever Xlib's buffer is next flushed.
    XFlush(x_display);
}

}  // namespace rt
