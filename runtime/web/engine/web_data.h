#pragma once

#include <webkit2/webkit2.h>

namespace rt {

// The engine's web data: a film site's cookies, local storage and cache,
// kept across starts under the program's own folders,
// $XDG_DATA_HOME/tavik-search/web and $XDG_CACHE_HOME/tavik-search/web,
// private to the user. A folder that cannot be made, is not a folder, or
// cannot be written leaves the data in memory, as a private window keeps it,
// with one line on stderr. A new reference.
WebKitWebsiteDataManager* new_website_data_manager();

}  // namespace rt
