#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <functional>
#include <span>
#include <string>

#include "runtime/window/window.h"
#include "tests/support/testing.h"

// A control name the window lacks is a fatal error, never a call that quietly
// does nothing: in a description (an edit box's label, two controls of one
// name), as the window is loaded and before any of its handlers runs, and in a
// handler's call, also one that names a control as another kind than it is.
// A call on the wrong kind of a program's typed control does not compile.
namespace {

namespace t = rt::testing;
namespace control = rt::control;
using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kCreatedMarker = "created handler ran";
constexpr const char* kServedMarker = "the existing control was served";
constexpr const char* kMissingControlReport = "message box: 窗口“names”没有名为“编辑框2”的控件。";
// The window has 编辑框1, but as an edit box.
constexpr const char* kOtherKindReport = "message box: 窗口“names”没有名为“编辑框1”的控件。";
constexpr const char* kTwiceNamedReport = "message box: 窗口“names”有两个名为“编辑框1”的控件。";

void on_created() {
    std::fprintf(stderr, "%s\n", kCreatedMarker);
}

// A label and an edit box that names its label.
constexpr std::array<rt::ControlDescription, 2> labelled_edit_box(const char* label) {
    return {{
        {.control = control::Label{"标签1"}, .width = 80, .height = 24, .text = "片名"},
        {.control = control::EditBox{"编辑框1"},
         .top = 30,
         .width = 80,
         .height = 24,
         .labelled_by = label},
    }};
}

constexpr auto kControls = labelled_edit_box("标签1");
// An edit box whose label the window lacks.
constexpr auto kMislabelled = labelled_edit_box("编辑框2");
// Two edit boxes of one name.
const rt::ControlDescription kTwiceNamed[] = {
    {.control = control::EditBox{"编辑框1"}, .width = 80, .height = 24},
    {.control = control::EditBox{"编辑框1"}, .top = 30, .width = 80, .height = 24},
};

// A small window of the given controls.
constexpr rt::WindowDescription names_window(std::span<const rt::ControlDescription> controls) {
    return {
        .title = "names", .width = 200, .height = 100, .created = on_created, .controls = controls};
}

const rt::WindowDescription kWellNamed = names_window(kControls);
const rt::WindowDescription kMislabelledWindow = names_window(kMislabelled);
const rt::WindowDescription kTwiceNamedWindow = names_window(kTwiceNamed);

// Each call takes the kinds it works on and no other.
template <class Control>
concept TakesAnAddress = requires(Control control) {
    rt::write_address(kWellNamed, control, "");
};
template <class Control>
concept HasText = requires(Control control) {
    rt::read_text(kWellNamed, control);
};
template <class Control>
concept Resizes = requires(Control control) {
    rt::set_width(kWellNamed, control, 1);
};
static_assert(TakesAnAddress<control::WebView> && !TakesAnAddress<control::EditBox> &&
              !TakesAnAddress<control::Label> && !TakesAnAddress<const char*>);
static_assert(HasText<control::EditBox> && !HasText<control::WebView> &&
              !HasText<control::Button> && !HasText<const char*>);
static_assert(Resizes<control::WebView> && Resizes<control::EditBox> &&
              Resizes<control::PictureBox> && !Resizes<const char*>);

TEST(ControlNamesDeathTest, DescriptionNamingAControlItLacksIsFatalBeforeAnyHandler) {
    // The child starts afresh rather than sharing this process's display connection.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        const char* load;
        std::function<void(const rt::WindowDescription&)> load_window;
    } cases[] = {
        {"start-up window", [](const auto& window) { rt::load_startup_window(window); }},
        {"modal window", [](const auto& window) { rt::load_window(window, true); }},
        {"modeless window", [](const auto& window) { rt::load_window(window, false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.load);
        // The well-named window loads and its handler runs: the check can pass.
        EXPECT_EXIT(
            {
                t::run_soon([] { t::request_close(kWellNamed); });  // ends a modal load
                c.load_window(kWellNamed);
                t::process_pending_events();
                std::fflush(nullptr);
                std::_Exit(0);
            },
            ::testing::ExitedWithCode(0), HasSubstr(kCreatedMarker));
        const struct {
            const rt::WindowDescription* window;
            const char* report;
        } misnamed_windows[] = {{&kMislabelledWindow, kMissingControlReport},
                                {&kTwiceNamedWindow, kTwiceNamedReport}};
        for (const auto& [misnamed, report] : misnamed_windows) {
            EXPECT_EXIT(
                {
                    t::answer_message_box_when_open();
                    t::run_soon([misnamed] {  // a window loaded after all ends a modal load
                        if (t::window_exists(*misnamed)) t::request_close(*misnamed);
                    });
                    c.load_window(*misnamed);
                },
                ::testing::ExitedWithCode(255),
                AllOf(HasSubstr(report), Not(HasSubstr(kCreatedMarker))));
        }
    }
}

TEST(ControlNamesDeathTest, HandlerCallNamingAControlTheWindowLacksIsFatal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Each call first names a control the window has, then one it lacks: by
    // name, or by a name it has for a control of another kind.
    const struct {
        const char* call;
        std::function<void()> naming_one_it_has;
        std::function<void()> naming_one_it_lacks;
        const char* report = kMissingControlReport;
    } cases[] = {
        {"set_width", [] { rt::set_width(kWellNamed, control::EditBox{"编辑框1"}, 50); },
         [] { rt::set_width(kWellNamed, control::EditBox{"编辑框2"}, 50); }},
        {"set_height", [] { rt::set_height(kWellNamed, control::Label{"标签1"}, 20); },
         [] { rt::set_height(kWellNamed, control::EditBox{"编辑框2"}, 20); }},
        {"read_text", [] { rt::read_text(kWellNamed, control::EditBox{"编辑框1"}); },
         [] { rt::read_text(kWellNamed, control::EditBox{"编辑框2"}); }},
        {"set_width of another kind",
         [] { rt::set_width(kWellNamed, control::EditBox{"编辑框1"}, 50); },
         [] { rt::set_width(kWellNamed, control::Button{"编辑框1"}, 50); }, kOtherKindReport},
        {"write_address to an edit box's name",
         [] { rt::read_text(kWellNamed, control::EditBox{"编辑框1"}); },
         [] { rt::write_address(kWellNamed, control::WebView{"编辑框1"}, "http://h/"); },
         kOtherKindReport},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EXIT(
            {
                rt::load_startup_window(kWellNamed);
                t::process_pending_events();
                c.naming_one_it_has();
                std::fprintf(stderr, "%s\n", kServedMarker);
                t::answer_message_box_when_open();
                c.naming_one_it_lacks();
            },
            ::testing::ExitedWithCode(255), AllOf(HasSubstr(kServedMarker), HasSubstr(c.report)));
    }
}

}  // namespace
