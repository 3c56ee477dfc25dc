#pragma once

#include <string>
#include <string_view>

namespace rt {

// The name offered in the save dialog for a name a page suggested (UTF-8):
// its last part only (no folders, whichever slash separates them), without
// control or text-direction characters, without leading dots or spaces, at
// most 255 bytes without cutting a character (a short extension is kept),
// and never empty. Bytes that are not UTF-8 become "_".
std::string safe_download_name(std::string_view suggested);

}  // namespace rt
