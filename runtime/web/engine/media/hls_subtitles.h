#pragma once

#include <webkit2/webkit2.h>

namespace rt {

// The engine's own HLS plays a master playlist's picture and sound but gives
// the page no track of its subtitle renditions (EXT-X-MEDIA TYPE=SUBTITLES).
// The script added here gives a media element handed such a playlist a
// subtitles track for each rendition, its cues read from the rendition's
// WebVTT segments as the film plays and placed on the engine's clock; shown
// as a browser picks (DEFAULT=YES, or AUTOSELECT=YES in the page's language).
// Media Source players, and pages that give the element the rendition's
// track themselves, are left alone. Pages and their frames, in every view
// that shares the manager.
void add_hls_subtitles(WebKitUserContentManager* manager);

}  // namespace rt
