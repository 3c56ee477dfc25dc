#include "runtime/web/engine/media/default_subtitles.h"

#include "runtime/web/engine/page_files.h"

namespace rt {

// default_subtitles.js says what it does and why.
void add_default_subtitles(WebKitUserContentManager* manager) {
    add_page_script(manager, page_files::default_subtitles_js);
}

}  // namespace rt
