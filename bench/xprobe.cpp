// xprobe: the benchmark's small measuring tool. All times are
// CLOCK_MONOTONIC microseconds, the clock the sample service logs in.
//
//   xprobe now
//       prints the time.
//   xprobe launch [--name TITLE] -- COMMAND ARGS...
//       watches the root window for MapNotify, then starts COMMAND and prints
//       "pid P", "start T0" and, once the first matching top-level window is
//       mapped, "mapped T1" (a window whose WM_NAME or _NET_WM_NAME is TITLE;
//       without --name, any non-override-redirect window whose _NET_WM_PID is
//       P). Then it waits for COMMAND to end.
//   xprobe click X Y
//       moves the pointer to (X, Y), prints the time and clicks button 1
//       there through XTest, like xdotool click.
//   xprobe pss PID
//       prints the summed Pss (KiB) of PID and all its descendants, and how
//       many processes that is.
//   xprobe updates SECONDS X Y W H
//       watches the screen for SECONDS and prints how many times something
//       was drawn in the box (X, Y, W, H): the frames a person saw there.
//       Drawing is noticed through the Damage extension on the root window;
//       the pieces of one frame come within a few milliseconds, so a notice
//       after a quiet spell of 4 ms starts a new frame.
//   xprobe flashes SECONDS X Y W H
//       watches the box (X, Y, W, H) of the screen and the sound server's
//       default output for SECONDS and prints "flash T" each time the box
//       turns white and "beep T" each time a tone starts after a silence,
//       both on the one clock. The box is read on each Damage notice inside
//       it, so T is when the X server drew it; the sound is read from the
//       output's monitor in 5 ms pieces, each sample timed from the time of
//       its read less the latency the server reports for it.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <pulse/error.h>
#include <pulse/simple.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

long long now_us() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

int usage() {
    std::fprintf(stderr,
                 "usage: xprobe now | launch [--name TITLE] -- CMD... | click X Y | pss PID |\n"
                 "              updates SECONDS X Y W H | flashes SECONDS X Y W H\n");
    return 2;
}

Display* open_display() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "xprobe: cannot open the display\n");
        std::exit(1);
    }
    return display;
}

std::optional<std::string> window_name(Display* display, Window window) {
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom net_name = XInternAtom(display, "_NET_WM_NAME", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, net_name, 0, 4096, False, utf8, &type, &format, &count,
                           &after, &data) == Success &&
        data != nullptr && type == utf8) {
        std::string name(reinterpret_cast<char*>(data), count);
        XFree(data);
        return name;
    }
    if (data != nullptr) XFree(data);
    char* plain = nullptr;
    if (XFetchName(display, window, &plain) && plain != nullptr) {
        std::string name(plain);
        XFree(plain);
        return name;
    }
    return std::nullopt;
}

std::optional<long> window_pid(Display* display, Window window) {
    Atom pid_atom = XInternAtom(display, "_NET_WM_PID", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::optional<long> pid;
    if (XGetWindowProperty(display, window, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr && count == 1 && format == 32) {
        pid = *reinterpret_cast<long*>(data);
    }
    if (data != nullptr) XFree(data);
    return pid;
}

int ignore_x_errors(Display*, XErrorEvent*) {
    return 0;
}

int launch(int argc, char** argv) {
    std::optional<std::string> title;
    int i = 0;
    for (; i < argc; ++i) {
        if (std::strcmp(argv[i], "--name") == 0 && i + 1 < argc) {
            title = argv[++i];
        } else if (std::strcmp(argv[i], "--") == 0) {
            ++i;
            break;
        } else {
            return usage();
        }
    }
    if (i >= argc) return usage();
    char** command = argv + i;

    Display* display = open_display();
    XSetErrorHandler(ignore_x_errors);  // a window may be gone before we read it
    Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    long long start = now_us();
    pid_t pid = fork();
    if (pid < 0) {
        std::perror("xprobe: fork");
        return 1;
    }
    if (pid == 0) {
        close(ConnectionNumber(display));
        execvp(command[0], command);
        std::perror("xprobe: exec");
        _exit(127);
    }
    std::printf("pid %d\nstart %lld\n", pid, start);
    std::fflush(stdout);

    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != MapNotify || event.xmap.override_redirect) continue;
        long long mapped = now_us();
        Window window = event.xmap.window;
        bool matches = false;
        if (title) {
            auto name = window_name(display, window);
            matches = name && *name == *title;
        } else {
            auto owner = window_pid(display, window);
            matches = owner && *owner == pid;
        }
        if (matches) {
            std::printf("mapped %lld\n", mapped);
            std::fflush(stdout);
            break;
        }
    }
    XCloseDisplay(display);
    int status = 0;
    waitpid(pid, &status, 0);
    return 0;
}

int click(int argc, char** argv) {
    if (argc != 2) return usage();
    int x = std::atoi(argv[0]);
    int y = std::atoi(argv[1]);
    Display* display = open_display();
    int event_base, error_base, major, minor;
    if (!XTestQueryExtension(display, &event_base, &error_base, &major, &minor)) {
        std::fprintf(stderr, "xprobe: no XTest extension\n");
        return 1;
    }
    XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
    XSync(display, False);
    usleep(20000);  // the motion is handled before the press, as after xdotool mousemove
    long long at = now_us();
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
    std::printf("%lld\n", at);
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}

long pss_of(pid_t pid) {
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string line;
    while (std::getline(rollup, line)) {
        if (line.rfind("Pss:", 0) == 0) return std::atol(line.c_str() + 4);
    }
    return 0;
}

int pss(int argc, char** argv) {
    if (argc != 1) return usage();
    pid_t top = std::atoi(argv[0]);
    std::multimap<pid_t, pid_t> children;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string text;
        std::getline(stat, text);
        auto close = text.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(text.substr(close + 2));
        char state;
        pid_t parent;
        rest >> state >> parent;
        children.emplace(parent, std::atoi(name.c_str()));
    }
    long total = 0;
    int processes = 0;
    std::vector<pid_t> pending{top};
    while (!pending.empty()) {
        pid_t pid = pending.back();
        pending.pop_back();
        total += pss_of(pid);
        ++processes;
        auto [first, last] = children.equal_range(pid);
        for (auto it = first; it != last; ++it) pending.push_back(it->second);
    }
    std::printf("%ld %d\n", total, processes);
    return 0;
}

constexpr long long kQuietBetweenFramesUs = 4000;

// A box of the screen, in root window coordinates.
struct ScreenBox {
    int left, top, width, height;
    bool meets(const XRectangle& area) const {
        return area.x < left + width && area.y < top + height && area.x + area.width > left &&
               area.y + area.height > top;
    }
};

// Calls ON_DRAWN(now) each time the X server reports drawing that meets BOX,
// until END (now_us() time); false, said on stderr, without the Damage
// extension. BEFORE_WATCHING runs once the extension is found.
template <typename OnDrawn, typename BeforeWatching>
bool watch_drawing(Display* display, ScreenBox box, long long end, BeforeWatching before_watching,
                   OnDrawn on_drawn) {
    int event_base = 0, error_base = 0;
    if (!XDamageQueryExtension(display, &event_base, &error_base)) {
        std::fprintf(stderr, "xprobe: no Damage extension\n");
        return false;
    }
    before_watching();
    XDamageCreate(display, DefaultRootWindow(display), XDamageReportRawRectangles);
    XSync(display, False);
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    for (long long now = now_us(); now < end; now = now_us()) {
        if (XPending(display) == 0) {
            poll(&connection, 1, static_cast<int>((end - now) / 1000) + 1);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != event_base + XDamageNotify) continue;
        if (box.meets(reinterpret_cast<XDamageNotifyEvent*>(&event)->area)) on_drawn(now);
    }
    return true;
}

int updates(int argc, char** argv) {
    if (argc != 5) return usage();
    const long long end = now_us() + std::atoll(argv[0]) * 1000000LL;
    const ScreenBox box{std::atoi(argv[1]), std::atoi(argv[2]), std::atoi(argv[3]),
                        std::atoi(argv[4])};
    Display* display = open_display();
    long long frames = 0, last_notice = 0;
    const bool watched = watch_drawing(
        display, box, end, [] {},
        [&](long long now) {
            if (now - last_notice > kQuietBetweenFramesUs) ++frames;
            last_notice = now;
        });
    if (!watched) return 1;
    std::printf("%lld\n", frames);
    XCloseDisplay(display);
    return 0;
}

// A box is white when its mean brightness is past half, black before.
constexpr int kWhiteBrightness = 128;

bool box_is_white(Display* display, int left, int top, int width, int height) {
    XImage* image = XGetImage(display, DefaultRootWindow(display), left, top, width, height,
                              AllPlanes, ZPixmap);
    if (image == nullptr) return false;
    long long sum = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            sum += ((pixel >> 16) & 0xff) + ((pixel >> 8) & 0xff) + (pixel & 0xff);
        }
    }
    XDestroyImage(image);
    return sum / (3LL * width * height) >= kWhiteBrightness;
}

constexpr int kSoundRate = 48000;
constexpr size_t kSoundPiece = kSoundRate / 200;  // 5 ms
// A tone starts where a sample passes a fifth of full scale after at least
// this long below it: the clip's beeps are a second apart and 20 ms long.
constexpr int kToneLevel = 32767 / 5;
constexpr long long kSilenceBeforeToneUs = 300000;

void listen_for_tones(long long end) {
    const pa_sample_spec format{PA_SAMPLE_S16LE, kSoundRate, 1};
    const pa_buffer_attr buffering{static_cast<uint32_t>(-1), static_cast<uint32_t>(-1),
                                   static_cast<uint32_t>(-1), static_cast<uint32_t>(-1),
                                   static_cast<uint32_t>(kSoundPiece * sizeof(int16_t))};
    int error = 0;
    pa_simple* source = pa_simple_new(nullptr, "xprobe", PA_STREAM_RECORD, "@DEFAULT_MONITOR@",
                                      "flashes", &format, nullptr, &buffering, &error);
    if (source == nullptr) {
        std::fprintf(stderr, "xprobe: no sound server: %s\n", pa_strerror(error));
        return;
    }
    std::vector<int16_t> piece(kSoundPiece);
    long long last_loud = 0;
    while (now_us() < end) {
        if (pa_simple_read(source, piece.data(), piece.size() * sizeof(int16_t), &error) < 0) {
            std::fprintf(stderr, "xprobe: sound read: %s\n", pa_strerror(error));
            break;
        }
        const long long last_sample_at =
            now_us() - static_cast<long long>(pa_simple_get_latency(source, &error));
        for (size_t i = 0; i < piece.size(); ++i) {
            if (std::abs(piece[i]) < kToneLevel) continue;
            const long long at = last_sample_at - static_cast<long long>(piece.size() - 1 - i) *
                                                      1000000 / kSoundRate;
            if (at - last_loud > kSilenceBeforeToneUs) {
                std::printf("beep %lld\n", at);
                std::fflush(stdout);
            }
            last_loud = at;
        }
    }
    pa_simple_free(source);
}

int flashes(int argc, char** argv) {
    if (argc != 5) return usage();
    const long long end = now_us() + std::atoll(argv[0]) * 1000000LL;
    const ScreenBox box{std::atoi(argv[1]), std::atoi(argv[2]), std::atoi(argv[3]),
                        std::atoi(argv[4])};
    const auto box_white = [&](Display* display) {
        return box_is_white(display, box.left, box.top, box.width, box.height);
    };
    Display* display = open_display();
    std::thread listener;
    bool white = false;
    const auto start_listening = [&] {
        listener = std::thread(listen_for_tones, end);
        white = box_white(display);
    };
    const bool watched = watch_drawing(display, box, end, start_listening, [&](long long now) {
        const bool now_white = box_white(display);
        if (now_white && !white) {
            std::printf("flash %lld\n", now);
            std::fflush(stdout);
        }
        white = now_white;
    });
    if (listener.joinable()) listener.join();
    XCloseDisplay(display);
    return watched ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    std::string mode = argv[1];
    if (mode == "now") {
        std::printf("%lld\n", now_us());
        return 0;
    }
    if (mode == "launch") return launch(argc - 2, argv + 2);
    if (mode == "click") return click(argc - 2, argv + 2);
    if (mode == "pss") return pss(argc - 2, argv + 2);
    if (mode == "updates") return updates(argc - 2, argv + 2);
    if (mode == "flashes") return flashes(argc - 2, argv + 2);
    return usage();
}
