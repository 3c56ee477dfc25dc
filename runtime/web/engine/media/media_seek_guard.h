#pragma once

#include <webkit2/webkit2.h>

namespace rt {

// Puts media_seek_guard.js at the start of the pages and frames of every
// view that shares the manager: while a <video> played by the engine itself
// has no finite length, its `seekable` is empty and its seeks wait; a Media
// Source element's tiny seek before its first frame is made on that frame.
// docs/architecture.md ("How films play") tells why.
void add_media_seek_guard(WebKitUserContentManager* manager);

}  // namespace rt
