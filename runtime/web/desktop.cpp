/*
 * Opens an address with the desktop's handlers through GIO, and gives the launched program an
 * environment rebuilt for it. Each variable the engine setup reports as set here is unset first.
 * Then each value recorded by give_desktop_persons_value is applied in the order it was recorded.
 * Each launch attempt builds a fresh launch context.
 */
#include "runtime/web/desktop.h"

#include <gio/gio.h>

#include <memory>
#include <utility>
#include <vector>

#include "runtime/web/engine_environment.h"

namespace rt {
namespace {

struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
using AppInfo = std::unique_ptr<GAppInfo, ObjectUnref>;
using LaunchContext = std::unique_ptr<GAppLaunchContext, ObjectUnref>;

struct PersonsVariable {
    std::string name;
    std::optional<std::string> value;
};

std::vector<PersonsVariable>& persons_variables() {
    // A function-local static, so the list exists before any caller records into it. Entries are
    // only appended, so for a name given twice both are applied and the later value wins.
    static std::vector<PersonsVariable> variables;
    return variables;
}

// The programs started for this one get the person's environment, without
// what the program set for its web engine and for itself.
LaunchContext make_launch_context() {
    LaunchContext context(g_app_launch_context_new());
    // Unsetting first lets a recorded value for the same name put that variable back afterwards.
    for (const std::string& name : engine_environment_set_here())
        g_app_launch_context_unsetenv(context.get(), name.c_str());
    for (const PersonsVariable& variable : persons_variables()) {
        if (variable.value)
            g_app_launch_context_setenv(context.get(), variable.name.c_str(),
                                        variable.value->c_str());
        else
            g_app_launch_context_unsetenv(context.get(), variable.name.c_str());
    }
    return context;
}

bool launch_default_for_scheme(const std::string& address) {
    GError* error = nullptr;
    gboolean launched =
        g_app_info_launch_default_for_uri(address.c_str(), make_launch_context().get(), &error);
    // The error's text is not used; only whether a program started is reported.
    g_clear_error(&error);
    return launched;
}

bool launch_html_viewer(const std::string& address) {
    AppInfo viewer(g_app_info_get_default_for_type("text/html", FALSE));
    if (!viewer) return false;
    // A single-element list built on the stack, holding the one address, with no next or previous
    // link.
    GList addresses{const_cast<char*>(address.c_str()), nullptr, nullptr};
    GError* error = nullptr;
    gboolean launched =
        g_app_info_launch_uris(viewer.get(), &addresses, make_launch_context().get(), &error);
    g_clear_error(&error);
    return launched;
}

}  // namespace

bool open_with_desktop(const std::string& address) {
    // The HTML viewer is tried only when no handler for the address's scheme started.
    return launch_default_for_scheme(address) || launch_html_viewer(address);
}

void give_desktop_persons_value(const std::string& name, std::optional<std::string> persons_value) {
    persons_variables().push_back({name, std::move(persons_value)});
}

}  // namespace rt
