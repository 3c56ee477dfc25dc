/*
 * Checks the usage window that 按钮2 of the search window opens. It must be modal, keeping the click
 * from returning until it closes, and it must disable the search window while it is open. It must
 * also hold five controls in a fixed stacking order and be built afresh on each opening. Because
 * the click does not return while the window is open, the checks run from a timer callback that
 * polls until the window exists and then runs inside the click. The fixture loads the search
 * window first.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "runtime/window/window.h"
#include "search_window/search_window.h"
#include "tests/support/testing.h"
#include "usage_window/usage_window.h"

namespace {

namespace t = rt::testing;
const rt::WindowDescription& search = search_window::description;
const rt::WindowDescription& usage = usage_window::description;

class UsageWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        rt::load_startup_window(search);
        t::process_pending_events();
    }
    // Closes whatever a failed test left open, the usage window before the search window it was
    // opened from.
    void TearDown() override {
        if (t::window_exists(usage)) t::request_close(usage);
        if (t::window_exists(search)) t::request_close(search);
    }
};

// Polls for the usage window while the click that opens it has not returned.
// Shared with the timer, which may still be pending once the click is over.
struct UsageWindowPoll {
    std::function<void()> while_open;
    // Set once the click has returned; a poll still pending after that stops instead of running
    // the checks late.
    bool click_returned = false;
    // Set when the checks have run, so the click's caller can tell a window that opened from one
    // that never did.
    bool ran = false;
};

// Re-arms itself through run_after until the usage window exists, then runs the checks once; it
// takes the state by shared pointer because a timer may still be pending after open_usage_window
// returns.
void poll_for_usage_window(const std::shared_ptr<UsageWindowPoll>& poll) {
    if (poll->click_returned) return;  // it never opened; the click's caller reports that
    if (!t::window_exists(usage)) {    // not loaded yet
        // The lambda copies the shared pointer, so the state stays alive for this timer even after
        // the function that made it has returned.
        t::run_after(10, [poll] { poll_for_usage_window(poll); });
        return;
    }
    poll->ran = true;
    poll->while_open();
}

// Clicks "使用说明" and, while the usage window is open (the click has not
// returned), runs `while_open`; it must close the usage window.
void open_usage_window(std::function<void()> while_open) {
    // Shared rather than on the stack, because the timer may fire after this function has
    // returned.
    auto poll = std::make_shared<UsageWindowPoll>();
    poll->while_open = std::move(while_open);
    // Queued before the click, so that it runs while the click is still waiting on the open usage
    // window.
    t::run_soon([poll] { poll_for_usage_window(poll); });
    t::click(search, "按钮2");
    // Set only after the click returns, so a poll still pending stops rather than checking for a
    // window that is gone.
    poll->click_returned = true;
    EXPECT_TRUE(poll->ran) << "the click on 使用说明 returned without the usage window open";
}

TEST_F(UsageWindow, IsModalUntilClosedByEachRoute) {
    struct Route {
        const char* name;
        std::function<void()> close;
    } routes[] = {
        {"Esc", [] { t::press_key(usage, "Escape"); }},
        {"close request", [] { t::request_close(usage); }},
        {"Alt+F4 via the window manager",
         [] { EXPECT_TRUE(t::close_through_window_manager(usage)) << "the window stayed"; }},
    };
    for (const Route& route : routes) {
        SCOPED_TRACE(route.name);
        // Capturing route by reference holds, because open_usage_window runs this lambda before it
        // returns.
        open_usage_window([&] {
            ASSERT_TRUE(t::window_exists(usage));
            EXPECT_TRUE(t::window_visible(usage));
            // While the usage window is open the search window is disabled; the three inputs below
            // check that it ignores Escape, typing and clicks.
            EXPECT_FALSE(t::window_enabled(search));
            // Input meant for the disabled search window goes nowhere.
            t::press_key(search, "Escape");
            t::set_edit_text(search, "编辑框1", "Heat");
            t::click(search, "按钮1");
            EXPECT_TRUE(t::window_exists(search));
            route.close();
            // Still open: the route failed; close it anyway so that the click returns.
            if (t::window_exists(usage)) {
                ADD_FAILURE() << "the usage window is still open";
                t::request_close(usage);
            }
        });
        // Once the click has returned, the usage window is gone and the search window is enabled
        // again.
        EXPECT_FALSE(t::window_exists(usage));
        EXPECT_TRUE(t::window_enabled(search));
        // Clears the text typed into the disabled window so that it cannot feed a search in a
        // later route.
        t::set_edit_text(search, "编辑框1", "");
    }
    // Had any click on 按钮1 got through, the web view would show a search address.
    EXPECT_EQ(t::control_named(search, "超文本浏览框1").text, "") << "a click got through";
}

TEST_F(UsageWindow, HoldsItsFiveControlsInStackingOrder) {
    open_usage_window([] {
        const struct {
            const char* name;
            int left, top, width, height;
        } expected[] = {
            {"标签1", 696, 416, 56, 24},     {"超级链接框1", 464, 416, 232, 24},
            {"图片框3", 376, 152, 464, 232}, {"图片框2", 0, 240, 480, 304},
            {"图片框1", -8, -8, 480, 248},
        };
        // Listed from the top of the stack down, so the expected paint_position is size - 1 - i: 4
        // for 标签1 down to 0 for 图片框1.
        auto controls = t::controls(usage);
        ASSERT_EQ(controls.size(), std::size(expected));
        for (std::size_t i = 0; i < controls.size(); ++i) {
            EXPECT_EQ(controls[i].name, expected[i].name);
            EXPECT_EQ((std::vector{controls[i].left, controls[i].top, controls[i].width,
                                   controls[i].height}),
                      (std::vector{expected[i].left, expected[i].top, expected[i].width,
                                   expected[i].height}));
            EXPECT_EQ(controls[i].paint_position, static_cast<int>(controls.size() - 1 - i));
            EXPECT_FALSE(controls[i].can_focus);
        }
        // Indices 2 to 4 are the three picture boxes; a picture that decoded reports its text as
        // "picture".
        for (std::size_t picture_box = 2; picture_box < controls.size(); ++picture_box) {
            EXPECT_EQ(controls[picture_box].text, "picture") << "its picture did not decode";
        }
        EXPECT_EQ(controls[0].text, "BY：Pellin");
        EXPECT_EQ(controls[1].text, "官方论坛：http://tavik.example");
        EXPECT_EQ(controls[1].text_colour, (rt::Rgb{0, 0, 255}));
        t::request_close(usage);
    });
}

TEST_F(UsageWindow, IsBuiltAfreshOnEveryOpening) {
    for (int opening = 0; opening < 3; ++opening) {
        open_usage_window([] {
            // Each of the three openings must find five controls again, neither carried over nor
            // doubled by an earlier opening.
            EXPECT_EQ(t::controls(usage).size(), 5u);
            // Escape closes the window from inside the click, letting the loop start the next
            // opening.
            t::press_key(usage, "Escape");
        });
        EXPECT_FALSE(t::window_exists(usage));
    }
    EXPECT_TRUE(t::window_exists(search));
}

}  // namespace
