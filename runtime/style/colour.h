#pragma once

#include <gtkmm.h>

#include <cmath>
#include <cstdint>

#include "runtime/description/window_description.h"

// The descriptions' colours, eight bits a channel, in the toolkit's terms and back.
namespace rt {

inline Gdk::RGBA to_rgba(Rgb colour) {
    Gdk::RGBA rgba;
    rgba.set_rgba(colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0);
    return rgba;
}

inline void set_source(const Cairo::RefPtr<Cairo::Context>& cr, Rgb colour) {
    cr->set_source_rgb(colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0);
}

// Channels are rounded to the nearest of the 256 steps.
inline Rgb to_rgb(const Gdk::RGBA& colour) {
    auto channel = [](double value) { return static_cast<std::uint8_t>(std::lround(value * 255)); };
    return {channel(colour.get_red()), channel(colour.get_green()), channel(colour.get_blue())};
}

}  // namespace rt
