#pragma once

#include <gdk/gdk.h>

namespace rt {

// Keeps the X server's own screen saver (and its display power saving) from
// coming on while suspended: what a bare X11 desktop, with no session
// service to ask, blanks the screen with. The suspension is this process's:
// the X server ends it when the process's connection goes, and it does not
// wake a screen saver that is already on.
class XScreenSaverSuspension {
  public:
    // Does nothing where the display is not X11's or its server has no
    // screen saver extension of version 1.1 or later.
    XScreenSaverSuspension();
    ~XScreenSaverSuspension();
    XScreenSaverSuspension(const XScreenSaverSuspension&) = delete;
    XScreenSaverSuspension& operator=(const XScreenSaverSuspension&) = delete;

    void suspend();
    void resume();

  private:
    void set(bool suspended);

    // Where the screen saver can be suspended: GDK's X11 display. (Xlib's own
    // header would clash with the C++ bindings' headers included after it.)
    GdkDisplay* display_ = nullptr;
    bool suspended_ = false;
};

}  // namespace rt
