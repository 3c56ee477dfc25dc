#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/description/window_description.h"
#include "runtime/style/visual_style.h"

// The style sheet behind the visual style, free of toolkit types. The sheets
// themselves are the files in runtime/style/, built into the program: the rules
// all schemes share and one palette of named colours (@define-color) a scheme.
namespace rt::visual_style {

// Style class that marks a restyled control; the rules only ever select nodes
// carrying it, so nothing else changes look.
inline constexpr std::string_view restyled_class = "tavik-restyled";

// The toolkit marks no read-only state on edit boxes; restyled ones carry this.
inline constexpr std::string_view read_only_class = "tavik-read-only";

// The scheme of number 1, 2 or 3; nothing for any other number.
std::optional<ColourScheme> colour_scheme(int number);

// Colours that come from the theme rather than from the scheme.
struct ThemeColours {
    Rgb face;  // the 3-D face colour: the theme's window background
    Rgb base;  // an edit box's own background
};

// The face colour with 32 taken off each channel: frames of disabled controls.
Rgb disabled_frame(Rgb face);

// The scheme's palette: its named colours only.
std::string_view palette_sheet(ColourScheme scheme);

// The whole sheet of a scheme: the theme's colours, the palette, the rules.
std::string style_sheet(ColourScheme scheme, const ThemeColours& theme);

}  // namespace rt::visual_style
