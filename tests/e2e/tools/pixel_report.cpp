// pixel_report SOURCE X Y W H CLASS: "count min_x max_x min_y max_y" of the
// pixels of a box that fall in a colour class, the bounds relative to the box
// (-1 when there are none). SOURCE is a PNG file or --screen, the screen as
// it is now. A box that is not wholly in the picture prints nothing and exits
// with 1, so that it is never read as "no such pixels".
//
// The end-to-end scripts look at the screen many times a second while they
// wait; decoding the picture here instead of through an image converter's
// text output takes a few milliseconds instead of up to a second a look.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace {

struct Rgb {
    int r, g, b;
};

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // three bytes a pixel, row after row

    Rgb at(int x, int y) const {
        const std::uint8_t* pixel = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
        return {pixel[0], pixel[1], pixel[2]};
    }
};

struct Box {
    int x, y, w, h;
};

// Text is antialiased, so a class takes the pixels near a pure colour, which
// blending with the light face colour of the window never produces.
struct ColourClass {
    std::string_view name;
    bool (*holds)(Rgb);
};

bool is_white(Rgb c) {
    return c.r >= 250 && c.g >= 250 && c.b >= 250;
}

constexpr ColourClass kClasses[] = {
    {"red", [](Rgb c) { return c.r >= 200 && c.g <= 60 && c.b <= 60; }},
    {"blue", [](Rgb c) { return c.r <= 60 && c.g <= 60 && c.b >= 200; }},
    {"purple",
     [](Rgb c) { return c.r >= 96 && c.r <= 170 && c.g <= 50 && c.b >= 96 && c.b <= 170; }},
    {"darkred", [](Rgb c) { return c.r >= 96 && c.r <= 170 && c.g <= 50 && c.b <= 50; }},
    {"green", [](Rgb c) { return c.r <= 60 && c.g >= 100 && c.g <= 160 && c.b <= 60; }},
    {"white", is_white},
    {"nonwhite", [](Rgb c) { return !is_white(c); }},
    {"black", [](Rgb c) { return c.r <= 40 && c.g <= 40 && c.b <= 40; }},
    {"title-red", [](Rgb c) { return c.r >= 110 && c.g <= 60 && c.b <= 60; }},
    {"link-blue", [](Rgb c) { return c.r <= 90 && c.g >= 60 && c.g <= 120 && c.b >= 130; }},
};

const ColourClass* find_class(std::string_view name) {
    for (const ColourClass& colour_class : kClasses)
        if (colour_class.name == name) return &colour_class;
    return nullptr;
}

std::optional<Picture> read_png(const char* path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path) == 0) return std::nullopt;
    image.format = PNG_FORMAT_RGB;
    Picture picture;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        return std::nullopt;
    }
    return picture;
}

int channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0) ++shift;
    const unsigned long top = mask >> shift;
    return static_cast<int>(((pixel >> shift) & top) * 255 / top);
}

// The box of the root window as it is now, read from the X server: a picture
// of the box's size. A box outside the screen is no picture.
std::optional<Picture> read_screen(const Box& box) {
    std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
    if (!display) return std::nullopt;
    const Window root = DefaultRootWindow(display.get());
    XWindowAttributes screen{};
    XGetWindowAttributes(display.get(), root, &screen);
    if (box.x < 0 || box.y < 0 || box.x + box.w > screen.width || box.y + box.h > screen.height)
        return std::nullopt;
    // (XDestroyImage is a macro.)
    auto destroy_image = [](XImage* image) { XDestroyImage(image); };
    std::unique_ptr<XImage, decltype(destroy_image)> image(
        XGetImage(display.get(), root, box.x, box.y, static_cast<unsigned>(box.w),
                  static_cast<unsigned>(box.h), AllPlanes, ZPixmap),
        destroy_image);
    if (!image) return std::nullopt;
    Picture picture;
    picture.width = box.w;
    picture.height = box.h;
    picture.rgb.reserve(static_cast<std::size_t>(box.w) * box.h * 3);
    for (int y = 0; y < box.h; ++y) {
        for (int x = 0; x < box.w; ++x) {
            const unsigned long pixel = XGetPixel(image.get(), x, y);
            picture.rgb.push_back(static_cast<std::uint8_t>(channel(pixel, image->red_mask)));
            picture.rgb.push_back(static_cast<std::uint8_t>(channel(pixel, image->green_mask)));
            picture.rgb.push_back(static_cast<std::uint8_t>(channel(pixel, image->blue_mask)));
        }
    }
    return picture;
}

std::optional<int> number(std::string_view text) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

void report(const Picture& picture, const Box& box, const ColourClass& colour_class) {
    int count = 0, min_x = -1, max_x = -1, min_y = -1, max_y = -1;
    for (int y = 0; y < box.h; ++y) {
        for (int x = 0; x < box.w; ++x) {
            if (!colour_class.holds(picture.at(box.x + x, box.y + y))) continue;
            if (count++ == 0) {
                min_x = max_x = x;
                min_y = max_y = y;
            }
            min_x = std::min(min_x, x);
            max_x = std::max(max_x, x);
            max_y = y;
        }
    }
    std::printf("%d %d %d %d %d\n", count, min_x, max_x, min_y, max_y);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 7) {
        std::fprintf(stderr, "usage: pixel_report FILE|--screen X Y W H CLASS\n");
        return 2;
    }
    const std::string_view source = argv[1];
    const auto x = number(argv[2]), y = number(argv[3]), w = number(argv[4]), h = number(argv[5]);
    const ColourClass* colour_class = find_class(argv[6]);
    if (!x || !y || !w || !h || *w <= 0 || *h <= 0 || colour_class == nullptr) {
        std::fprintf(stderr, "pixel_report: no box %s %s %s %s or no class %s\n", argv[2], argv[3],
                     argv[4], argv[5], argv[6]);
        return 2;
    }
    const Box box{*x, *y, *w, *h};
    const bool from_screen = source == "--screen";
    const std::optional<Picture> picture = from_screen ? read_screen(box) : read_png(argv[1]);
    // (A picture of the screen is of the box alone.)
    const Box within = from_screen ? Box{0, 0, box.w, box.h} : box;
    if (!picture || within.x < 0 || within.y < 0 || within.x + within.w > picture->width ||
        within.y + within.h > picture->height) {
        std::fprintf(stderr, "pixel_report: %s holds no box %dx%d+%d+%d\n", argv[1], box.w, box.h,
                     box.x, box.y);
        return 1;
    }
    report(*picture, within, *colour_class);
    return 0;
}
