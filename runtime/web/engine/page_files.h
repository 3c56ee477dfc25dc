#pragma once

#include <span>
#include <string>

// The scripts and style sheets the module puts into pages, built in from
// their .js and .css files (embed_resources in runtime/CMakeLists.txt): one
// constant of rt::page_files each, named after its file (media_seek_guard_js).
#include "page_files_embedded.h"

namespace rt {

// A page file's text, as the engine takes it.
inline std::string page_file_text(std::span<const unsigned char> file) {
    return {reinterpret_cast<const char*>(file.data()), file.size()};
}

}  // namespace rt
