/*
 * Describes the start-up window as a table of eight controls, each with a fixed place, size and
 * text, and supplies the handlers that table binds. The run time builds the window from the
 * description, calls apply_program_style when it is created and resize_action on each size change.
 * search_action runs when the search button is clicked: it reads the edit box, percent-encodes the
 * text, appends it to the address prefix and hands the address to the web view. Each intermediate
 * text is released as soon as the next one is built from it.
 */
#include "search_window/search_window.h"

#include "build_config.h"
#include "resources/program_icon.h"
#include "runtime/style/visual_style.h"
#include "runtime/window/window.h"
#include "search_window/texts.h"
#include "usage_window/usage_window.h"

namespace search_window {
namespace {

namespace control = rt::control;
using rt::Rgb;

// The results view starts on this address with an empty query; search_action appends the encoded
// name to this same prefix.
constexpr const char* kSearchAddressPrefix = "http://" TAVIK_SEARCH_HOST "/so.asp?k=";
// The controls by kind and stored name.
constexpr control::Button kUsageButton{"按钮2"};
// The run time ends the program if two controls share a stored name, or if a handler names one the
// window lacks.
constexpr control::Label kAuthorLabel{"标签2"};
constexpr control::HyperlinkBox kSiteLink{"超级链接框1"};
constexpr control::Label kForumLabel{"标签1"};
constexpr control::TransparentLabel kPromptLabel{"透明标签1"};
constexpr control::WebView kResultsView{"超文本浏览框1"};
constexpr control::Button kSearchButton{"按钮1"};
constexpr control::EditBox kFilmNameBox{"编辑框1"};

constexpr Rgb kBlue{0, 0, 255};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGreen{0, 128, 0};
constexpr rt::LinkColours kSiteLinkColours{
    .normal = kBlue, .visited = {128, 0, 0}, .hover = {128, 0, 128}};

// In stacking order, the first on top; Tab visits the tab stops bottom-up.
// clang-format off
constexpr rt::ControlDescription kControls[] = {
    {.control = kUsageButton, .left = 440, .top = 8, .width = 72, .height = 24, .tab_stop = true,
     .text = "使用说明", .clicked = usage_window::usage_action},
    {.control = kAuthorLabel, .left = 728, .top = 8, .width = 48, .height = 24,
     .text = "BY:Pellin ", .text_colour = kBlue},
    {.control = kSiteLink, .left = 592, .top = 8, .width = 128, .height = 24,
     .text = TAVIK_SITE_ADDRESS, .web_address = TAVIK_SITE_ADDRESS, .link_colours = kSiteLinkColours},
    {.control = kForumLabel, .left = 528, .top = 8, .width = 56, .height = 24,
     .text = "官方论坛：", .text_colour = kRed},
    {.control = kPromptLabel, .left = 8, .top = 8, .width = 160, .height = 24,
     .text = "请输入需要搜索电影的名称：\r\n搜索出来的资源支持在线观看", .text_colour = kGreen},
    {.control = kResultsView, .left = 8, .top = 40, .width = 504, .height = 144,
     .tab_stop = true, .web_address = kSearchAddressPrefix, .spoken_name = "搜索结果"},
    {.control = kSearchButton, .left = 360, .top = 8, .width = 72, .height = 24, .tab_stop = true,
     .text = "搜索", .clicked = search_action},
    {.control = kFilmNameBox, .left = 168, .top = 8, .width = 184, .height = 24,
     .tab_stop = true, .labelled_by = kPromptLabel.name},
};
// clang-format on

}  // namespace

const char* const search_address_prefix = kSearchAddressPrefix;

const rt::WindowDescription description{
    .title = TAVIK_WINDOW_TITLE,
    .icon = resources::program_icon,
    .width = 529,
    .height = 223,
    // Narrower than 528, the left edge of the forum label: it, the site link
    // and the credit lie wholly outside the client area until the window is
    // maximised, also in a frame without side borders.
    .widest_client = 527,
    .created = apply_program_style,
    .size_changed = resize_action,
    .controls = kControls,
};

void apply_program_style() {
    rt::apply_visual_style(rt::ColourScheme::olive);
}

void resize_action() {
    // The view keeps its place at (8, 40), so it reaches 8 pixels past the client area's right
    // edge and 40 past its bottom.
    rt::set_width(description, kResultsView, rt::client_width(description));
    rt::set_height(description, kResultsView, rt::client_height(description));
}

void search_action() {
    // An empty box gives no text; encoding and joining treat that as empty, so the view loads the
    // bare prefix.
    rt::Text film_name = rt::read_text(description, kFilmNameBox);
    rt::Text query_value = encode_query_value(film_name.get());
    film_name.reset();
    rt::Text search_address = join_texts(search_address_prefix, query_value.get());
    query_value.reset();
    rt::write_address(description, kResultsView, search_address.get());
}

}  // namespace search_window
