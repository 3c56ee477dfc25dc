#pragma once

#include <gtkmm.h>

#include <span>
#include <string>

#include "runtime/controls/accessibility.h"
#include "runtime/controls/asks_for_no_size.h"

namespace rt {

// A box that shows its picture at the picture's own pixel size, its top-left
// pixel on the box's: no scaling, centring or tiling. Box pixels the picture
// does not cover show the face colour; the rest of the picture is cut off. A
// picture that cannot be decoded leaves the face colour only. Screen readers
// read it as an image described by what it shows.
class PictureBox : public PresentedAs, public AsksForNoSize<Gtk::Widget>, public Presented {
  public:
    // what_it_shows: a short description of the picture (UTF-8).
    PictureBox(std::span<const unsigned char> jpeg, std::string what_it_shows);
    bool has_picture() const { return static_cast<bool>(picture_); }
    const std::string& spoken_name() const override { return what_it_shows_; }

  protected:
    bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

  private:
    Cairo::RefPtr<Cairo::ImageSurface> picture_;
    std::string what_it_shows_;
};

}  // namespace rt
