#pragma once

#include <webkit2/webkit2.h>

#include <set>
#include <string>

namespace rt {

class ScreenAwake;

// Puts audible_media.js into every page and frame of the views that share the
// manager, and opens the channel it reports on (FilmSoundWatch listens).
void add_audible_media_report(WebKitUserContentManager* manager);

// Keeps the screen awake while the view plays sound: a film with its sound
// on, in the page or on the whole screen. Both must say so: the engine
// (is-playing-audio: a playing element with a sound track, or a page's own
// sound, muted or not) and a frame's audible media report (an element playing
// unmuted, its volume above 0). A muted or silent video, a paused one, one
// that has ended and a page the view has left play none, and the hold goes
// with the view and with a web process that died.
//
// The views a page opened share the manager, so the reports of their frames
// come here too: a view that plays sound while an audible element plays in
// another is held as well, which the screen is anyway.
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
    static void on_audible_media(WebKitUserContentManager*, WebKitJavascriptResult* report,
                                 gpointer watch);
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer watch);

    void follow();

    WebKitWebView* view_;
    WebKitUserContentManager* manager_;
    ScreenAwake& screen_;
    // The frames (their documents' names) whose reports say an element plays
    // audibly there.
    std::set<std::string> audible_frames_;
};

}  // namespace rt
