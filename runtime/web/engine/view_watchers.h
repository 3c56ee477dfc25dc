#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <utility>

#include "runtime/web/engine/accessibility/page_load_notices.h"
#include "runtime/web/engine/downloads/download_gate.h"
#include "runtime/web/engine/loading/asked_address.h"
#include "runtime/web/engine/loading/page_loader.h"
#include "runtime/web/engine/media/film_sound_watch.h"
#include "runtime/web/engine/media/fullscreen.h"
#include "runtime/web/engine/media/sound_after_click.h"
#include "runtime/web/engine/media/whole_screen_compositing.h"
#include "runtime/web/engine/page_safety/answer_time_limit.h"
#include "runtime/web/engine/page_safety/crash_recovery.h"
#include "runtime/web/engine/page_safety/failed_loads.h"
#include "runtime/web/engine/page_safety/page_watch.h"

namespace rt {

class Downloads;
class MemoryCeiling;
class ScreenAwake;

// Everything that watches the control's own view, in the order it is built.
// Each watcher connects to the view's signals as it is built and disconnects
// when it goes; they go in the reverse order. GObject runs a signal's
// handlers in the order they were connected (after the engine's own "create"
// handler, connected with the view), and the watchers share signals:
//
//   load-changed:           asked address, crash recovery, answer time limit,
//                           failed loads, download gate, page watch,
//                           page load notices
//   web-process-terminated: crash recovery, answer time limit, fullscreen
//                           notices, whole-screen compositing, page watch,
//                           film sound
//   decide-policy:          answer time limit, download gate, sound after
//                           click
//
// The order matters where a handler stops the signal or acts on the view:
// the answer time limit sees each main-frame answer before the download
// gate, which takes the answers it downloads or refuses for itself (the
// signal goes no further), so a download never runs into the time limit;
// the crash recovery loads the asked address again (or a message) before the
// page watch forgets the process that died. The rest are independent.
struct ControlViewWatchers {
    ControlViewWatchers(WebKitWebView* view, const MemoryCeiling& ceiling, Downloads& downloads,
                        ScreenAwake& screen, bool frames_in_shared_memory)
        : asked_address(view),
          crash_recovery(view, ceiling, &asked_address),
          answer_time_limit(view),
          failed_loads(view),
          download_gate(view, downloads),
          sound_after_click(view, download_gate),
          fullscreen(view),
          whole_screen_compositing(view, frames_in_shared_memory),
          page_watch(view),
          page_loader(view, asked_address, page_watch),
          film_sound(view, screen),
          page_load_notices(view) {}

    // The search the person asked for and has not yet seen; the crash
    // recovery and the page loader both load it again.
    AskedAddress asked_address;
    CrashRecovery crash_recovery;
    AnswerTimeLimit answer_time_limit;
    // Only here: a page's own windows show the engine's error pages.
    FailedLoads failed_loads;
    DownloadGate download_gate;
    // Asks the gate who started a navigation, so after it.
    SoundAfterClick sound_after_click;
    FullscreenNotices fullscreen;
    WholeScreenCompositing whole_screen_compositing;
    PageWatch page_watch;
    // Loads a search despite a hung page, asking the page watch; no signals
    // of its own.
    PageLoader page_loader;
    FilmSoundWatch film_sound;
    // Last: what a screen reader hears of a finished load, once the others
    // have put up the page (or the message) it is about.
    PageLoadNotices page_load_notices;
};

// The watchers of the view of a window that a page opened, in the order they
// are built, after the engine's "create" handler and before the window's own
// handlers (ready-to-show, close, notify::title).
struct PageWindowWatchers {
    PageWindowWatchers(WebKitWebView* view, const MemoryCeiling& ceiling, Downloads& downloads,
                       ScreenAwake& screen, WebKitNavigationAction* opened_by,
                       std::function<void()> close_window)
        : crash_recovery(view, ceiling, nullptr),
          download_gate(view, downloads, opened_by, std::move(close_window)),
          sound_after_click(view, download_gate),
          film_sound(view, screen) {}

    CrashRecovery crash_recovery;
    DownloadGate download_gate;
    SoundAfterClick sound_after_click;
    FilmSoundWatch film_sound;
};

}  // namespace rt
