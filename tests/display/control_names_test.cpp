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
// does nothing: in a description (the names its handlers use, an edit box's
// label), as the window is loaded and before any of its handlers runs, and in
// a handler's call.
namespace {

namespace t = rt::testing;
using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kCreatedMarker = "created handler ran";
constexpr const char* kServedMarker = "the existing control was served";
constexpr const char* kMissingControlReport = "message box: 窗口“names”没有名为“编辑框2”的控件。";
constexpr const char* kTwiceNamedReport = "message box: 窗口“names”有两个名为“编辑框1”的控件。";

void on_created() {
    std::fprintf(stderr, "%s\n", kCreatedMarker);
}

// A label and an edit box that names its label.
constexpr std::array<rt::ControlDescription, 2> labelled_edit_box(const char* label) {
    return {{
        {.kind = rt::ControlKind::label,
         .name = "标签1",
         .width = 80,
         .height = 24,
         .text = "片名"},
        {.kind = rt::ControlKind::edit_box,
         .name = "编辑框1",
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
    {.kind = rt::ControlKind::edit_box, .name = "编辑框1", .width = 80, .height = 24},
    {.kind = rt::ControlKind::edit_box, .name = "编辑框1", .top = 30, .width = 80, .height = 24},
};
constexpr const char* kNamesItHas[] = {"编辑框1"};
constexpr const char* kOneNameItLacks[] = {"编辑框1", "编辑框2"};

// A small window of the given controls whose handlers name the given controls.
constexpr rt::WindowDescription names_window(std::span<const rt::ControlDescription> controls,
                                             std::span<const char* const> named_by_handlers) {
    return {.title = "names",
            .width = 200,
            .height = 100,
            .created = on_created,
            .controls = controls,
            .named_by_handlers = named_by_handlers};
}

const rt::WindowDescription kWellNamed = names_window(kControls, kNamesItHas);
const rt::WindowDescription kMisnamed = names_window(kControls, kOneNameItLacks);
const rt::WindowDescription kMislabelledWindow = names_window(kMislabelled, kNamesItHas);
const rt::WindowDescription kTwiceNamedWindow = names_window(kTwiceNamed, kNamesItHas);

// Answers the report as soon as it is open, and shows the parent what it said.
void answer_message_box_when_open() {
    t::run_after(20, [] {
        std::string text = t::dismiss_message_box();
        if (text.empty()) return answer_message_box_when_open();
        std::fprintf(stderr, "message box: %s\n", text.c_str());
    });
}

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
        } misnamed_windows[] = {{&kMisnamed, kMissingControlReport},
                                {&kMislabelledWindow, kMissingControlReport},
                                {&kTwiceNamedWindow, kTwiceNamedReport}};
        for (const auto& [misnamed, report] : misnamed_windows) {
            EXPECT_EXIT(
                {
                    answer_message_box_when_open();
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
    const struct {
        const char* call;
        std::function<void(const char* control)> call_naming;
    } cases[] = {
        {"set_width", [](const char* control) { rt::set_width(kWellNamed, control, 50); }},
        {"set_height", [](const char* control) { rt::set_height(kWellNamed, control, 20); }},
        {"read_text", [](const char* control) { rt::read_text(kWellNamed, control); }},
        {"write_address",
         [](const char* control) { rt::write_address(kWellNamed, control, "http://h/"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EXIT(
            {
                rt::load_startup_window(kWellNamed);
                t::process_pending_events();
                c.call_naming("编辑框1");
                std::fprintf(stderr, "%s\n", kServedMarker);
                answer_message_box_when_open();
                c.call_naming("编辑框2");
            },
            ::testing::ExitedWithCode(255),
            AllOf(HasSubstr(kServedMarker), HasSubstr(kMissingControlReport)));
    }
}

}  // namespace
