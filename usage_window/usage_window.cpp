/*
 * Describes the usage window as constant data: a fixed 833x577 window without minimise or maximise
 * boxes. It holds an author label, a forum link in its own colours and font, and three step
 * pictures, each with a spoken name that reads out its step. usage_action hands this description
 * to the runtime's window loader.
 */
#include "usage_window/usage_window.h"

#include "build_config.h"
#include "program_resources.h"
#include "resources/program_icon.h"
#include "runtime/window/window.h"

namespace usage_window {
namespace {

namespace control = rt::control;

constexpr rt::LinkColours kForumLinkColours{
    .normal = {0, 0, 255}, .visited = {0, 128, 0}, .hover = {192, 96, 0}};
// Set only on the forum link; no other control in this window names a font.
constexpr rt::Font kSongTypeface{.family = "AR PL UMing CN", .pixel_height = 14};

// The controls by kind and stored name.
constexpr control::Label kAuthorLabel{"标签1"};
constexpr control::HyperlinkBox kForumLink{"超级链接框1"};
constexpr control::PictureBox kRightPicture{"图片框3"};
constexpr control::PictureBox kLowerLeftPicture{"图片框2"};
constexpr control::PictureBox kUpperLeftPicture{"图片框1"};

// In stacking order, the first on top: the right picture lies over the other two.
// clang-format off
const rt::ControlDescription kControls[] = {
    {.control = kAuthorLabel, .left = 696, .top = 416, .width = 56, .height = 24,
     .text = "BY：Pellin", .text_colour = {0, 128, 0}},
    {.control = kForumLink, .left = 464, .top = 416, .width = 232, .height = 24,
     .text = "官方论坛：" TAVIK_SITE_ADDRESS, .font = kSongTypeface, .web_address = TAVIK_SITE_ADDRESS,
     .link_colours = kForumLinkColours},
    {.control = kRightPicture, .left = 376, .top = 152, .width = 464, .height = 232,
     .picture = resources::usage_picture_3_jpg,
     .spoken_name = "使用步骤三：点开后列出编号的播放地址，随便点开一个就能在线观看"},
    {.control = kLowerLeftPicture, .left = 0, .top = 240, .width = 480, .height = 304,
     .picture = resources::usage_picture_2_jpg,
     .spoken_name = "使用步骤二：在搜索结果中点开电影名称前的“+”号，就能看到播放地址"},
    {.control = kUpperLeftPicture, .left = -8, .top = -8, .width = 480, .height = 248,
     .picture = resources::usage_picture_1_jpg,
     .spoken_name = "使用步骤一：在输入框中输入电影名称，点击“搜索”，再点击窗口的最大化按钮"},
};
// clang-format on

}  // namespace

const rt::WindowDescription description{
    .title = "使用说明",
    .icon = resources::program_icon,
    .width = 833,
    .height = 577,
    .minimise_box = false,
    .maximise_box = false,
    .controls = kControls,
};

void usage_action() {
    rt::load_window(description, true);
}

}  // namespace usage_window
