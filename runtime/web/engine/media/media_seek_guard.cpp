#include "runtime/web/engine/media/media_seek_guard.h"

#include "runtime/web/engine/page_files.h"

namespace rt {

// media_seek_guard.js says what it does and why.
void add_media_seek_guard(WebKitUserContentManager* manager) {
    add_page_script(manager, page_files::media_seek_guard_js);
}

}  // namespace rt
