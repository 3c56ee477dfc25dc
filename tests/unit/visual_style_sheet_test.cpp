/*
 * Checks that the style sheet built for each colour scheme defines, with @define-color, every
 * colour name its rules refer to with @. Two regular expressions collect the defined names and the
 * used names from the sheet text, and each used name must be among the defined ones.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "runtime/style/visual_style_sheet.h"

namespace {

using rt::ColourScheme;

// Collects the first capture group of every match in the text; a name that appears many times
// counts once.
std::set<std::string> first_groups(const std::string& text, const std::regex& pattern) {
    std::set<std::string> found;
    for (auto match = std::sregex_iterator(text.begin(), text.end(), pattern);
         match != std::sregex_iterator(); ++match) {
        found.insert((*match)[1]);
    }
    return found;
}

// A colour name the sheet does not define is no parse error: the toolkit would
// quietly draw that property in its default colour instead.
TEST(VisualStyleSheet, EveryColourTheRulesNameIsDefinedInEveryScheme) {
    const rt::visual_style::ThemeColours theme{.face = {246, 245, 244}, .base = {255, 255, 255}};
    for (ColourScheme scheme : {ColourScheme::blue, ColourScheme::olive, ColourScheme::silver}) {
        const std::string sheet = rt::visual_style::style_sheet(scheme, theme);
        const auto defined = first_groups(sheet, std::regex(R"(@define-color\s+(\w+))"));
        auto named = first_groups(sheet, std::regex(R"(@(\w+))"));
        // The @(\w+) pattern also catches the @define-color keyword itself, as "define", which
        // names no colour.
        named.erase("define");
        // Guards against a pattern that finds nothing, which would make the loop below pass
        // vacuously.
        EXPECT_TRUE(named.contains("tavik_frame") && named.contains("tavik_window"));
        for (const std::string& name : named) {
            EXPECT_TRUE(defined.contains(name))
                << name << " in scheme " << static_cast<int>(scheme);
        }
    }
}

}  // namespace
