#include "runtime/web/engine/desktop/session_idle_hold.h"

#include <utility>

namespace rt {
namespace {

// What the session's services show a person (GNOME's logout dialog, KDE's
// power applet): the program's texts are Chinese.
constexpr const char* kReason = "正在播放影片";

const char* application_id() {
    GApplication* application = g_application_get_default();
    const char* id =
        application != nullptr ? g_application_get_application_id(application) : nullptr;
    return id != nullptr ? id : g_get_prgname();
}

}  // namespace

// An Inhibit call on its way: what its answer needs, also when the object
// that asked has gone (then the hold it gives is given back).
struct SessionIdleHold::InhibitCall {
    Liveness asker;
    std::size_t inhibitor;
};

SessionIdleHold::SessionIdleHold() : liveness_(std::make_shared<SessionIdleHold*>(this)) {}

SessionIdleHold::~SessionIdleHold() {
    let_go();
    *liveness_ = nullptr;
    if (bus_ != nullptr) g_object_unref(bus_);
}

void SessionIdleHold::hold(guint32 window) {
    wanted_ = true;
    window_ = window;
    if (held_ != nullptr || asking_ || no_bus_) return;
    if (bus_ != nullptr) return ask_next();
    if (connecting_) return;
    connecting_ = true;
    g_bus_get(G_BUS_TYPE_SESSION, nullptr, on_bus, std::make_unique<Liveness>(liveness_).release());
}

void SessionIdleHold::let_go() {
    wanted_ = false;
    give_back();  // a hold still asked for is given back when it comes
}

void SessionIdleHold::on_bus(GObject*, GAsyncResult* result, gpointer liveness) {
    std::unique_ptr<Liveness> asker(static_cast<Liveness*>(liveness));
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_finish(result, &error);
    SessionIdleHold* self = **asker;
    if (self == nullptr) {
        if (bus != nullptr) g_object_unref(bus);
        if (error != nullptr) g_error_free(error);
        return;
    }
    self->connecting_ = false;
    if (bus == nullptr) {
        // No session bus (a bare X11 session may have none): the X server's
        // own screen saver is then all there is.
        self->no_bus_ = true;
        g_error_free(error);
        return;
    }
    self->bus_ = bus;
    if (self->wanted_) self->ask_next();
}

void SessionIdleHold::ask_next() {
    const auto& inhibitors = session_inhibitors();
    if (next_inhibitor_ >= inhibitors.size()) return;
    const SessionInhibitor& inhibitor = *inhibitors[next_inhibitor_];
    asking_ = true;
    InhibitRequest request{application_id(), kReason, window_};
    // A missing service answers at once with an error (or is started by the
    // bus, if it can be); a slow one is waited for, as long as the bus lets a
    // call wait, without holding anything up.
    g_dbus_connection_call(bus_, inhibitor.service(), inhibitor.object_path(),
                           inhibitor.interface(), "Inhibit", inhibitor.inhibit_arguments(request),
                           nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, on_inhibit_answer,
                           std::make_unique<InhibitCall>(liveness_, next_inhibitor_).release());
}

void SessionIdleHold::on_inhibit_answer(GObject* bus, GAsyncResult* result, gpointer data) {
    std::unique_ptr<InhibitCall> call(static_cast<InhibitCall*>(data));
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
    if (SessionIdleHold* self = *call->asker) {
        self->answered(call->inhibitor, reply);
    } else if (reply != nullptr) {
        session_inhibitors()[call->inhibitor]->release(G_DBUS_CONNECTION(bus), reply);
    }
    if (reply != nullptr) g_variant_unref(reply);
    if (error != nullptr) g_error_free(error);
}

void SessionIdleHold::answered(std::size_t inhibitor, GVariant* reply) {
    asking_ = false;
    if (reply == nullptr) {
        // Not offered here (no such service, or it has no Inhibit), refused
        // or never answered: the next one is asked from now on.
        next_inhibitor_ = inhibitor + 1;
        if (wanted_) ask_next();
        return;
    }
    held_by_ = inhibitor;
    held_ = g_variant_ref(reply);
    if (!wanted_) give_back();
}

void SessionIdleHold::give_back() {
    if (held_ == nullptr) return;
    session_inhibitors()[held_by_]->release(bus_, held_);
    g_variant_unref(std::exchange(held_, nullptr));
}

}  // namespace rt
