/*
 * Builds the text of a scheme's style sheet from the built-in CSS files: three @define-color lines
 * computed from the theme's colours, then the scheme's palette file, then the shared rules file.
 * colour_scheme checks a raw scheme number before any of this is used, and disabled_frame derives
 * one of the three defined colours.
 */
#include "runtime/style/visual_style_sheet.h"

#include <algorithm>
#include <span>
#include <string>

#include "visual_style_sheets.h"

namespace rt::visual_style {
namespace {

std::string_view text_of(std::span<const unsigned char> file) {
    return {reinterpret_cast<const char*>(file.data()), file.size()};
}

std::string css(Rgb colour) {
    return "rgb(" + std::to_string(colour.red) + ", " + std::to_string(colour.green) + ", " +
           std::to_string(colour.blue) + ")";
}

std::string define_colour(std::string_view name, Rgb colour) {
    return "@define-color " + std::string(name) + " " + css(colour) + ";\n";
}

}  // namespace

std::optional<ColourScheme> colour_scheme(int number) {
    // Casting an out-of-range number is allowed, since the enum has a fixed underlying type; the
    // switch then matches no case and falls through to nullopt, so 0 or 4 give nothing.
    switch (static_cast<ColourScheme>(number)) {
        case ColourScheme::blue:
        case ColourScheme::olive:
        case ColourScheme::silver:
            return static_cast<ColourScheme>(number);
    }
    return std::nullopt;
}

Rgb disabled_frame(Rgb face) {
    auto darker = [](std::uint8_t channel) {
        // The subtraction is done in int after promotion, so a channel below 32 clamps to 0
        // instead of wrapping: 20 gives 0, and 200 gives 168.
        return static_cast<std::uint8_t>(std::max(0, channel - 32));
    };
    return {darker(face.red), darker(face.green), darker(face.blue)};
}

std::string_view palette_sheet(ColourScheme scheme) {
    switch (scheme) {
        case ColourScheme::blue:
            return text_of(style_files::blue_css);
        case ColourScheme::olive:
            return text_of(style_files::olive_css);
        case ColourScheme::silver:
            return text_of(style_files::silver_css);
    }
    return {};
}

// The rules name the theme's colours too; they are known only once the
// toolkit runs, so they are defined here, ahead of the palette and the rules.
std::string style_sheet(ColourScheme scheme, const ThemeColours& theme) {
    // The definitions come first so that the palette and the rules can refer to these names; the
    // blank lines only separate the parts.
    return define_colour("tavik_window", theme.face) + define_colour("tavik_base", theme.base) +
           define_colour("tavik_disabled_frame", disabled_frame(theme.face)) + "\n" +
           std::string(palette_sheet(scheme)) + "\n" +
           std::string(text_of(style_files::controls_css));
}

}  // namespace rt::visual_style
