#pragma once

#include <webkit2/webkit2.h>

namespace rt {

class ScreenAwake;

// Keeps the screen awake while the view plays sound: a film with its sound
// on, in the page or on the whole screen. What the engine says of the view
// (is-playing-audio) is exactly that: a video playing with an audible sound
// track, or a page's own sound. A muted or silent video, a paused one, one
// that has ended and a page the view has left play none, and the hold goes
// with the view and with a web process that died.
class FilmSoundWatch {
  public:
    FilmSoundWatch(WebKitWebView* view, ScreenAwake& screen);
    ~FilmSoundWatch();
    FilmSoundWatch(const FilmSoundWatch&) = delete;
    FilmSoundWatch& operator=(const FilmSoundWatch&) = delete;

  private:
    static void on_playing_audio(WebKitWebView*, GParamSpec*, gpointer watch);
    static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason,
                                          gpointer watch);

    void follow();

    WebKitWebView* view_;
    ScreenAwake& screen_;
};

}  // namespace rt
