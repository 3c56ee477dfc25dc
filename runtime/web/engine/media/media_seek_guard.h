#pragma once

#include <webkit2/webkit2.h>

namespace rt {

// The engine's own player (a <video> whose source is an HLS playlist, a DASH
// manifest or a file, not Media Source) takes its current position for the
// stream's length whenever a page reads `seekable` or seeks while it does not
// know the length yet: a live window, whose length it never learns, or a
// stream in its first moments. Its time then runs into that length and stops
// there, the element still saying it plays. The script added here answers a
// page's `seekable` with an empty range and leaves its seeks undone until the
// element has a finite length, as the engine does itself for a stream it
// knows to be live; a seek asked for before the element has its metadata
// still goes to the engine, which keeps it until then. A Media Source
// element's seek of less than 0.08 s asked for before its first frame, which
// would flush the pipeline while it builds its decoders and leave it there,
// is made once the first frame is there. Pages and their frames, in every
// view that shares the manager.
void add_media_seek_guard(WebKitUserContentManager* manager);

}  // namespace rt
