#pragma once

#include <glibmm/extraclassinit.h>
#include <gtkmm.h>

#include <string>
#include <string_view>

// How the controls reach assistive technologies (screen readers) through ATK.
// The toolkit's controls (edit box, buttons) bring accessible objects of
// their own. The controls the run time draws itself get accessible types of
// their own, set when their widget class is set up, with the role a person
// expects and the control's text as their name; they are made only when an
// assistive technology asks for them.
namespace rt {

enum class AccessibleRole {
    label,  // a text
    link,   // a text that opens an address; its one action does what a click does
    image,  // a picture, named and described by what it shows
};

// A control the run time draws itself, as its accessible object sees it.
class Presented {
  public:
    // What a screen reader reads for the control (UTF-8): its text, or what
    // its picture shows.
    virtual const std::string& spoken_name() const = 0;
    // The link's action: what a click does, done from the event loop soon after.
    // False when the control refuses: its window waits behind a modal one.
    virtual bool activate_soon() { return false; }
    // Link: whether a click has opened its target.
    virtual bool visited() const { return false; }

  protected:
    ~Presented() = default;
};

// The first base of a drawn control's class, before the toolkit's widget
// class, which needs a type name of its own (Glib::ObjectBase("...")): sets
// the accessible type for the role when the class is set up. The control
// must also be a Presented.
class PresentedAs : public Glib::ExtraClassInit {
  protected:
    explicit PresentedAs(AccessibleRole role);
};

// The first base of a container control's class, before the toolkit's widget
// class (which needs a type name of its own): the control can tell screen
// readers what happened in it wherever the focus is, as a browser's page
// load is told. Its accessible object has, after the control's children, an
// info bar that is never drawn and that appears with each message: a screen
// reader reads an info bar out as it appears in the active window.
class Announcing : public Glib::ExtraClassInit {
  public:
    // The message in UTF-8.
    void announce(const std::string& message);

  protected:
    Announcing();
};

// A drawn text as it is read: without white space at either end, "\r\n" and
// a lone "\r" ending a line as "\n".
std::string spoken_text(std::string_view drawn);

// Names a control for assistive technologies; an empty name leaves it as it is.
void set_accessible_name(Gtk::Widget& control, const char* name);

// The label says what the control is for: ATK's labelled-by and label-for
// relations between the two, and the control takes the label's text as its
// name unless it has one.
void relate_label(Gtk::Widget& label, Gtk::Widget& control);

}  // namespace rt
