#include "runtime/web/engine/media/hls_subtitles.h"

#include "runtime/web/engine/page_files.h"

namespace rt {

// hls_subtitles.js says what it does and why.
void add_hls_subtitles(WebKitUserContentManager* manager) {
    add_page_script(manager, page_files::hls_subtitles_js);
}

}  // namespace rt
