#pragma once

// A control that asks for no room of its own: the run time gives every control
// its described place and size, whatever the control would like, and a window's
// controls never resize the window.
namespace rt {

template <class Widget>
class AsksForNoSize : public Widget {
  public:
    using Widget::Widget;

  protected:
    void get_preferred_width_vfunc(int& minimum, int& natural) const override {
        minimum = natural = 0;
    }
    void get_preferred_height_vfunc(int& minimum, int& natural) const override {
        minimum = natural = 0;
    }
};

}  // namespace rt
