// Writes the program icon into a resources folder:
//   icons/<n>x<n>/tavik-search.png        n = 16, 32, 48, 128: the windows' title bars
//                                         (16 and 32, built into the program) and the desktop
// The output depends on nothing but this program, so running it again gives the same files.

#include <cairo.h>

#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "icon_art.h"

namespace fs = std::filesystem;
using namespace make_icon;

namespace {

// Turns the straight-alpha RGBA bytes of the image, row-major with four bytes per pixel, into
// cairo's premultiplied ARGB32 layout and saves that as a PNG. The folder is created first, and a
// failed write throws to main's handler.
void write_png(const fs::path& path, const Image& image) {
    fs::create_directories(path.parent_path());
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.size, image.size),
        cairo_surface_destroy);
    // Cairo requires a flush before its pixel data is touched directly.
    cairo_surface_flush(surface.get());
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    // A row may be longer than size * 4 bytes, so rows are addressed by stride.
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < image.size; ++y) {
        for (int x = 0; x < image.size; ++x) {
            const std::uint8_t* p = &image.rgba[(std::size_t(y) * image.size + x) * 4];
            // Premultiplies with rounding: a channel of 200 at alpha 128 gives (25600 + 127) / 255
            // = 100.
            auto premultiplied = [alpha = p[3]](std::uint32_t c) {
                return (c * alpha + 127) / 255;
            };
            // Cairo's ARGB32 is a native-endian 32-bit word with alpha in the top byte, so the
            // word is built arithmetically and copied as a whole.
            const std::uint32_t word = std::uint32_t{p[3]} << 24 | premultiplied(p[0]) << 16 |
                                       premultiplied(p[1]) << 8 | premultiplied(p[2]);
            std::memcpy(data + y * stride + x * 4, &word, 4);
        }
    }
    // Tells cairo its data changed behind its back before the surface is encoded.
    cairo_surface_mark_dirty(surface.get());
    if (cairo_surface_write_to_png(surface.get(), path.c_str()) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

int main(int argc, char** argv) try {
    if (argc != 2) {
        std::cerr << "usage: " << argv[0] << " <resources folder>\n";
        return 2;
    }
    const fs::path resources = argv[1];

    // Each size is drawn afresh by draw_icon, not scaled from a larger one.
    for (int size : {16, 32, 48, 128}) {
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        write_png(resources / "icons" / folder / "tavik-search.png", draw_icon(size));
    }
    return 0;
} catch (const std::exception& error) {
    // Filesystem errors from create_directories and failed PNG writes both end here.
    std::cerr << argv[0] << ": " << error.what() << "\n";
    return 1;
}
