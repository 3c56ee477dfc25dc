#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "runtime/process/process.h"
#include "runtime/window/window.h"
#include "search_window/search_window.h"
#include "tests/support/testing.h"

// A window of its own whose handlers record what they see.
namespace {

std::vector<std::string> events;
int exit_routine_calls = 0;

extern const rt::WindowDescription recording_window;

void record(const char* event) {
    bool visible = rt::testing::window_visible(recording_window);
    events.push_back(std::string(event) + (visible ? " (visible)" : " (hidden)"));
}
void on_created() {
    record("created");
}
void on_size_changed() {
    record("size changed");
}
void on_exit() {
    ++exit_routine_calls;
}

const rt::ControlDescription kOneLabel[] = {
    {.control = {rt::ControlKind::label, "标签1"},
     .left = 8,
     .top = 8,
     .width = 40,
     .height = 24,
     .text = "x"},
};

const rt::WindowDescription recording_window{
    .title = "recording",
    .width = 300,
    .height = 200,
    .created = on_created,
    .size_changed = on_size_changed,
    .controls = kOneLabel,
};

TEST(LoadEvents, CreatedThenSizeChangedOnceEachBeforeTheWindowIsShown) {
    events.clear();
    ASSERT_TRUE(rt::load_window(recording_window, false));
    EXPECT_EQ(events, (std::vector<std::string>{"created (hidden)", "size changed (hidden)"}));
    EXPECT_TRUE(rt::testing::window_visible(recording_window));
    rt::testing::request_close(recording_window);
}

TEST(EventLoop, EndsWhenTheLastWindowIsClosedAndTheExitRoutineRunsOnce) {
    rt::register_exit_routine(on_exit);
    rt::load_startup_window(recording_window);
    rt::testing::run_soon([] { rt::testing::request_close(recording_window); });
    rt::run_event_loop();
    EXPECT_FALSE(rt::testing::window_exists(recording_window));
    EXPECT_EQ(exit_routine_calls, 0);
    EXPECT_EQ(rt::end_normally(), 0);
    EXPECT_EQ(exit_routine_calls, 1);
    rt::end_normally();
    EXPECT_EQ(exit_routine_calls, 1);
}

// Without a window nothing could ever end the loop: it must not start. A
// callback already waiting shows whether it ran; should the loop block after
// all, a window opened and closed later ends it, so the test fails, not hangs.
TEST(EventLoop, ReturnsAtOnceWhenNoWindowExists) {
    ASSERT_FALSE(rt::testing::window_exists(recording_window));
    auto test_over = std::make_shared<bool>(false);
    bool loop_ran = false;
    bool blocked = false;
    rt::testing::run_soon([test_over, &loop_ran] {
        if (!*test_over) loop_ran = true;
    });
    rt::testing::run_after(3000, [test_over, &blocked] {
        if (*test_over) return;
        blocked = true;
        rt::load_startup_window(recording_window);
        rt::testing::request_close(recording_window);
    });
    rt::run_event_loop();
    *test_over = true;
    EXPECT_FALSE(blocked) << "the loop ran until a window came and went";
    EXPECT_FALSE(loop_ran) << "the loop handled events";
}

// The files this process has mapped whose path matches the pattern.
std::vector<std::string> mapped(const std::regex& pattern) {
    std::ifstream maps("/proc/self/maps");
    std::vector<std::string> found;
    for (std::string line; std::getline(maps, line);) {
        if (auto path = line.find('/'); path != std::string::npos) {
            if (std::regex_search(line.substr(path), pattern)) found.push_back(line.substr(path));
        }
    }
    return found;
}

}  // namespace

// The toolkit sets up its GL while opening the display: the engine composites
// a page, as it must to draw a <video> element that has the whole screen, only
// where GTK's GL works. No GL setting is left in the environment for the
// programs started from this one.
TEST(StartUp, OpensTheDisplayWithGlAndLeavesNoGlSetting) {
    EXPECT_EQ(std::getenv("GDK_GL"), nullptr);
    const rt::WindowDescription& search = search_window::description;
    rt::load_startup_window(search);
    bool drawn = false;
    rt::testing::when_drawn(search, [&drawn] { drawn = true; });
    EXPECT_TRUE(rt::testing::wait_until(
        [&drawn, &search] {
            return drawn && rt::testing::web_view_shows_pages(search, "超文本浏览框1");
        },
        30000))
        << "the window was never drawn with its engine";
    rt::testing::process_pending_events();
    ASSERT_NE(mapped(std::regex("/libgtk-3")), std::vector<std::string>{}) << "maps not readable";
    // The GL driver GTK set up (a DRI driver, or Mesa's gallium library).
    EXPECT_NE(mapped(std::regex(R"(_dri\.so|/libgallium)")), std::vector<std::string>{})
        << "GTK has no GL: the engine would draw a fullscreen <video> black";
    rt::testing::request_close(search);
}
