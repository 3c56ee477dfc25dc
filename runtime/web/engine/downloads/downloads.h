#pragma once

#include <sigc++/sigc++.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

namespace Gtk {
class Window;
}

namespace rt {

class DownloadGate;
class DownloadRun;

// The downloads of one engine's views. A download starts only when the
// gate of its view (download_gate.h, enlisted here by the gate itself while
// it lives) finds that the person asked for it;
// the person then picks the place in the save dialog; a small window shows
// the download while it runs and where the file went, or why it failed.
// Nothing partial is left behind by a cancelled or failed download.
class Downloads {
  public:
    // Hands a file:// address of a folder to the desktop; true when it opened.
    using FolderOpener = std::function<bool(const std::string& address)>;

    // The control's own view, which outlives the other views of the family.
    explicit Downloads(WebKitWebView* control_view);
    // Every gate has struck itself off by then.
    ~Downloads();
    Downloads(const Downloads&) = delete;
    Downloads& operator=(const Downloads&) = delete;

    void set_folder_opener(FolderOpener opener) { folder_opener_ = std::move(opener); }
    // Cancels the downloads that still run and removes their partial files;
    // the engine calls it while their views still exist.
    void cancel_all();

    // The gate of a view of the family, from its making to its end.
    void enlist(WebKitWebView* view, DownloadGate& gate) { gates_[view] = &gate; }
    void strike(WebKitWebView* view) { gates_.erase(view); }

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

    WebKitWebView* control_view_;
    WebKitWebContext* context_;
    FolderOpener folder_opener_;
    // A download of a view not found here is another engine's, on the same
    // context.
    std::unordered_map<WebKitWebView*, DownloadGate*> gates_;
    std::list<std::unique_ptr<DownloadRun>> runs_;
    std::list<std::unique_ptr<DownloadRun>> forgotten_;  // deleted from the loop
    sigc::connection removal_;
};

}  // namespace rt
