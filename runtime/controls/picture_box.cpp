/*
 * Decodes the JPEG once, in the constructor, into a Cairo image surface kept for the widget's
 * life, and on each draw paints the face colour and then that surface over it. A picture that
 * fails to decode leaves picture_ null, so only the face colour is painted.
 */
#include "runtime/controls/picture_box.h"

#include <cstdint>
#include <utility>

#include "runtime/controls/jpeg_picture.h"
#include "runtime/style/colour.h"
#include "runtime/style/face_colour.h"

namespace rt {
namespace {

Cairo::RefPtr<Cairo::ImageSurface> to_surface(const Picture& picture) {
    auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_RGB24, picture.width, picture.height);
    surface->flush();
    unsigned char* rows = surface->get_data();
    const int stride = surface->get_stride();
    const std::uint8_t* source = picture.rgb.data();
    for (int y = 0; y < picture.height; ++y) {
        // Rows start every stride bytes, which may exceed width * 4.
        auto* row = reinterpret_cast<std::uint32_t*>(rows + y * stride);
        for (int x = 0; x < picture.width; ++x, source += 3) {
            // FORMAT_RGB24 holds each pixel as a native 32-bit word with the top byte unused: red
            // in bits 16 to 23, green 8 to 15, blue 0 to 7, so (255, 128, 0) becomes 0x00FF8000.
            row[x] = (std::uint32_t{source[0]} << 16) | (std::uint32_t{source[1]} << 8) | source[2];
        }
    }
    surface->mark_dirty();
    return surface;
}

}  // namespace

PictureBox::PictureBox(std::span<const unsigned char> jpeg, std::string what_it_shows)
    : Glib::ObjectBase("TavikPictureBox"),
      PresentedAs(AccessibleRole::image),
      what_it_shows_(std::move(what_it_shows)) {
    set_has_window(false);
    Picture picture = decode_jpeg(jpeg);
    if (!picture.empty()) picture_ = to_surface(picture);
}

bool PictureBox::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
    const int width = get_allocated_width();
    const int height = get_allocated_height();
    cr->rectangle(0, 0, width, height);
    cr->clip();
    set_source(cr, face_colour());
    cr->paint();
    if (picture_) {
        cr->set_source(picture_, 0, 0);
        cr->paint();
    }
    return true;
}

}  // namespace rt
