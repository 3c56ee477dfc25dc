#pragma once

#include <webkit2/webkit2.h>

namespace rt {

// The engine's web data: a film site's cookies, local storage and cache,
// kept across starts under the program's own folders,
// $XDG_DATA_HOME/tavik-search/web and $XDG_CACHE_HOME/tavik-search/web,
// private to the user. A folder that cannot be made, is not a folder, or
// cannot be written leaves the data in memory, as a private window keeps it,
// with one line on stderr. A database of the engine's there that is not one
// (a damaged disk, a crash halfway through a write) is put aside as
// NAME.damaged, with one line on stderr, and the engine starts it anew. A
// new reference.
WebKitWebsiteDataManager* new_website_data_manager();

}  // namespace rt
