// frame-capture TITLE COUNT FOLDER
//
// Writes FOLDER/frame-NNN.ppm, a picture of the client area of the window
// whose _NET_WM_NAME is TITLE, each time something is drawn on the screen
// while that window is viewable, up to COUNT pictures. Prints "ready" once it
// watches the screen, so that a program started after that cannot draw unseen.
//
// Drawing is noticed through the Damage extension on the root window. The
// server is grabbed from the notice until the picture is taken, so the window
// cannot draw its next frame meanwhile; a frame is missed only when a second
// one follows before the notice of the first is read.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kIdleMilliseconds = 60000;  // nothing drawn for a minute: give up

struct ClientArea {
    Window window;
    int x, y, width, height;  // on the screen
};

struct XFreeDeleter {
    void operator()(void* data) const { XFree(data); }
};

std::string window_title(Display* display, Window window) {
    Atom name = XInternAtom(display, "_NET_WM_NAME", False);
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, name, 0, 1024, False, utf8, &type, &format, &count,
                           &remaining, &data) != Success ||
        data == nullptr) {
        return {};
    }
    std::unique_ptr<unsigned char, XFreeDeleter> owned(data);
    return type == utf8 && format == 8 ? std::string(reinterpret_cast<char*>(data), count)
                                       : std::string();
}

// The viewable window with the title, among the root's children and theirs
// (a reparenting window manager puts each client into a frame window).
std::optional<Window> find_window(Display* display, Window parent, const std::string& title,
                                  int depth) {
    Window root_return = 0, parent_return = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &root_return, &parent_return, &children, &count)) return {};
    std::unique_ptr<Window, XFreeDeleter> owned(children);
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[i], &attributes) ||
            attributes.map_state != IsViewable) {
            continue;
        }
        if (window_title(display, children[i]) == title) return children[i];
        if (depth > 0) {
            if (auto found = find_window(display, children[i], title, depth - 1)) return found;
        }
    }
    return {};
}

std::optional<ClientArea> locate(Display* display, const std::string& title) {
    Window root = DefaultRootWindow(display);
    std::optional<Window> window = find_window(display, root, title, 2);
    if (!window) return {};
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, *window, &attributes)) return {};
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display, *window, root, 0, 0, &x, &y, &child);
    return ClientArea{*window, x, y, attributes.width, attributes.height};
}

// The part of the screen as a binary PPM, which appears under its name whole.
bool save_picture(Display* display, const ClientArea& area, const std::string& path) {
    XImage* image = XGetImage(display, DefaultRootWindow(display), area.x, area.y,
                              static_cast<unsigned>(area.width), static_cast<unsigned>(area.height),
                              AllPlanes, ZPixmap);
    if (image == nullptr) return false;
    const std::string part = path + ".part";
    std::ofstream out(part, std::ios::binary);
    out << "P6\n" << area.width << ' ' << area.height << "\n255\n";
    for (int y = 0; y < area.height; ++y) {
        for (int x = 0; x < area.width; ++x) {
            unsigned long pixel = XGetPixel(image, x, y);
            const char rgb[3] = {static_cast<char>((pixel & image->red_mask) >> 16),
                                 static_cast<char>((pixel & image->green_mask) >> 8),
                                 static_cast<char>(pixel & image->blue_mask)};
            out.write(rgb, 3);
        }
    }
    XDestroyImage(image);
    out.close();
    return out && std::rename(part.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: frame-capture TITLE COUNT FOLDER\n";
        return 2;
    }
    const std::string title = argv[1];
    const int count = std::atoi(argv[2]);
    const std::string folder = argv[3];
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::cerr << "frame-capture: cannot open the display\n";
        return 1;
    }
    int damage_event = 0, damage_error = 0;
    if (!XDamageQueryExtension(display, &damage_event, &damage_error)) {
        std::cerr << "frame-capture: the X server has no Damage extension\n";
        return 1;
    }
    Damage damage = XDamageCreate(display, DefaultRootWindow(display), XDamageReportNonEmpty);
    XSync(display, False);
    std::cout << "ready" << std::endl;

    int saved = 0;
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    while (saved < count) {
        if (XPending(display) == 0 && poll(&connection, 1, kIdleMilliseconds) <= 0) {
            std::cerr << "frame-capture: nothing drawn for a minute\n";
            return 1;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != damage_event + XDamageNotify) continue;
        XGrabServer(display);
        XDamageSubtract(display, damage, None, None);
        if (std::optional<ClientArea> area = locate(display, title)) {
            char name[32];
            std::snprintf(name, sizeof name, "/frame-%03d.ppm", saved);
            if (!save_picture(display, *area, folder + name)) {
                std::cerr << "frame-capture: cannot take or write a picture\n";
                return 1;
            }
            ++saved;
        }
        XUngrabServer(display);
        XSync(display, False);
    }
    XDamageDestroy(display, damage);
    XCloseDisplay(display);
    return 0;
}
