/*
 * Checks rt::safe_download_name against tables of names a page might suggest, each paired with the
 * exact name expected back. Each failure message streams the suggested name, or its size for the
 * long cases, so a failing row can be told apart.
 */
#include <gtest/gtest.h>

#include <string>

#include "runtime/web/engine/downloads/download_name.h"

namespace {

// The name expected whenever nothing usable is left of the suggestion.
const std::string kFallback = "下载的文件";

// Names a page suggests for a download: what the save dialog offers instead.
TEST(DownloadName, IsOneSafeNonEmptyName) {
    struct Case {
        std::string suggested;
        std::string offered;
    };
    // Only the part after the last "/" or "\" is kept, and control, override and isolate
    // characters are dropped. Each byte of malformed UTF-8 becomes one "_", so the three-byte
    // surrogate gives "___", and leading dots and spaces are stripped. The NUL case is built with
    // an explicit length of 10 so that the NUL stays in the string.
    const Case cases[] = {
        {"film.mp4", "film.mp4"},
        {"电影 第1集.mp4", "电影 第1集.mp4"},
        {"../../.bashrc", "bashrc"},
        {"/etc/passwd", "passwd"},
        {"a/b\\c", "c"},
        {"..\\..\\AppData\\evil.exe", "evil.exe"},
        {"folder/", kFallback},
        {std::string("set\0up.exe", 10), "setup.exe"},
        {"line\r\nbreak\t.txt", "linebreak.txt"},
        {"bell\x07\x1b[31m.txt", "bell[31m.txt"},
        {"del\x7f.txt", "del.txt"},
        {"c1\xc2\x85\xc2\x9b.txt", "c1.txt"},
        {"invoice\xe2\x80\xaegpj.exe", "invoicegpj.exe"},  // right-to-left override
        {"\xe2\x81\xa6x\xe2\x81\xa9.txt", "x.txt"},        // isolates
        {"bad\xff\xfe.bin", "bad__.bin"},                  // not UTF-8
        {"cut\xe4\xb8", "cut__"},                          // character cut short
        {"over\xc0\xaflong", "over__long"},                // overlong "/"
        {"\xed\xa0\x80surrogate", "___surrogate"},         // encoded surrogate
        {".hidden", "hidden"},
        {"...profile", "profile"},
        {" . .name", "name"},
        {"", kFallback},
        {".", kFallback},
        {"..", kFallback},
        {"....", kFallback},
        {"\x01\x02", kFallback},
        {"/", kFallback},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(rt::safe_download_name(each.suggested), each.offered) << each.suggested;
    }
}

// Long names fit the file system's 255 bytes, cut at a character boundary,
// keeping a short extension.
TEST(DownloadName, FitsIn255BytesWithoutCuttingACharacter) {
    struct Case {
        std::string suggested;
        std::string offered;
    };
    std::string han_300;  // 100 three-byte characters
    for (int i = 0; i < 100; ++i) han_300 += "字";
    // Worked examples: "x" plus 300 bytes cannot end at byte 255 without splitting a three-byte
    // character, so 1 + 252 bytes are kept. The ".zip" case keeps 2 + 249 + 4 = 255. After "a.",
    // the long extension is not kept whole, so the name is simply cut at 255.
    const Case cases[] = {
        {std::string(255, 'a'), std::string(255, 'a')},
        {std::string(300, 'a'), std::string(255, 'a')},
        {std::string(300, 'a') + ".exe", std::string(251, 'a') + ".exe"},
        {han_300, han_300.substr(0, 255)},
        {"x" + han_300, "x" + han_300.substr(0, 252)},
        {"xy" + han_300 + ".zip", "xy" + han_300.substr(0, 249) + ".zip"},
        {"a." + std::string(300, 'b'), "a." + std::string(253, 'b')},
    };
    for (const Case& each : cases) {
        const std::string offered = rt::safe_download_name(each.suggested);
        EXPECT_EQ(offered, each.offered) << each.suggested.size() << " bytes";
        // Checks the byte limit independently of the expected strings.
        EXPECT_LE(offered.size(), 255U);
    }
}

}  // namespace
