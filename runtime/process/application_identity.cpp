#include "runtime/process/application_identity.h"

#include <gdk/gdk.h>
#include <gio/gio.h>

namespace rt {

void take_application_identity() {
    // The media controls' Identity is GLib's application name, which stays
    // the program's name: the engine reads it as Latin-1, and the desktop
    // entry's Chinese Name would reach the controls garbled.
    // Both parts of the windows' WM_CLASS are the program's name (GTK would
    // capitalise the second), the desktop entry's StartupWMClass: docks and
    // window switchers find the entry and its icon by it.
    gdk_set_program_class(g_get_prgname());
    // The engine takes the application id from the default application: it
    // names the media controls' bus name after it and its sandbox tells the
    // desktop's portal which program its web processes belong to. Without
    // one it makes up an id from a hash of the program's path, which changes
    // with every build folder and installation. The application is never
    // registered on the bus: the program makes no single instance of itself
    // and offers the desktop nothing under that name.
    static GApplication* const application =
        g_application_new(TAVIK_APP_ID, G_APPLICATION_NON_UNIQUE);
    g_application_set_default(application);
}

}  // namespace rt
