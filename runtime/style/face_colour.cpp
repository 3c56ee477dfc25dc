/*
 * Reads the theme's window background once, through a throwaway window's style context, and keeps
 * it in a function-local static for every later call.
 */
#include "runtime/style/face_colour.h"

#include <gtkmm.h>

#include "runtime/style/colour.h"

namespace rt {
namespace {

Rgb read_theme_background() {
    Gtk::Window probe;
    Gdk::RGBA background;
    if (!probe.get_style_context()->lookup_color("theme_bg_color", background)) {
        return {246, 245, 244};  // the default theme's window background
    }
    return to_rgb(background);
}

}  // namespace

Rgb face_colour() {
    static const Rgb colour = read_theme_background();
    return colour;
}

}  // namespace rt
