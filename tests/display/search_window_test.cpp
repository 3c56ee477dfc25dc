/*
 * Checks the search window as the program describes it: where each control stands, with its text,
 * colour and stacking position, how focus and keys move, how the web view follows the window's
 * size, and what address a search loads. The fixture loads the window as the start-up window and
 * processes pending events before each test. It closes the window afterwards only if the test has
 * not already closed it. The engine test loads the window itself rather than through the fixture,
 * because it must see the window before any events are processed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/window/window.h"
#include "search_window/search_window.h"
#include "tests/support/testing.h"

namespace {

using rt::testing::ControlView;
using rt::testing::focused_control;
using rt::testing::press_key;
using search_window::description;

class SearchWindow : public ::testing::Test {
  protected:
    // Processing pending events lets the window finish loading, so the controls and the focus are
    // in place before a test looks at them.
    void SetUp() override {
        rt::load_startup_window(description);
        rt::testing::process_pending_events();
    }
    // A test may already have closed the window, as Escape does, so closing is asked for only
    // while the window still exists.
    void TearDown() override {
        if (rt::testing::window_exists(description)) rt::testing::request_close(description);
    }

    // Looks the control up afresh on each call, so a test that waits on a size or text sees the
    // current value rather than one read earlier.
    static ControlView control(const std::string& name) {
        return rt::testing::control_named(description, name);
    }
};

// One row of the control table: place and size, stacking position, whether the control can take
// focus, its text and its text colour; `{}` leaves the colour at a default-constructed Rgb.
struct ExpectedControl {
    const char* name;
    int left, top, width, height;
    int paint_position;  // 7 is the top of the stack
    bool tab_stop;
    const char* text;
    rt::Rgb colour;
};

TEST_F(SearchWindow, ControlsStandAtTheirPlacesWithTheirTextsAndColours) {
    // The web view fills the client area, so its expected size is read from the window rather than
    // written down.
    const int client_width = rt::client_width(description);
    const int client_height = rt::client_height(description);
    // Rows run from the top of the stack down, so paint_position falls from 7 to 0 as the index
    // rises; they must follow the order controls() returns, since rows and views are matched by
    // index.
    const ExpectedControl expected[] = {
        {"按钮2", 440, 8, 72, 24, 7, true, "使用说明", {}},
        {"标签2", 728, 8, 48, 24, 6, false, "BY:Pellin ", {0, 0, 255}},
        {"超级链接框1", 592, 8, 128, 24, 5, false, "http://tavik.example", {0, 0, 255}},
        {"标签1", 528, 8, 56, 24, 4, false, "官方论坛：", {255, 0, 0}},
        {"透明标签1",
         8,
         8,
         160,
         24,
         3,
         false,
         "请输入需要搜索电影的名称：\r\n搜索出来的资源支持在线观看",
         {0, 128, 0}},
        {"超文本浏览框1", 8, 40, client_width, client_height, 2, true, "", {}},
        {"按钮1", 360, 8, 72, 24, 1, true, "搜索", {}},
        {"编辑框1", 168, 8, 184, 24, 0, true, "", {}},
    };
    std::vector<ControlView> views = rt::testing::controls(description);
    ASSERT_EQ(views.size(), std::size(expected));
    for (std::size_t i = 0; i < views.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        const ControlView& view = views[i];
        EXPECT_EQ(view.name, expected[i].name);
        // Comparing the four numbers as one vector reports every wrong coordinate of a control in
        // a single failure.
        EXPECT_EQ((std::vector{view.left, view.top, view.width, view.height}),
                  (std::vector{expected[i].left, expected[i].top, expected[i].width,
                               expected[i].height}));
        EXPECT_EQ(view.paint_position, expected[i].paint_position);
        // A control that can take focus is what this table calls a tab stop.
        EXPECT_EQ(view.can_focus, expected[i].tab_stop);
        EXPECT_EQ(view.text, expected[i].text);
        EXPECT_EQ(view.text_colour, expected[i].colour);
        EXPECT_TRUE(view.visible);
    }
}

TEST_F(SearchWindow, WebViewIsClientSizedBeforeTheWindowIsFirstShown) {
    ControlView web_view = control("超文本浏览框1");
    // The lower bounds fail if the web view and the client area were both still small, a case the
    // equalities alone would pass.
    EXPECT_GT(web_view.width, 504);
    EXPECT_GT(web_view.height, 144);
    EXPECT_EQ(web_view.width, rt::client_width(description));
    EXPECT_EQ(web_view.height, rt::client_height(description));
}

// The engine is not waited for before the window appears, nor left until the
// first search: it arrives once the window is drawn, with no address written.
TEST(SearchWindowEngine, ArrivesOnceTheWindowIsDrawn) {
    // Loaded here, not by the fixture, so the first check runs before any event has been
    // processed.
    rt::load_startup_window(description);
    EXPECT_FALSE(rt::testing::web_view_shows_pages(description, "超文本浏览框1"))
        << "the engine came with the window";
    bool drawn = false;
    bool engine_before_frame = false;
    // The callback sets the flag when the window is drawn; the wait below polls for the engine and
    // notes whether it arrived while the flag was still false.
    rt::testing::when_drawn(description, [&drawn] { drawn = true; });
    EXPECT_TRUE(rt::testing::wait_until(
        [&] {
            bool engine = rt::testing::web_view_shows_pages(description, "超文本浏览框1");
            // The engine appeared before any frame was drawn, so it did not wait for the window.
            if (engine && !drawn) engine_before_frame = true;
            return engine;
        },
        30000))
        << "the engine never came";
    EXPECT_TRUE(drawn);
    EXPECT_FALSE(engine_before_frame) << "the engine came before the window's first frame";
    EXPECT_EQ(rt::testing::control_named(description, "超文本浏览框1").text, "");
    rt::testing::request_close(description);
}

TEST_F(SearchWindow, MinimisingShrinksTheWebViewToNothingAndRestoringGrowsItBack) {
    const int width = rt::client_width(description);
    const int height = rt::client_height(description);
    // The web view's size changes only as events are processed, so each check waits; capturing w
    // and h by reference holds because the wait ends before web_view_is returns.
    auto web_view_is = [](int w, int h) {
        return rt::testing::wait_until([&] {
            ControlView view = control("超文本浏览框1");
            return view.width == w && view.height == h;
        });
    };
    rt::testing::minimise(description, true);
    EXPECT_TRUE(web_view_is(0, 0));
    // While the window is minimised its client area is reported as 0 wide, and the web view
    // follows it to 0 by 0.
    EXPECT_EQ(rt::client_width(description), 0);
    rt::testing::minimise(description, false);
    // Restoring must bring back exactly the size read before minimising.
    EXPECT_TRUE(web_view_is(width, height));
}

TEST_F(SearchWindow, FocusStartsInTheEditBoxAndTabCyclesBottomUp) {
    EXPECT_EQ(focused_control(description), "编辑框1");
    // The web view offers Tab to its (empty) page first, which hands it back.
    auto focus_reaches = [](const char* name) {
        // Focus can move a while after the key press, once the web view's page has handed Tab
        // back, so each step waits rather than reading focus at once.
        return rt::testing::wait_until([name] { return focused_control(description) == name; });
    };
    // The forward cycle follows paint positions 0, 1, 2 and 7 from the control table and skips the
    // labels and the link box, which cannot take focus.
    for (const char* next : {"按钮1", "超文本浏览框1", "按钮2", "编辑框1"}) {
        press_key(description, "Tab");
        EXPECT_TRUE(focus_reaches(next)) << next << ", not " << focused_control(description);
    }
    for (const char* previous : {"按钮2", "超文本浏览框1", "按钮1", "编辑框1"}) {
        // Shift+Tab arrives as ISO_Left_Tab with the shift modifier and walks the same cycle
        // backwards.
        press_key(description, "ISO_Left_Tab", rt::testing::shift);
        EXPECT_TRUE(focus_reaches(previous))
            << previous << ", not " << focused_control(description);
    }
}

TEST_F(SearchWindow, EscapeWithAModifierEnterAndF1DoNothing) {
    rt::testing::set_edit_text(description, "编辑框1", "Heat");
    // Escape closes the window only when it is pressed alone; with Shift, Control or Alt held, the
    // window must stay open.
    for (unsigned modifier : {rt::testing::shift, rt::testing::control, rt::testing::alt}) {
        press_key(description, "Escape", modifier);
    }
    // Both Enter keys and F1 are pressed while the edit box holds text, so a search they started
    // would show up in the web view's text.
    press_key(description, "Return");
    press_key(description, "KP_Enter");
    press_key(description, "F1");
    EXPECT_TRUE(rt::testing::window_exists(description));
    EXPECT_EQ(control("超文本浏览框1").text, "") << "Enter must not search";
}

TEST_F(SearchWindow, EscapeClosesTheWindow) {
    // Pressed alone, unlike the modified presses above, Escape closes the window; TearDown then
    // finds it gone.
    press_key(description, "Escape");
    EXPECT_FALSE(rt::testing::window_exists(description));
}

TEST_F(SearchWindow, SearchLoadsThePrefixJoinedWithTheEncodedName) {
    struct Case {
        const char* typed;
        std::string query;
    } cases[] = {
        {"", ""},
        {" Tom & Jerry #7 ", "%20Tom%20%26%20Jerry%20%237%20"},
        {"卧虎 100%+", "%CE%D4%BB%A2%20100%25%2B"},
    };
    // The expected address is the prefix with the encoded name appended, so an empty name loads
    // the bare prefix. Space becomes %20, & %26, # %23, % %25 and + %2B, and characters outside
    // ASCII are written as %XX escapes.
    for (const Case& c : cases) {
        rt::testing::set_edit_text(description, "编辑框1", c.typed);
        // Each click replaces the previous search's address, so every case is checked against the
        // web view's current text.
        rt::testing::click(description, "按钮1");
        EXPECT_EQ(control("超文本浏览框1").text,
                  std::string(search_window::search_address_prefix) + c.query)
            << c.typed;
    }
}

}  // namespace
