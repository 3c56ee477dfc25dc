#pragma once

namespace rt {

// The standard GUI font: a 12-pixel CJK font whose full-width characters are
// 12 pixels wide and Latin ones about 6, the metrics the fixed layouts of both
// windows are drawn for. The web view's own message pages use it too.
inline constexpr const char* kStandardGuiFamilies =
    "WenQuanYi Zen Hei Sharp,WenQuanYi Zen Hei,sans-serif";
inline constexpr int kStandardGuiPixels = 12;

}  // namespace rt
