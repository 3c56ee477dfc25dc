#pragma once

#include <webkit2/webkit2.h>

namespace rt {

// The engine's caption preferences show only forced subtitles: a <track>
// marked `default` stays disabled, where a browser shows it (and a metadata
// track marked `default`, which players such as DPlayer read their subtitles
// from, stays without cues). The script added here does what the HTML
// standard's automatic text track selection does, once for each source an
// element loads: when no subtitle or caption track shows, the first such
// track marked `default` shows; metadata tracks marked `default` are loaded
// (hidden). The person can still switch subtitles off from the native
// controls, and a page's own choice, made before or after, stands. Pages and
// their frames, in every view that shares the manager.
void add_default_subtitles(WebKitUserContentManager* manager);

}  // namespace rt
