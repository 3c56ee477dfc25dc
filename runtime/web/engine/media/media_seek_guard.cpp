#include "runtime/web/engine/media/media_seek_guard.h"

#include "runtime/web/engine/page_files.h"

namespace rt {

// media_seek_guard.js says what it does and why.
void add_media_seek_guard(WebKitUserContentManager* manager) {
    const std::string source = page_file_text(page_files::media_seek_guard_js);
    WebKitUserScript* script =
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
}

}  // namespace rt
