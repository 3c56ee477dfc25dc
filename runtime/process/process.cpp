/*
 * Keeps one exit routine and a flag for whether dialogs can be shown; fatal_error drops the
 * routine, writes to standard error, shows a modal box only once the flag is set, then ends the
 * process.
 */
#include "runtime/process/process.h"

#include <gtkmm.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <utility>

namespace rt {
namespace {

constexpr const char* kFatalErrorTitle = "错误";

Routine exit_routine = nullptr;
bool message_box_possible = false;

}  // namespace

void register_exit_routine(Routine routine) {
    exit_routine = routine;
}

void call_exit_routine() {
    // The routine is cleared before it runs, so any later call does nothing.
    if (Routine routine = std::exchange(exit_routine, nullptr)) routine();
}

void report_fatal_errors_on_screen() {
    message_box_possible = true;
}

void fatal_error(std::string_view message) {
    exit_routine = nullptr;
    std::cerr << "tavik-search: " << message << '\n';
    if (message_box_possible) {
        Gtk::MessageDialog box(Glib::ustring(std::string(message)), false, Gtk::MESSAGE_ERROR,
                               Gtk::BUTTONS_OK, true);
        box.set_title(kFatalErrorTitle);
        box.set_position(Gtk::WIN_POS_CENTER);
        box.run();
    }
    std::fflush(nullptr);
    std::_Exit(-1);
}

}  // namespace rt
