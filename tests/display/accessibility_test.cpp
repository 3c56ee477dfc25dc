#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program_resources.h"
#include "runtime/window/window.h"
#include "search_window/search_window.h"
#include "tests/support/testing.h"

// The controls as assistive technologies see them through ATK: roles, names,
// the edit box's label, the link's action. (tests/e2e/screen_reader.sh reads
// the same from outside, through AT-SPI.)
namespace {

namespace t = rt::testing;
using rt::ControlKind;
using Names = std::vector<std::string>;

const rt::WindowDescription& search = search_window::description;
constexpr const char* kPrompt = "请输入需要搜索电影的名称：\n搜索出来的资源支持在线观看";

TEST(Accessibility, SearchWindowControlsHaveTheirRolesAndNames) {
    rt::load_startup_window(search);
    t::process_pending_events();
    const struct {
        const char* control;
        const char* role;
        const char* name;
    } expected[] = {
        {"透明标签1", "label", kPrompt},  {"编辑框1", "text", kPrompt},
        {"按钮1", "push button", "搜索"}, {"按钮2", "push button", "使用说明"},
        {"标签1", "label", "官方论坛："}, {"超级链接框1", "link", "http://tavik.example"},
        {"标签2", "label", "BY:Pellin"},  {"超文本浏览框1", "panel", "搜索结果"},
    };
    for (const auto& row : expected) {
        SCOPED_TRACE(row.control);
        t::AccessibleView view = t::accessible(search, row.control);
        EXPECT_EQ(view.role, row.role);
        EXPECT_EQ(view.name, row.name);
    }
    EXPECT_EQ(t::accessible(search, "编辑框1").labelled_by, Names{kPrompt});
    EXPECT_EQ(t::accessible(search, "透明标签1").label_for, Names{kPrompt});
    EXPECT_EQ(t::accessible(search, "超级链接框1").actions, Names{"click"});
    EXPECT_TRUE(t::accessible(search, "标签1").actions.empty());
    t::request_close(search);
}

// Drawn texts as they are read, a link without text, a picture without a
// description, and an edit box without a label (one its window lacks is a
// fatal error: control_names_test.cpp).
const rt::ControlDescription kOddControls[] = {
    {.control = {ControlKind::label, "spaced"},
     .width = 100,
     .height = 20,
     .text = "  one\r\ntwo\rthree \r\n"},
    {.control = {ControlKind::transparent_label, "blank"},
     .top = 20,
     .width = 100,
     .height = 20,
     .text = " \r\n "},
    {.control = {ControlKind::hyperlink_box, "bare link"},
     .top = 40,
     .width = 100,
     .height = 20,
     .web_address = "http://tavik.example/"},
    // Nothing to open, so that no browser of this machine is started.
    {.control = {ControlKind::hyperlink_box, "dead link"},
     .left = 100,
     .top = 40,
     .width = 100,
     .height = 20,
     .text = "dead"},
    {.control = {ControlKind::picture_box, "picture"},
     .top = 60,
     .width = 50,
     .height = 50,
     .picture = resources::usage_picture_1_jpg},
    {.control = {ControlKind::edit_box, "box"}, .top = 110, .width = 100, .height = 20},
};
const rt::WindowDescription kOdd{
    .title = "odd controls", .width = 200, .height = 200, .controls = kOddControls};

TEST(Accessibility, OddControlsReadSensibly) {
    rt::load_window(kOdd, false);
    t::process_pending_events();
    EXPECT_EQ(t::accessible(kOdd, "spaced").name, "one\ntwo\nthree");
    EXPECT_EQ(t::accessible(kOdd, "blank").name, "");
    EXPECT_EQ(t::accessible(kOdd, "bare link").name, "http://tavik.example/");
    t::AccessibleView picture = t::accessible(kOdd, "picture");
    EXPECT_EQ(picture.role, "image");
    EXPECT_EQ(picture.image_description, "");
    t::AccessibleView box = t::accessible(kOdd, "box");
    EXPECT_TRUE(box.labelled_by.empty());
    EXPECT_EQ(box.name, "");
    t::request_close(kOdd);
}

// The link's action is done from the event loop after the request: a window
// closed in between takes it along.
TEST(Accessibility, LinkActionOfAClosedWindowIsDropped) {
    rt::load_window(kOdd, false);
    t::process_pending_events();
    EXPECT_TRUE(t::do_accessible_action(kOdd, "dead link"));
    t::process_pending_events();  // nothing to open: not visited
    EXPECT_FALSE(t::accessible(kOdd, "dead link").visited);
    EXPECT_TRUE(t::do_accessible_action(kOdd, "dead link"));
    t::request_close(kOdd);
    EXPECT_FALSE(t::window_exists(kOdd));
    t::process_pending_events();
}

}  // namespace
