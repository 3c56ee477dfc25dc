#pragma once

#include <glib.h>

#include <vector>

#include "runtime/web/engine/desktop/session_idle_hold.h"
#include "runtime/web/engine/desktop/x_screen_saver_suspension.h"

namespace rt {

// Keeps the screen awake while anything holds it (the engine's views that
// play a film with sound): one hold of the desktop session's, through the
// first idle inhibitor the session offers, and on X11 the X server's own
// screen saver suspended as well, since a bare X11 desktop has nothing else.
// Let go when the last holder lets go, and when this object goes.
class ScreenAwake {
  public:
    ScreenAwake() = default;
    ~ScreenAwake() = default;
    ScreenAwake(const ScreenAwake&) = delete;
    ScreenAwake& operator=(const ScreenAwake&) = delete;

    // A holder holds once however often it asks. The window is the X11
    // window it shows in (0: none), which the session may show with the hold.
    void hold(const void* holder, guint32 window);
    void let_go(const void* holder);

  private:
    std::vector<const void*> holders_;
    XScreenSaverSuspension x_screen_saver_;
    SessionIdleHold session_;
};

}  // namespace rt
