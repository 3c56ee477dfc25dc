#include "runtime/window/window.h"

#include <gtkmm.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/process/application_identity.h"
#include "runtime/process/process.h"
#include "runtime/process/program_folder.h"
#include "runtime/text/encoding.h"
#include "runtime/web/desktop.h"
#include "runtime/window/built_window.h"

namespace rt {
namespace {

// What the run time keeps between calls, all on the GUI thread.
struct RuntimeState {
    bool initialised = false;
    // Never shown: owns the windows loaded modally, so they get no taskbar entry.
    std::unique_ptr<Gtk::Window> hidden_owner;
    // The program windows that exist, in the order they were loaded.
    std::vector<std::unique_ptr<BuiltWindow>> windows;
    // For each modal window: the windows it disabled and whether each was enabled.
    std::map<const BuiltWindow*, std::vector<std::pair<BuiltWindow*, bool>>> disabled_by;
    struct Waiter {
        const BuiltWindow* window;
        Glib::RefPtr<Glib::MainLoop> loop;
    };
    std::vector<Waiter> waiters;  // nested loops of modal loads, innermost last
    bool loop_entered = false;
    bool building = false;
    Glib::RefPtr<Glib::MainLoop> main_loop;
};

RuntimeState& state() {
    static RuntimeState instance;
    return instance;
}

}  // namespace

BuiltWindow* find_loaded(const WindowDescription& description) {
    auto& windows = state().windows;
    auto found = std::find_if(windows.rbegin(), windows.rend(), [&](const auto& window) {
        return &window->description() == &description;
    });
    return found == windows.rend() ? nullptr : found->get();
}

namespace {

bool is_input(GdkEventType type) {
    switch (type) {
        case GDK_BUTTON_PRESS:
        case GDK_2BUTTON_PRESS:
        case GDK_3BUTTON_PRESS:
        case GDK_BUTTON_RELEASE:
        case GDK_KEY_PRESS:
        case GDK_KEY_RELEASE:
        case GDK_SCROLL:
        case GDK_MOTION_NOTIFY:
        case GDK_TOUCH_BEGIN:
        case GDK_TOUCH_UPDATE:
        case GDK_TOUCH_END:
        case GDK_TOUCHPAD_SWIPE:
        case GDK_TOUCHPAD_PINCH:
            return true;
        default:
            return false;
    }
}

// Every event passes here before GTK dispatches it: input meant for a
// disabled program window is dropped, everything else (painting, the web
// view's loading) goes on as usual.
void dispatch_event(GdkEvent* event, gpointer) {
    if (is_input(event->type) && event->any.window != nullptr) {
        GdkWindow* target = gdk_window_get_toplevel(event->any.window);
        for (const auto& window : state().windows) {
            if (!window->enabled() && window->toplevel().get_window() &&
                window->toplevel().get_window()->gobj() == target) {
                return;
            }
        }
    }
    gtk_main_do_event(event);
}

void make_program_folder_current() {
    std::error_code error;
    if (auto folder = program_folder()) std::filesystem::current_path(*folder, error);
}

// GDK sets up the GL driver while opening the display (unless the person's
// GDK_GL says otherwise): the engine composites a page, as it must to draw a
// <video> element that has the whole screen, only where GTK's GL works, and it
// asks once, when it starts. The driver costs the window about a tenth of a
// second before its first frame and this process the driver's memory.
//
// Only X11 lets a program place its windows and learn its frame, so the
// display is X11's (Xwayland's under Wayland), whatever the person's
// GDK_BACKEND asks for: GDK would otherwise try only the backends named there,
// and a session-wide GDK_BACKEND=wayland would leave it none. It stays x11 for
// the engine's web processes, which follow it too and must open the display
// this process uses (told wayland alone, a web process fails to start and its
// failure ends the program); the programs the desktop starts for this one
// (the person's browser) get the person's value back.
bool open_x11_display(int& argc, char**& argv) {
    gdk_set_allowed_backends("x11");
    std::optional<std::string> persons_backend;
    if (const char* asked = std::getenv("GDK_BACKEND")) persons_backend = asked;
    setenv("GDK_BACKEND", "x11", 1);
    give_desktop_persons_value("GDK_BACKEND", std::move(persons_backend));
    return gtk_init_check(&argc, &argv);
}

[[noreturn]] void report_no_x11_display() {
    const char* display = std::getenv("DISPLAY");
    std::string which = display != nullptr && *display != '\0'
                            ? std::string("the X11 display \"") + display + "\" cannot be opened"
                            : std::string("no X11 display is set (DISPLAY)");
    std::cerr << "tavik-search: " << which
              << "; the program places its windows through X11, which under Wayland is Xwayland\n";
    std::fflush(nullptr);
    std::_Exit(-1);
}

void create_hidden_owner() {
    auto owner = std::make_unique<Gtk::Window>();
    owner->set_type_hint(Gdk::WINDOW_TYPE_HINT_UTILITY);
    owner->set_default_size(1, 1);
    owner->set_skip_taskbar_hint(true);
    gtk_widget_realize(
        GTK_WIDGET(owner->gobj()));  // owned windows need its X window; it is never shown
    state().hidden_owner = std::move(owner);
}

void deliver(Handler handler) {
    if (handler != nullptr && !state().building) handler();
}

bool exists(const BuiltWindow* window) {
    return std::ranges::any_of(state().windows,
                               [window](const auto& alive) { return alive.get() == window; });
}

void destroy_window(BuiltWindow* window);

// The close request: the windows this one disabled get their recorded state
// back first, then it is destroyed.
void close_window(BuiltWindow* window) {
    for (auto [disabled, was_enabled] : state().disabled_by[window]) {
        if (exists(disabled)) disabled->set_enabled(was_enabled);
    }
    state().disabled_by.erase(window);
    destroy_window(window);
}

void destroy_window(BuiltWindow* window) {
    auto& windows = state().windows;
    auto found = std::ranges::find_if(
        windows, [window](const auto& alive) { return alive.get() == window; });
    if (found == windows.end()) return;
    std::unique_ptr<BuiltWindow> destroyed = std::move(*found);
    windows.erase(found);
    destroyed->toplevel().hide();
    // Deleted once control is back in the loop: this may run inside one of
    // the window's own signal handlers.
    Glib::signal_idle().connect_once(
        [retired = std::shared_ptr<BuiltWindow>(std::move(destroyed))] {}, Glib::PRIORITY_HIGH);
    for (auto& waiter : state().waiters) {
        if (waiter.window == window && waiter.loop) waiter.loop->quit();
    }
    if (windows.empty() && state().loop_entered && state().main_loop) state().main_loop->quit();
}

bool has_control(const WindowDescription& description, std::string_view name) {
    return std::ranges::any_of(description.controls, [name](const ControlDescription& control) {
        return control.control.name == name;
    });
}

[[noreturn]] void report_missing_control(const WindowDescription& description,
                                         std::string_view name) {
    fatal_error(std::string("窗口“") + description.title + "”没有名为“" + std::string(name) +
                "”的控件。");
}

// Two controls of one name would leave every call by that name to the first.
void check_names_unique(const WindowDescription& description) {
    const auto& controls = description.controls;
    for (auto control = controls.begin(); control != controls.end(); ++control) {
        const std::string_view name = control->control.name;
        if (std::any_of(controls.begin(), control, [name](const ControlDescription& earlier) {
                return earlier.control.name == name;
            })) {
            fatal_error(std::string("窗口“") + description.title + "”有两个名为“" +
                        std::string(name) + "”的控件。");
        }
    }
}

// A description whose edit box names a label it lacks, or with two controls
// of one name, is the program's own fault, reported before anything is built
// from it.
void check_description(const WindowDescription& description) {
    check_names_unique(description);
    for (const ControlDescription& control : description.controls) {
        const std::string_view label = control.labelled_by;
        if (!label.empty() && !has_control(description, label))
            report_missing_control(description, label);
    }
}

BuiltWindow* build_window(const WindowDescription& description, bool owned) {
    check_description(description);
    state().building = true;
    std::unique_ptr<BuiltWindow> window;
    try {
        window = std::make_unique<BuiltWindow>(description,
                                               owned ? state().hidden_owner.get() : nullptr);
    } catch (const std::exception&) {
        state().building = false;
        return nullptr;
    }
    BuiltWindow* built = window.get();
    built->on_close_request = [built] { close_window(built); };
    built->on_size_changed = [built] { deliver(built->description().size_changed); };
    built->on_clicked = [](Handler handler) { deliver(handler); };
    state().windows.push_back(std::move(window));
    state().building = false;
    return built;
}

// Created, moved (no handler can be bound to it) and size changed, each only
// while the window still exists; then it is shown when it is to be visible.
void deliver_load_events(BuiltWindow* window) {
    deliver(window->description().created);
    if (!exists(window)) return;
    // The moved event comes here; no handler can be bound to it.
    deliver(window->description().size_changed);
    if (!exists(window)) return;
    if (window->description().visible_when_loaded) window->show();
}

void disable_other_windows(BuiltWindow* modal) {
    auto& recorded = state().disabled_by[modal];
    for (const auto& window : state().windows) {
        if (window.get() == modal) continue;
        recorded.emplace_back(window.get(), window->enabled());
        window->set_enabled(false);
    }
}

void wait_until_destroyed(BuiltWindow* window) {
    auto loop = Glib::MainLoop::create(false);
    state().waiters.push_back({window, loop});
    loop->run();
    std::erase_if(state().waiters,
                  [window](const auto& waiter) { return waiter.window == window; });
}

}  // namespace

void initialise() {
    if (state().initialised) return;
    make_program_folder_current();
    int argc = 1;
    char program_name[] = "tavik-search";
    char* args[] = {program_name, nullptr};
    char** argv = args;
    if (!open_x11_display(argc, argv)) report_no_x11_display();
    take_application_identity();
    Gtk::Main::init_gtkmm_internals();
    gdk_event_handler_set(dispatch_event, nullptr, nullptr);
    create_hidden_owner();
    state().initialised = true;
    report_fatal_errors_on_screen();
}

void load_startup_window(const WindowDescription& description) {
    BuiltWindow* window = build_window(description, false);
    if (window == nullptr) fatal_error("无法创建启动窗口。");
    deliver_load_events(window);
}

bool load_window(const WindowDescription& description, bool modal) {
    BuiltWindow* window = build_window(description, modal);
    if (window == nullptr) return false;
    if (modal) disable_other_windows(window);
    deliver_load_events(window);
    if (modal && exists(window) && window->toplevel().get_visible()) wait_until_destroyed(window);
    return true;
}

void run_event_loop() {
    state().loop_entered = true;
    if (state().windows.empty()) return;
    state().main_loop = Glib::MainLoop::create(false);
    state().main_loop->run();
    state().main_loop.reset();
}

int end_normally() {
    call_exit_routine();
    // Closed windows are deleted from the loop; let that happen, but do not
    // wait for whatever the engine keeps scheduling for itself.
    constexpr int kMostPendingEvents = 1000;
    auto context = Glib::MainContext::get_default();
    for (int handled = 0; handled < kMostPendingEvents && context->iteration(false); ++handled) {
    }
    state().hidden_owner.reset();
    return 0;
}

namespace {

BuiltWindow& loaded(const WindowDescription& description) {
    BuiltWindow* window = find_loaded(description);
    if (window == nullptr) fatal_error("窗口不存在。");
    return *window;
}

// A handler that names a control its window lacks (or has as another kind)
// ends the program, as one that names a window that is not loaded does.
const BuiltWindow::Control& named_control(BuiltWindow& window, ControlId id) {
    const BuiltWindow::Control* control = window.control(id);
    if (control == nullptr) report_missing_control(window.description(), id.name);
    return *control;
}

}  // namespace

int client_width(const WindowDescription& window) {
    return loaded(window).client_width();
}
int client_height(const WindowDescription& window) {
    return loaded(window).client_height();
}

void set_width(const WindowDescription& window, ControlId control, int width) {
    BuiltWindow& built = loaded(window);
    built.resize_control(named_control(built, control), width, std::nullopt);
}

void set_height(const WindowDescription& window, ControlId control, int height) {
    BuiltWindow& built = loaded(window);
    built.resize_control(named_control(built, control), std::nullopt, height);
}

Text read_text(const WindowDescription& window, control::EditBox edit_box) {
    auto& entry = dynamic_cast<Gtk::Entry&>(*named_control(loaded(window), edit_box).widget);
    if (entry.get_text_length() == 0) return nullptr;
    std::string text = utf8_to_system(entry.get_text().raw());
    Text copy(allocate_text(text.size() + 1));
    std::copy(text.begin(), text.end(), copy.get());
    copy[text.size()] = '\0';
    return copy;
}

void write_address(const WindowDescription& window, control::WebView web_view,
                   const char* address) {
    named_control(loaded(window), web_view).web_view->write_address(address);
}

}  // namespace rt
