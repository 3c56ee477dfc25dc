#pragma once

#include <gtkmm.h>

#include <functional>
#include <string>

#include "runtime/controls/accessibility.h"
#include "runtime/controls/asks_for_no_size.h"
#include "runtime/description/window_description.h"

namespace rt {

// The GDK window that takes a widget's input: an input-only window it keeps
// among its parent window's children (buttons, invisible event boxes), or
// else the window it draws in.
GdkWindow* input_window_of(Gtk::Widget& widget);

// The standard GUI font, or the control's own font when its description names one.
Pango::FontDescription font_for(const Font& font);

// Labels: text drawn by the run time itself so that colours, clipping and line
// layout are exactly the described ones. Opaque labels fill their box with the
// window's face colour first; transparent labels draw only their letters.
// Screen readers read them as labels with their text.
class TextLabel : public PresentedAs, public AsksForNoSize<Gtk::EventBox>, public Presented {
  public:
    explicit TextLabel(const ControlDescription& description);
    const std::string& text() const { return text_; }
    Rgb text_colour() const { return colour_; }
    const std::string& spoken_name() const override { return spoken_; }

  protected:
    bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

  private:
    void draw_wrapped(const Cairo::RefPtr<Cairo::Context>& cr, int width);

    bool transparent_;
    std::string text_;
    std::string spoken_;
    Rgb colour_;
    Pango::FontDescription font_;
};

// Hands an address to the program that opens it; true when one started.
using AddressOpener = bool (*)(const std::string& address);

// One centred line that opens its web address with the opener (the desktop's
// handler) on a press of the left mouse button. Blue, the hover colour under
// the pointer and the visited colour after a click that opened the target.
// Screen readers read it as a link named by its text, whose action does what
// a click does.
class HyperlinkBox : public PresentedAs, public AsksForNoSize<Gtk::EventBox>, public Presented {
  public:
    HyperlinkBox(const ControlDescription& description, AddressOpener open);
    const std::string& shown_text() const { return shown_text_; }
    Rgb current_colour() const;
    bool visited() const override { return visited_; }
    void open_target();
    const std::string& spoken_name() const override { return spoken_; }
    bool activate_soon() override;
    // Whether the window it is in waits behind a modal window: then an
    // assistive technology's action is refused, as a click would be.
    std::function<bool()> blocked = [] { return false; };

  protected:
    bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
    void on_realize() override;
    bool on_enter_notify_event(GdkEventCrossing* event) override;
    bool on_leave_notify_event(GdkEventCrossing* event) override;
    bool on_button_press_event(GdkEventButton* event) override;

  private:
    void set_hovered(bool hovered);

    std::string shown_text_;
    std::string spoken_;
    std::string target_;
    AddressOpener open_;
    LinkColours colours_;
    Pango::FontDescription font_;
    bool hovered_ = false;
    bool visited_ = false;
};

}  // namespace rt
