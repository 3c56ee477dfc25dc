#pragma once

#include <sigc++/sigc++.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <list>
#include <memory>
#include <string>
#include <utility>

namespace Gtk {
class Window;
}

namespace rt {

class DownloadRun;

// The downloads of one engine's views. Results pages are full of
// advertising scripts, so a download starts only from a navigation that the
// person's own click started: a script's click on a link, a location change,
// a meta refresh, a pop-up's own load or the search's own answer is refused
// before anything is written, and the view keeps its page. A pop-up that the
// person's click on a link opened (target="_blank") loads that link as
// theirs; a pop-up whose only load became a download, or was refused, is
// closed, having nothing to show. The person then
// picks the place in the save dialog; a small window shows the download while
// it runs and where the file went, or why it failed. Nothing partial is left
// behind by a cancelled or failed download.
class Downloads {
  public:
    // Hands a file:// address of a folder to the desktop; true when it opened.
    using FolderOpener = std::function<bool(const std::string& address)>;

    explicit Downloads(WebKitWebContext* context);
    // Cancels the downloads that still run and removes their partial files.
    ~Downloads();
    Downloads(const Downloads&) = delete;
    Downloads& operator=(const Downloads&) = delete;

    // Follows the view's navigations, to know which are the person's, and
    // decides what its responses download. The first view watched is the
    // control's own, which outlives the others.
    void watch(WebKitWebView* view);
    // The same for a pop-up, whose own load the page started unless the
    // navigation that opened it was the person's click on a link. `close`
    // closes its window (from a handler of the view's).
    void watch_popup(WebKitWebView* view, WebKitNavigationAction* opened_by,
                     std::function<void()> close);
    void set_folder_opener(FolderOpener opener) { folder_opener_ = std::move(opener); }

    // For the runs: opens a folder through the desktop, and takes a run that
    // has ended away (once control is back in the loop: the call may come
    // from one of the run's own handlers).
    bool open_folder(const std::string& folder) const;
    // The window a download's dialogs belong to: its view's, or the
    // control's once the view's window is closed.
    Gtk::Window* parent_window(WebKitWebView* view) const;
    void forget(DownloadRun* run);

  private:
    static void on_download_started(WebKitWebContext* context, WebKitDownload* download,
                                    gpointer self);

    WebKitWebContext* context_;
    WebKitWebView* control_view_ = nullptr;
    FolderOpener folder_opener_;
    std::list<std::unique_ptr<DownloadRun>> runs_;
    std::list<std::unique_ptr<DownloadRun>> forgotten_;  // deleted from the loop
    sigc::connection removal_;
};

}  // namespace rt
