/*
 * Renders sample controls under the program's visual style and checks their pixels against the
 * scheme's palette: the layers of a push button in each look, the edit box border, the pressed and
 * disabled faces, and where the caption and the focus marks fall. The palette is read from the
 * toolkit once and then cached. A separate test compares it with colours written here, so that a
 * wrong palette sheet cannot pass unnoticed. Every VisualStyle test applies scheme 2 before it
 * runs and 0 after, and several switch schemes themselves to check restyling and removal.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "runtime/style/visual_style.h"
#include "tests/support/visual_style_testing.h"

namespace rt {
// Lets gtest print an Rgb in failure messages; int{} makes the 8-bit channels print as numbers
// rather than as characters.
void PrintTo(const Rgb& colour, std::ostream* out) {
    *out << "RGB(" << int{colour.red} << ", " << int{colour.green} << ", " << int{colour.blue}
         << ")";
}
}  // namespace rt

namespace {

using rt::Rgb;
using rt::style_testing::Look;
using rt::style_testing::Palette;
using rt::style_testing::Picture;
using rt::style_testing::render_sample;
using rt::style_testing::Sample;
using rt::style_testing::SampleControl;

// The program's own controls and sizes.
constexpr int button_width = 72;
constexpr int button_height = 24;
constexpr int edit_width = 184;
constexpr int edit_height = 24;
const std::string search_caption = "搜索";

constexpr Rgb white{255, 255, 255};

// The program's scheme as its palette sheet defines it, read once the toolkit is up.
const Palette& olive() {
    // The function-local static is filled on the first call, which comes inside a test after main
    // has set up the toolkit; a namespace-scope constant would be built before that.
    static const Palette palette = rt::style_testing::palette(rt::ColourScheme::olive);
    return palette;
}
using PaletteColour = Rgb Palette::*;

// Gradient ends are a pixel away from the exact end colour, and anti-aliased
// glyphs never quite reach their colour.
constexpr int gradient_tolerance = 6;
constexpr int caption_tolerance = 3;

// Each channel is 32 below the window background; a channel under 32 wraps round modulo 256 rather
// than stopping at 0.
Rgb face_minus_32() {
    const Rgb face = rt::style_testing::window_background();
    return {static_cast<std::uint8_t>(face.red - 32), static_cast<std::uint8_t>(face.green - 32),
            static_cast<std::uint8_t>(face.blue - 32)};
}

// The largest difference on any one channel, so a tolerance bounds every channel: (10,20,30)
// against (12,15,30) gives 5.
int distance(Rgb a, Rgb b) {
    return std::max(
        {std::abs(a.red - b.red), std::abs(a.green - b.green), std::abs(a.blue - b.blue)});
}

// Returns an AssertionResult, so a failure message shows both colours and the tolerance.
testing::AssertionResult near(Rgb actual, Rgb expected, int tolerance) {
    if (distance(actual, expected) <= tolerance) return testing::AssertionSuccess();
    return testing::AssertionFailure() << testing::PrintToString(actual) << " is not within "
                                       << tolerance << " of " << testing::PrintToString(expected);
}

// Every channel below 128 counts as ink: (127,127,127) is ink and (128,0,0) is not.
bool is_caption_ink(Rgb pixel) {
    return std::max({pixel.red, pixel.green, pixel.blue}) < 128;
}

struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const Box&) const = default;
};

// The smallest box around the caption's dark pixels, inside the face.
std::optional<Box> caption_box(const Picture& picture) {
    std::optional<Box> box;
    // Skips a 4-pixel margin on every side, leaving out the ring, frame and band rows; for a
    // 24-high button, y runs from 4 to 19.
    for (int y = 4; y < picture.height - 4; ++y) {
        for (int x = 4; x < picture.width - 4; ++x) {
            if (!is_caption_ink(picture.at(x, y))) continue;
            // The first ink pixel starts the box; the widening below then leaves it unchanged for
            // that pixel.
            if (!box) box = Box{x, y, x, y};
            box = Box{std::min(box->left, x), std::min(box->top, y), std::max(box->right, x),
                      std::max(box->bottom, y)};
        }
    }
    return box;
}

// The darkest pixel of the face: the caption's colour where a stroke covers a
// whole pixel.
Rgb darkest_in_face(const Picture& picture) {
    // Starts at white so that any darker pixel replaces it; a face with no darker pixel gives
    // white.
    Rgb darkest = white;
    for (int y = 4; y < picture.height - 4; ++y) {
        for (int x = 4; x < picture.width - 4; ++x) {
            const Rgb pixel = picture.at(x, y);
            // Compared by channel sum, so among pixels of equal sum the first in row order is
            // kept.
            if (pixel.red + pixel.green + pixel.blue < darkest.red + darkest.green + darkest.blue) {
                darkest = pixel;
            }
        }
    }
    return darkest;
}

Picture search_button(Look look) {
    return render_sample(Sample::push_button, search_caption, button_width, button_height, look);
}

class VisualStyle : public testing::Test {
  protected:
    // Scheme 2 is the one the olive palette describes, as every comparison below assumes.
    void SetUp() override { rt::apply_visual_style(2); }
    // Other display tests in this process expect the toolkit's own look.
    void TearDown() override { rt::apply_visual_style(0); }
};

// Pixels of a 72 x 24 push button, from the outside in, along a column left of
// the caption: row 0 ring, row 1 frame, rows 2-3 band, rows 4-19 face, rows
// 20-21 band, row 22 frame, row 23 ring.
struct PushButtonLook {
    Look look;
    const char* name;
    // Pointers to palette members, applied to olive() only while the test runs, because the
    // palette cannot be read when the instantiation is built.
    PaletteColour band_top;
    PaletteColour band_bottom;
    PaletteColour face_top;
    PaletteColour face_bottom;
};

class PushButtonLooks : public VisualStyle, public testing::WithParamInterface<PushButtonLook> {};

TEST_P(PushButtonLooks, RingFrameBandAndFace) {
    const PushButtonLook& expected = GetParam();
    const Picture button = search_button(expected.look);
    const Rgb face = rt::style_testing::window_background();
    // Column 8 lies left of the caption, where every layer can be sampled without ink.
    constexpr int column = 8;

    // The outermost pixel at the middle of each side is the window background, not the frame
    // colour.
    for (auto [x, y] : {std::pair{36, 0}, {36, 23}, {0, 12}, {71, 12}}) {
        EXPECT_EQ(button.at(x, y), face) << "ring at " << x << "," << y;
    }
    for (auto [x, y] : {std::pair{36, 1}, {36, 22}, {1, 12}, {70, 12}}) {
        EXPECT_EQ(button.at(x, y), olive().frame) << "frame at " << x << "," << y;
    }
    // The corner pixel is not the frame colour, so the frame must bend at the corners.
    EXPECT_NE(button.at(1, 1), olive().frame) << "corners are rounded";
    EXPECT_TRUE(near(button.at(column, 2), olive().*expected.band_top, gradient_tolerance))
        << "band top";
    EXPECT_TRUE(near(button.at(column, 21), olive().*expected.band_bottom, gradient_tolerance))
        << "band bottom";
    EXPECT_TRUE(near(button.at(column, 4), olive().*expected.face_top, gradient_tolerance))
        << "face top";
    EXPECT_TRUE(near(button.at(column, 19), olive().*expected.face_bottom, gradient_tolerance))
        << "face bottom";
    // The darkest face pixel must lie within 16 of black on each channel, taken as the caption
    // colour.
    EXPECT_TRUE(near(darkest_in_face(button), {0, 0, 0}, 16)) << "caption is black";
}

// Each parameter's name becomes its test's name. Pressed uses one flat colour for band and face
// alike, and the other four looks share the face gradient, with normal on the quiet band and the
// rest on the hot band.
INSTANTIATE_TEST_SUITE_P(
    SchemeTwo, PushButtonLooks,
    testing::Values(
        PushButtonLook{Look::normal, "normal", &Palette::quiet_band_top,
                       &Palette::quiet_band_bottom, &Palette::face_top, &Palette::face_bottom},
        PushButtonLook{Look::hovered, "hovered", &Palette::hot_band_top, &Palette::hot_band_bottom,
                       &Palette::face_top, &Palette::face_bottom},
        PushButtonLook{Look::focused, "focused", &Palette::hot_band_top, &Palette::hot_band_bottom,
                       &Palette::face_top, &Palette::face_bottom},
        PushButtonLook{Look::default_button, "default", &Palette::hot_band_top,
                       &Palette::hot_band_bottom, &Palette::face_top, &Palette::face_bottom},
        PushButtonLook{Look::pressed, "pressed", &Palette::pressed, &Palette::pressed,
                       &Palette::pressed, &Palette::pressed}),
    [](const testing::TestParamInfo<PushButtonLook>& info) { return info.param.name; });

// The program's scheme as its look is written down, not as the palette sheet
// the program reads says: a wrong sheet would pass every check that takes its
// colours from the sheet.
TEST_F(VisualStyle, OliveColoursAreTheWrittenOnes) {
    const struct {
        const char* what;
        PaletteColour colour;
        Rgb written;
    } colours[] = {
        {"frame", &Palette::frame, {55, 98, 6}},
        {"hot band top", &Palette::hot_band_top, {255, 240, 207}},
        {"hot band bottom", &Palette::hot_band_bottom, {229, 151, 0}},
        {"quiet band top", &Palette::quiet_band_top, white},
        {"quiet band bottom", &Palette::quiet_band_bottom, {226, 223, 214}},
        {"face top", &Palette::face_top, {252, 252, 251}},
        {"face bottom", &Palette::face_bottom, {236, 225, 201}},
        {"pressed", &Palette::pressed, {239, 227, 206}},
        {"disabled fill", &Palette::disabled_fill, {245, 244, 234}},
        {"disabled caption", &Palette::disabled_caption, {165, 162, 148}},
        {"edit box border", &Palette::field_border, {164, 185, 127}},
    };
    // Reads each member through its pointer and compares it with the colour written beside it.
    for (const auto& [what, colour, written] : colours) EXPECT_EQ(olive().*colour, written) << what;
    // And as drawn: the button's frame, its pressed face and the edit box's border.
    const Picture button = search_button(Look::normal);
    // Drawn pixels: the middle of the top frame row, the pressed face at column 8, row 12, and the
    // edit box's left border at its middle row.
    EXPECT_EQ(button.at(36, 1), (Rgb{55, 98, 6}));
    EXPECT_EQ(search_button(Look::pressed).at(8, 12), (Rgb{239, 227, 206}));
    const Picture edit = render_sample(Sample::edit_box, "film", edit_width, edit_height);
    EXPECT_EQ(edit.at(0, 12), (Rgb{164, 185, 127}));
}

TEST_F(VisualStyle, PressedFlatColoursAreExact) {
    const Picture pressed = search_button(Look::pressed);
    // Samples the band rows (2-3 and 20-21) and the face rows (4-19) with no tolerance, so the
    // pressed colour must be exact throughout.
    for (int y : {2, 3, 4, 12, 19, 20, 21}) EXPECT_EQ(pressed.at(8, y), olive().pressed) << y;
}

TEST_F(VisualStyle, PressingMovesTheCaptionOnePixelRightAndDown) {
    const auto normal = caption_box(search_button(Look::normal));
    const auto pressed = caption_box(search_button(Look::pressed));
    // Both renderings must show ink inside the margin before their boxes can be compared.
    ASSERT_TRUE(normal && pressed);
    EXPECT_EQ(*pressed,
              (Box{normal->left + 1, normal->top + 1, normal->right + 1, normal->bottom + 1}));
}

TEST_F(VisualStyle, FocusedButtonShowsAFocusRectangleInsideTheFace) {
    // Column 5 lies between the band and the caption.
    auto has_ink_in_column_5 = [](const Picture& picture) {
        // Rows 5 to 18 lie inside the face and clear of the band.
        for (int y = 5; y < 19; ++y) {
            if (is_caption_ink(picture.at(5, y))) return true;
        }
        return false;
    };
    EXPECT_TRUE(has_ink_in_column_5(search_button(Look::focused)));
    // Hovered uses the same hot band as focused, so in this column only the focus rectangle tells
    // the two apart.
    EXPECT_FALSE(has_ink_in_column_5(search_button(Look::hovered)));
}

TEST_F(VisualStyle, DisabledButtonIsFilledInsideADimmedFrame) {
    const Picture button = search_button(Look::disabled);
    // The frame is the background darkened by 32, not a palette colour.
    EXPECT_EQ(button.at(36, 1), face_minus_32());
    EXPECT_EQ(button.at(1, 12), face_minus_32());
    for (int y : {2, 3, 4, 12, 19, 20, 21}) EXPECT_EQ(button.at(8, y), olive().disabled_fill) << y;
    // The darkest face pixel stands for the caption, which must be in the disabled caption colour.
    EXPECT_TRUE(near(darkest_in_face(button), olive().disabled_caption, caption_tolerance));
}

TEST_F(VisualStyle, CheckedToggleButtonHasTheFlatFaceInsideTheNormalBand) {
    const Picture button = render_sample(Sample::toggle_button, search_caption, button_width,
                                         button_height, Look::checked);
    // The face is the pressed flat colour, while the band keeps the quiet colours of a normal
    // button.
    EXPECT_EQ(button.at(8, 12), olive().pressed);
    EXPECT_TRUE(near(button.at(8, 2), olive().quiet_band_top, gradient_tolerance));
    EXPECT_TRUE(near(button.at(8, 21), olive().quiet_band_bottom, gradient_tolerance));
}

TEST_F(VisualStyle, IndeterminateToggleButtonHasAGreyCaption) {
    const Picture button = render_sample(Sample::toggle_button, search_caption, button_width,
                                         button_height, Look::indeterminate);
    EXPECT_TRUE(near(darkest_in_face(button), olive().disabled_caption, caption_tolerance));
}

// Colours that depend on the theme are looked up when a test runs, after the
// toolkit has been set up.
using Colour = Rgb (*)();
Rgb field_border_colour() {
    return olive().field_border;
}
Rgb white_colour() {
    return white;
}
Rgb face_colour() {
    return rt::style_testing::window_background();
}

struct EditBoxLook {
    Look look;
    const char* name;
    Colour border;
    Colour inside;  // the pixel inside the border
};

class EditBoxLooks : public VisualStyle, public testing::WithParamInterface<EditBoxLook> {};

// The sample edit box is 184 by 24 and shows the text "film".
TEST_P(EditBoxLooks, BorderAndThePixelInsideIt) {
    const EditBoxLook& expected = GetParam();
    const Picture edit =
        render_sample(Sample::edit_box, "film", edit_width, edit_height, expected.look);
    // The outermost pixel at the middle of each side belongs to the border.
    for (auto [x, y] : {std::pair{120, 0}, {120, 23}, {0, 12}, {183, 12}}) {
        EXPECT_EQ(edit.at(x, y), expected.border()) << "border at " << x << "," << y;
    }
    // One pixel in from each side.
    for (auto [x, y] : {std::pair{120, 1}, {120, 22}, {1, 12}, {182, 12}}) {
        EXPECT_EQ(edit.at(x, y), expected.inside()) << "inside at " << x << "," << y;
    }
}

// Disabled is the only look whose border is not the field border: it is the background less 32,
// the same dimmed frame a disabled button has. Read-only and disabled show the window background
// inside rather than white.
INSTANTIATE_TEST_SUITE_P(
    SchemeTwo, EditBoxLooks,
    testing::Values(EditBoxLook{Look::normal, "normal", field_border_colour, white_colour},
                    EditBoxLook{Look::focused, "focused", field_border_colour, white_colour},
                    EditBoxLook{Look::hovered, "hovered", field_border_colour, white_colour},
                    EditBoxLook{Look::read_only, "read_only", field_border_colour, face_colour},
                    EditBoxLook{Look::disabled, "disabled", face_minus_32, face_colour}),
    [](const testing::TestParamInfo<EditBoxLook>& info) { return info.param.name; });

TEST_F(VisualStyle, ComboBoxAndSpinControlHaveTheFieldBorder) {
    for (Sample kind : {Sample::combo_box, Sample::spin_control}) {
        // At 120 by 24, the pixels (0,12), (60,0) and (60,23) are the middles of the left, top and
        // bottom edges.
        const Picture control = render_sample(kind, "film", 120, 24);
        EXPECT_EQ(control.at(0, 12), olive().field_border);
        EXPECT_EQ(control.at(60, 0), olive().field_border);
        EXPECT_EQ(control.at(60, 23), olive().field_border);
    }
}

TEST_F(VisualStyle, ResultAndStoredNumber) {
    for (int scheme : {1, 2, 3}) {
        // Schemes 1, 2 and 3 are accepted, and each is stored as given.
        EXPECT_TRUE(rt::apply_visual_style(scheme));
        EXPECT_EQ(rt::visual_style_scheme(), scheme);
    }
    for (int scheme : {0, 4, -1, 2147483647}) {
        // Rejected numbers, the largest int among them, return false yet still become the stored
        // scheme.
        EXPECT_FALSE(rt::apply_visual_style(scheme));
        EXPECT_EQ(rt::visual_style_scheme(), scheme) << "out-of-range numbers are kept too";
    }
}

TEST_F(VisualStyle, SchemesOneAndThreeShareTheShapesInOtherColours) {
    std::vector<Rgb> frames;
    for (int scheme : {1, 2, 3}) {
        rt::apply_visual_style(scheme);
        const Picture button = search_button(Look::normal);
        // Under every scheme the ring stays the window background.
        EXPECT_EQ(button.at(36, 0), rt::style_testing::window_background()) << scheme;
        EXPECT_EQ(button.at(36, 1), button.at(1, 12)) << "one frame colour all round";
        frames.push_back(button.at(36, 1));
    }
    // All three pairs must differ, so each scheme has its own frame colour.
    EXPECT_NE(frames[0], frames[1]);
    EXPECT_NE(frames[1], frames[2]);
    EXPECT_NE(frames[0], frames[2]);
}

TEST_F(VisualStyle, ApplyingTheSameSchemeTwiceStylesOnce) {
    // One control kept across the calls, so that re-applying the scheme acts on this same widget
    // rather than on a new one.
    SampleControl button(Sample::push_button, search_caption, button_width, button_height);
    const Picture once = button.render();
    rt::apply_visual_style(2);
    // The second apply of the same scheme must leave the rendering unchanged.
    EXPECT_EQ(button.render(), once);
    // Had the second call stacked a second style, one removal would not be enough.
    rt::apply_visual_style(0);
    const Picture removed = button.render();
    // After one removal the frame is no longer olive, and the button renders as a freshly made
    // button under no style would.
    EXPECT_NE(removed.at(36, 1), olive().frame);
    EXPECT_EQ(removed, search_button(Look::normal)) << "same as a button never styled";
}

TEST_F(VisualStyle, OtherNumbersGiveRestyledControlsTheirOwnLookBack) {
    rt::apply_visual_style(0);
    SampleControl button(Sample::push_button, search_caption, button_width, button_height);
    SampleControl edit(Sample::edit_box, "film", edit_width, edit_height);
    const Picture own_button = button.render();
    const Picture own_edit = edit.render();

    rt::apply_visual_style(2);  // restyles the existing controls
    EXPECT_EQ(button.render().at(36, 1), olive().frame);
    EXPECT_EQ(edit.render().at(0, 12), olive().field_border);

    // 5 is out of range: the call returns false, yet it takes the style off existing controls, so
    // both render as they did before styling.
    EXPECT_FALSE(rt::apply_visual_style(5));
    EXPECT_EQ(button.render(), own_button);
    EXPECT_EQ(edit.render(), own_edit);
}

TEST_F(VisualStyle, ControlsMadeAfterRemovalKeepTheirOwnLook) {
    rt::apply_visual_style(0);
    const Picture never_styled = search_button(Look::normal);
    rt::apply_visual_style(2);
    rt::apply_visual_style(0);
    // A button made after the style was applied and then removed must match one made before the
    // style was ever applied.
    EXPECT_EQ(search_button(Look::normal), never_styled);
}

TEST_F(VisualStyle, IneligibleControlsKeepTheirOwnLook) {
    // Labels, drawing areas and link buttons are not restyled, so each renders the same under
    // scheme 2 as under none.
    for (Sample kind : {Sample::label, Sample::drawing_area, Sample::link_button}) {
        // Reset to 0 on each pass, because the previous pass left scheme 2 applied.
        rt::apply_visual_style(0);
        const Picture own = render_sample(kind, search_caption, button_width, button_height);
        rt::apply_visual_style(2);
        EXPECT_EQ(render_sample(kind, search_caption, button_width, button_height), own)
            << static_cast<int>(kind);
    }
}

TEST_F(VisualStyle, MessageDialogOpenedLaterHasStyledButtons) {
    // The dialog is made after SetUp has applied the scheme, so this checks that controls created
    // later take on the style.
    const Picture ok = rt::style_testing::render_message_dialog_button();
    // Needs at least three rows, so that the ring row, the frame row and the row above the bottom
    // all exist.
    ASSERT_GT(ok.height, 2);
    EXPECT_EQ(ok.at(ok.width / 2, 0), rt::style_testing::window_background());
    EXPECT_EQ(ok.at(ok.width / 2, 1), olive().frame);
    EXPECT_EQ(ok.at(ok.width / 2, ok.height - 2), olive().frame);
}

}  // namespace
