#pragma once

#include <gio/gio.h>

#include <cstddef>
#include <memory>

#include "runtime/web/engine/desktop/session_inhibitors.h"

namespace rt {

// Keeps the desktop session from going idle while held, through the first of
// the session's inhibitors (session_inhibitors()) that gives a hold. All its
// calls are asynchronous: nothing waits on the GUI thread for the session
// bus or a service, and a service that is missing or refuses is skipped for
// the next one. An answer may come after the hold was let go again, or after
// this object went: the hold it gives is then given back at once.
class SessionIdleHold {
  public:
    // Asks nothing of the session until the first hold.
    SessionIdleHold();
    // Gives back a hold it has; a service's hold also ends with this
    // process's connection to the bus.
    ~SessionIdleHold();
    SessionIdleHold(const SessionIdleHold&) = delete;
    SessionIdleHold& operator=(const SessionIdleHold&) = delete;

    // The window is the X11 window the hold is for (0: none).
    void hold(guint32 window);
    void let_go();

  private:
    // The object as the pending calls see it: emptied when it goes.
    using Liveness = std::shared_ptr<SessionIdleHold*>;
    struct InhibitCall;

    static void on_bus(GObject*, GAsyncResult* result, gpointer liveness);
    static void on_inhibit_answer(GObject* bus, GAsyncResult* result, gpointer call);

    void ask_next();
    void answered(std::size_t inhibitor, GVariant* reply);
    void give_back();

    Liveness liveness_;
    GDBusConnection* bus_ = nullptr;  // one reference, once connected
    bool connecting_ = false;
    bool no_bus_ = false;
    bool wanted_ = false;
    guint32 window_ = 0;
    // The inhibitor to ask next: those before it refused. When it is past
    // the last, the session has none that works.
    std::size_t next_inhibitor_ = 0;
    bool asking_ = false;
    // The hold given: its inhibitor and Inhibit's reply (one reference).
    std::size_t held_by_ = 0;
    GVariant* held_ = nullptr;
};

}  // namespace rt
