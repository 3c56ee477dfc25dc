/*
 * Lets tests drive and inspect the run time's loaded windows through GTK, GDK, ATK and X, without
 * a person at the screen. Most helpers find the window through window_of, so asking about a window
 * that is not loaded throws instead of acting on nothing. Readers report each control's name,
 * place, stacking, text, colour and focus, or its accessible view. Actions build GDK events, put
 * them on the queue and then run the main loop through process_pending_events, so their effect has
 * been handled by the time they return. Timed helpers such as run_after and
 * answer_message_box_when_open only fire while something keeps iterating the default main context.
 */
#include "tests/support/testing.h"

#include <gtkmm.h>

// After gtkmm, whose names its macros would spoil.
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "runtime/controls/picture_box.h"
#include "runtime/controls/text_controls.h"
#include "runtime/window/built_window.h"
#include "runtime/window/loaded_windows.h"
#include "runtime/window/window.h"

namespace rt::testing {
namespace {

// Throws std::runtime_error when no window of this description is loaded. window_exists asks
// find_loaded directly, so it can answer no instead of throwing.
BuiltWindow& window_of(const WindowDescription& description) {
    BuiltWindow* window = find_loaded(description);
    if (window == nullptr) throw std::runtime_error("window not loaded");
    return *window;
}

// The flag picks the default seat's keyboard for key events, or its pointer for crossing and
// button events.
GdkDevice* device(bool keyboard) {
    GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
    return keyboard ? gdk_seat_get_keyboard(seat) : gdk_seat_get_pointer(seat);
}

// gdk_event_put queues a copy, so the event is freed here. Freeing it also drops the window
// reference each caller took when it filled in the event.
void put(GdkEvent* event, bool keyboard) {
    gdk_event_set_device(event, device(keyboard));
    gdk_event_put(event);
    gdk_event_free(event);
}

// The first match wins. A web view reports its address before the widget is looked at, and the run
// time's own control types are tried before the plain GTK button and entry. A picture box gives
// only "picture" or an empty string, never its content, and any other widget gives an empty
// string.
std::string text_of(const BuiltWindow::Control& control) {
    if (control.web_view) return control.web_view->address();
    Gtk::Widget* widget = control.widget;
    if (auto* label = dynamic_cast<TextLabel*>(widget)) return label->text();
    if (auto* picture = dynamic_cast<PictureBox*>(widget))
        return picture->has_picture() ? "picture" : "";
    if (auto* link = dynamic_cast<HyperlinkBox*>(widget)) return link->shown_text();
    if (auto* button = dynamic_cast<Gtk::Button*>(widget)) return button->get_label();
    if (auto* entry = dynamic_cast<Gtk::Entry*>(widget)) return entry->get_text();
    return {};
}

// Only labels and hyperlinks have a colour. Every other control gets a value-initialised Rgb.
Rgb colour_of(const BuiltWindow::Control& control) {
    if (auto* label = dynamic_cast<TextLabel*>(control.widget)) return label->text_colour();
    if (auto* link = dynamic_cast<HyperlinkBox*>(control.widget)) return link->current_colour();
    return {};
}

}  // namespace

void initialise_toolkit() {
    rt::initialise();
    // The theme eases some changes of look over a fifth of a second; tests look
    // at the end state, not at a moment of the animation.
    // A blinking caret would make two pictures of one edit box differ.
    g_object_set(gtk_settings_get_default(), "gtk-enable-animations", FALSE, "gtk-cursor-blink",
                 FALSE, nullptr);
}

// Each of the three rounds runs every ready source without blocking and then waits for the display
// server to catch up. Events that come back from one round's requests are handled in the next
// round.
void process_pending_events() {
    auto context = Glib::MainContext::get_default();
    for (int round = 0; round < 3; ++round) {
        while (context->iteration(false)) {
        }
        gdk_display_sync(gdk_display_get_default());
    }
}

// The condition is tested before the deadline, so one that already holds returns true even with a
// zero timeout. When no source was ready, it sleeps a millisecond instead of spinning. A timeout
// of 500 gives a deadline 500000 microseconds from now.
bool wait_until(const std::function<bool()>& condition, int timeout_milliseconds) {
    auto context = Glib::MainContext::get_default();
    gint64 deadline = g_get_monotonic_time() + gint64{timeout_milliseconds} * 1000;
    while (!condition()) {
        if (g_get_monotonic_time() > deadline) return false;
        if (!context->iteration(false)) g_usleep(1000);
    }
    return true;
}

// Runs once, at the next idle moment of the default main loop. Nothing happens until something
// iterates that loop, such as process_pending_events or wait_until.
void run_soon(std::function<void()> function) {
    Glib::signal_idle().connect_once([function = std::move(function)] { function(); });
}

// Runs once after the delay, and likewise only while the main loop is being iterated.
void run_after(int milliseconds, std::function<void()> function) {
    Glib::signal_timeout().connect_once([function = std::move(function)] { function(); },
                                        milliseconds);
}

// The true argument connects the handler after the default one. The shared flag lets the function
// run on the first draw only; the handler stays connected but does nothing afterwards.
void when_drawn(const WindowDescription& description, std::function<void()> function) {
    auto done = std::make_shared<bool>(false);
    window_of(description)
        .toplevel()
        .signal_draw()
        .connect(
            [done, function = std::move(function)](const Cairo::RefPtr<Cairo::Context>&) {
                // std::exchange sets the flag and returns its old value, so only the first call
                // sees false. Returning false leaves the draw to any other handlers.
                if (!std::exchange(*done, true)) function();
                return false;
            },
            true);
}

bool window_exists(const WindowDescription& window) {
    return find_loaded(window) != nullptr;
}

bool window_enabled(const WindowDescription& window) {
    return window_of(window).enabled();
}

bool web_view_shows_pages(const WindowDescription& description, std::string_view name) {
    const BuiltWindow::Control* control = window_of(description).control(name);
    return control != nullptr && control->web_view && control->web_view->shows_pages();
}

bool window_visible(const WindowDescription& window) {
    return window_of(window).toplevel().get_visible();
}

// A fresh snapshot on every call. The stacking value is count - 1 - index: with three controls,
// list positions 0, 1, 2 become 2, 1, 0, so the first control in the window's list gets the
// highest value.
std::vector<ControlView> controls(const WindowDescription& description) {
    BuiltWindow& window = window_of(description);
    std::vector<ControlView> views;
    int count = static_cast<int>(window.controls().size());
    int index = 0;
    for (const BuiltWindow::Control& control : window.controls()) {
        Rect rect = window.area().rect_of(*control.widget);
        views.push_back({control.description->control.name, rect.left, rect.top, rect.width,
                         rect.height, count - 1 - index, control.widget->get_visible(),
                         control.widget->get_can_focus(), text_of(control), colour_of(control)});
        ++index;
    }
    return views;
}

// Builds the whole snapshot and returns the first view with this name, so with duplicate names the
// earliest wins. Throws std::out_of_range when no control has the name.
ControlView control_named(const WindowDescription& description, std::string_view name) {
    for (ControlView& view : controls(description)) {
        if (view.name == name) return view;
    }
    throw std::out_of_range("the window has no control " + std::string(name));
}

// Focus may rest on a widget inside a control, which is why is_ancestor is checked too. The result
// is empty when the window has no focus or the focus is outside every control.
std::string focused_control(const WindowDescription& description) {
    BuiltWindow& window = window_of(description);
    Gtk::Widget* focus = window.toplevel().get_focus();
    if (focus == nullptr) return {};
    for (const BuiltWindow::Control& control : window.controls()) {
        if (focus == control.widget || focus->is_ancestor(*control.widget)) {
            return control.description->control.name;
        }
    }
    return {};
}

void press_key(const WindowDescription& description, std::string_view key_name,
               unsigned modifiers) {
    BuiltWindow& window = window_of(description);
    guint keyval = gdk_keyval_from_name(std::string(key_name).c_str());
    // Maps the helper's own modifier bits onto GDK masks. For example, shift | control gives
    // GDK_SHIFT_MASK | GDK_CONTROL_MASK.
    guint state_mask = ((modifiers & shift) ? GDK_SHIFT_MASK : 0) |
                       ((modifiers & control) ? GDK_CONTROL_MASK : 0) |
                       ((modifiers & alt) ? GDK_MOD1_MASK : 0);
    guint16 keycode = 0;
    GdkKeymapKey* keys = nullptr;
    gint key_count = 0;
    // The hardware keycode comes from the keymap's first entry for the keyval. It stays 0 when the
    // keymap has none.
    if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_display_get_default()),
                                          keyval, &keys, &key_count) &&
        key_count > 0) {
        keycode = static_cast<guint16>(keys[0].keycode);
    }
    g_free(keys);
    for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
        GdkEvent* event = gdk_event_new(type);
        // Each event holds its own reference to the window, which put releases along with the
        // event.
        event->key.window = GDK_WINDOW(g_object_ref(window.toplevel().get_window()->gobj()));
        event->key.send_event = TRUE;
        // Milliseconds from the monotonic clock, cut to 32 bits.
        event->key.time = static_cast<guint32>(g_get_monotonic_time() / 1000);
        event->key.keyval = keyval;
        event->key.state = state_mask;
        event->key.hardware_keycode = keycode;
        put(event, true);
    }
    process_pending_events();
}

void click(const WindowDescription& description, std::string_view name) {
    BuiltWindow& window = window_of(description);
    const BuiltWindow::Control* control = window.control(name);
    if (control == nullptr) throw std::runtime_error("no such control");
    GdkWindow* target = input_window_of(*control->widget);
    // The pointer enters the widget before the press and release, as a real click would. All three
    // events land at (2, 2) inside the target window, and each is processed before the next one is
    // put.
    for (GdkEventType type : {GDK_ENTER_NOTIFY, GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
        GdkEvent* event = gdk_event_new(type);
        if (type == GDK_ENTER_NOTIFY) {
            event->crossing.window = GDK_WINDOW(g_object_ref(target));
            event->crossing.x = event->crossing.y = 2;
            event->crossing.mode = GDK_CROSSING_NORMAL;
            event->crossing.detail = GDK_NOTIFY_ANCESTOR;
        } else {
            event->button.window = GDK_WINDOW(g_object_ref(target));
            event->button.button = 1;
            event->button.x = event->button.y = 2;
            event->button.time = GDK_CURRENT_TIME;
        }
        put(event, false);
        process_pending_events();
    }
}

void set_edit_text(const WindowDescription& description, std::string_view name,
                   std::string_view utf8) {
    const BuiltWindow::Control* control = window_of(description).control(name);
    auto* entry = control != nullptr ? dynamic_cast<Gtk::Entry*>(control->widget) : nullptr;
    if (entry == nullptr) throw std::runtime_error("no such edit box");
    // Replaces the whole text at once.
    entry->set_text(Glib::ustring(std::string(utf8)));
}

void request_close(const WindowDescription& description) {
    BuiltWindow& window = window_of(description);
    // Calls the window's close handler when one is set. With none set, the call only processes
    // pending events.
    if (window.on_close_request) window.on_close_request();
    process_pending_events();
}

// Sends WM_DELETE_WINDOW over X, as a window manager does when the user closes a window. Returns
// false if the window is still loaded when wait_until's timeout runs out, and throws on a display
// that is not X.
bool close_through_window_manager(const WindowDescription& description) {
    GdkWindow* window = window_of(description).toplevel().get_window()->gobj();
    GdkDisplay* display = gdk_window_get_display(window);
    if (!GDK_IS_X11_DISPLAY(display)) throw std::runtime_error("not an X display");
    Display* xdisplay = GDK_DISPLAY_XDISPLAY(display);
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = GDK_WINDOW_XID(window);
    message.xclient.message_type = XInternAtom(xdisplay, "WM_PROTOCOLS", False);
    message.xclient.format = 32;
    message.xclient.data.l[0] = static_cast<long>(XInternAtom(xdisplay, "WM_DELETE_WINDOW", False));
    message.xclient.data.l[1] = CurrentTime;
    XSendEvent(xdisplay, message.xclient.window, False, NoEventMask, &message);
    XFlush(xdisplay);
    return wait_until([&description] { return !window_exists(description); });
}

void minimise(const WindowDescription& description, bool minimised) {
    Gtk::Window& toplevel = window_of(description).toplevel();
    if (minimised) {
        toplevel.iconify();
    } else {
        toplevel.deiconify();
        // present follows deiconify so the restored window is also raised.
        toplevel.present();
    }
}

// Answers the first visible message dialog with OK and returns its text. The result is empty when
// none is open, so an open box with no text looks the same as no box.
std::string dismiss_message_box() {
    for (Gtk::Window* window : Gtk::Window::list_toplevels()) {
        auto* box = dynamic_cast<Gtk::MessageDialog*>(window);
        if (box == nullptr || !box->get_visible()) continue;
        std::string text = box->property_text().get_value();
        box->response(Gtk::RESPONSE_OK);
        return text;
    }
    return {};
}

// Checks every 20 ms through the main loop and schedules itself again until it dismisses a box
// with text. It then logs the text and stops, so it polls for as long as the loop runs.
void answer_message_box_when_open() {
    run_after(20, [] {
        std::string text = dismiss_message_box();
        if (text.empty()) return answer_message_box_when_open();
        std::fprintf(stderr, "message box: %s\n", text.c_str());
    });
}

namespace {

AtkObject* accessible_of(const WindowDescription& description, std::string_view name) {
    const BuiltWindow::Control* control = window_of(description).control(name);
    if (control == nullptr) throw std::runtime_error("no such control");
    return gtk_widget_get_accessible(control->widget->gobj());
}

// Returns the names of the relation's targets, with an empty string for a target that has no name,
// and an empty list when the object has no relation of that type. The relation set is a new
// reference, so it is released before returning.
std::vector<std::string> related_names(AtkObject* object, AtkRelationType type) {
    std::vector<std::string> names;
    AtkRelationSet* relations = atk_object_ref_relation_set(object);
    if (AtkRelation* relation = atk_relation_set_get_relation_by_type(relations, type)) {
        GPtrArray* targets = atk_relation_get_target(relation);
        for (guint i = 0; i < targets->len; ++i) {
            const gchar* name = atk_object_get_name(ATK_OBJECT(g_ptr_array_index(targets, i)));
            names.emplace_back(name != nullptr ? name : "");
        }
    }
    g_object_unref(relations);
    return names;
}

}  // namespace

AccessibleView accessible(const WindowDescription& description, std::string_view name) {
    AtkObject* object = accessible_of(description, name);
    AccessibleView view;
    view.role = atk_role_get_name(atk_object_get_role(object));
    const gchar* accessible_name = atk_object_get_name(object);
    view.name = accessible_name != nullptr ? accessible_name : "";
    view.labelled_by = related_names(object, ATK_RELATION_LABELLED_BY);
    view.label_for = related_names(object, ATK_RELATION_LABEL_FOR);
    // Action names and the image description are read only when the object implements those
    // interfaces; otherwise the view's fields keep their defaults.
    if (ATK_IS_ACTION(object)) {
        for (int i = 0; i < atk_action_get_n_actions(ATK_ACTION(object)); ++i) {
            const gchar* action = atk_action_get_name(ATK_ACTION(object), i);
            view.actions.emplace_back(action != nullptr ? action : "");
        }
    }
    if (ATK_IS_IMAGE(object)) {
        const gchar* image = atk_image_get_image_description(ATK_IMAGE(object));
        view.image_description = image != nullptr ? image : "";
    }
    AtkStateSet* states = atk_object_ref_state_set(object);
    view.visited = atk_state_set_contains_state(states, ATK_STATE_VISITED);
    g_object_unref(states);
    return view;
}

// Runs only the action at index 0, and returns false when the object has no actions.
bool do_accessible_action(const WindowDescription& description, std::string_view name) {
    AtkObject* object = accessible_of(description, name);
    return ATK_IS_ACTION(object) && atk_action_do_action(ATK_ACTION(object), 0);
}

Rgb pixel_at(const WindowDescription& description, int x, int y) {
    BuiltWindow& window = window_of(description);
    Gtk::Window& toplevel = window.toplevel();
    // A window loaded a moment ago may still wait for the next frame to be laid
    // out; lay it out now, as that frame would, since drawing needs it.
    gtk_container_check_resize(GTK_CONTAINER(toplevel.gobj()));
    const int width = toplevel.get_allocated_width();
    const int height = toplevel.get_allocated_height();
    // Outside the window there is nothing to see: a test that looks there is wrong.
    if (x < 0 || y < 0 || x >= width || y >= height) {
        throw std::out_of_range("pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                                ") is outside the window's " + std::to_string(width) + " x " +
                                std::to_string(height) + " client area");
    }
    // Draws the whole toplevel off screen rather than reading the screen, so the answer does not
    // depend on other windows covering it. RGB24 still uses four bytes a pixel.
    auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_RGB24, width, height);
    auto cr = Cairo::Context::create(surface);
    gtk_widget_draw(GTK_WIDGET(toplevel.gobj()), cr->cobj());
    surface->flush();
    // Rows are found by stride, which may be more than four times the width.
    const unsigned char* row = surface->get_data() + y * surface->get_stride();
    const unsigned char* pixel = row + 4 * x;  // little-endian xRGB: B, G, R, x
    return {pixel[2], pixel[1], pixel[0]};
}

}  // namespace rt::testing
