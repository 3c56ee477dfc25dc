#pragma once

#include <webkit2/webkit2.h>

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

// Puts a page file's script into every page and frame of the views that share
// the manager, at document start, before the page's own scripts.
inline void add_page_script(WebKitUserContentManager* manager,
                            std::span<const unsigned char> file) {
    const std::string source = page_file_text(file);
    WebKitUserScript* script =
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
}

}  // namespace rt
