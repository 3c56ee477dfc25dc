#pragma once

#include <cstdint>
#include <span>

// The constant description of a window and its controls, from which the run
// time builds the window on every load. Texts here are UTF-8.
namespace rt {

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    constexpr bool operator==(const Rgb&) const = default;
};

// An event handler of the program: no arguments, no result.
using Handler = void (*)();

enum class ControlKind {
    label,              // opaque, single line, left-aligned, vertically centred
    transparent_label,  // no background, word-wrapped from the top-left corner
    edit_box,           // single-line entry with a sunken border
    button,             // push button, caption centred
    hyperlink_box,      // one centred line that opens its web address on a click
    web_view,           // the embedded browser engine
    picture_box,        // a JPEG drawn at its own size from the top-left corner
};

// One control of a window: its kind and its stored name. The run time finds a
// control by both, so a call that names a control of another kind finds none.
struct ControlId {
    ControlKind kind;
    const char* name;
};

// A control of one kind, as the program names it both in its window's table
// and in the run time's calls: a call on the wrong kind of control (an address
// written to an edit box) does not compile.
template <ControlKind Kind>
struct ControlOf : ControlId {
    constexpr explicit ControlOf(const char* name) : ControlId{Kind, name} {}
};

namespace control {
using Label = ControlOf<ControlKind::label>;
using TransparentLabel = ControlOf<ControlKind::transparent_label>;
using EditBox = ControlOf<ControlKind::edit_box>;
using Button = ControlOf<ControlKind::button>;
using HyperlinkBox = ControlOf<ControlKind::hyperlink_box>;
using WebView = ControlOf<ControlKind::web_view>;
using PictureBox = ControlOf<ControlKind::picture_box>;
}  // namespace control

// A font of a control's own; without a family the standard GUI font is used.
struct Font {
    const char* family = nullptr;
    int pixel_height = 0;
};

struct LinkColours {
    Rgb normal;
    Rgb visited;  // after a click that opened the target
    Rgb hover;    // while the mouse pointer is over the box
};

struct ControlDescription {
    ControlId control;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool tab_stop = false;
    const char* text = "";
    Rgb text_colour{};
    Font font{};
    // Hyperlink box: its target. Web view: where its pages will come from;
    // the engine opens a connection to that site before the first load.
    const char* web_address = "";
    LinkColours link_colours{};
    std::span<const unsigned char> picture{};  // picture box: JPEG bytes
    Handler clicked = nullptr;                 // button
    // What screen readers read for a control that shows no text of its own:
    // the web view's name, what a picture box's picture shows.
    const char* spoken_name = "";
    // Edit box: the label (by name) that says what to type in it; screen
    // readers read the label's text on entering the box.
    const char* labelled_by = "";
};

struct WindowDescription {
    const char* title;
    // The title bar icon: PNG images of one picture in several sizes.
    std::span<const std::span<const unsigned char>> icon{};
    int width = 0;  // outer size, frame and title bar included
    int height = 0;
    // The widest the client area may be at the described size (0: no limit).
    // Where the window manager's side borders are thinner than the layout
    // counts on, the window is made that much narrower than `width`.
    int widest_client = 0;
    bool minimise_box = true;
    bool maximise_box = true;
    bool escape_closes = true;
    bool visible_when_loaded = true;
    Handler created = nullptr;
    Handler size_changed = nullptr;
    // In stacking order, the first on top; the tab order is the reverse.
    std::span<const ControlDescription> controls;
};

}  // namespace rt
