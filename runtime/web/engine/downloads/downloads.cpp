/*
 * Turns the engine's downloads into saved files the person chose. Downloads hears every download
 * started on the shared context and makes a DownloadRun only when the gate of the download's view
 * admits its address; it refuses the rest. A run asks for a place in a native save dialog. The
 * engine then writes into a hidden file made beside that place, and the run renames it onto the
 * chosen path once its mode and size have been checked. A small window shows progress, the saved
 * file or the reason it failed. A run ends through Downloads::forget, which frees it from an idle
 * callback because the call usually comes from the run's own handlers.
 */
#include "runtime/web/engine/downloads/downloads.h"

#include <fcntl.h>
#include <gtkmm.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>

#include "runtime/web/engine/downloads/download_gate.h"
#include "runtime/web/engine/downloads/download_name.h"
#include "runtime/web/engine/downloads/download_window.h"
#include "runtime/web/engine/downloads/whole_file.h"
#include "runtime/web/glib_handles.h"

namespace rt {
namespace {

// Never more than read and write for its owner, read for the others.
constexpr mode_t kMostFileMode = 0644;
// Written beside the chosen file while it downloads, then renamed to it.
constexpr const char* kPartialFileTemplate = ".tavik-download-XXXXXX";
// remove_partial_files deletes both the hidden file P and the engine's own P + ".wkdownload"
// beside it.
constexpr const char* kEnginePartialSuffix = ".wkdownload";
// kConnectionLost covers both a network error and a finished file shorter than announced;
// kDiskFull is chosen whenever the error is ENOSPC.
constexpr const char* kConnectionLost = "连接中断，文件没有下载完";
constexpr const char* kDiskFull = "磁盘已满";
constexpr const char* kCannotWrite = "无法写入所选的位置";

// Gives "" when there is no request or no URI, so the gate is always handed a string.
const char* request_address(WebKitURIRequest* request) {
    const char* address = request != nullptr ? webkit_uri_request_get_uri(request) : nullptr;
    return address != nullptr ? address : "";
}

// Taken, so that the engine never falls back to its own choice of place (the
// download folder), and cancelled.
void refuse(WebKitDownload* download) {
    // Returning TRUE claims the decision without ever setting a destination.
    g_signal_connect(
        download, "decide-destination",
        G_CALLBACK(+[](WebKitDownload*, gchar*, gpointer) -> gboolean { return TRUE; }), nullptr);
    webkit_download_cancel(download);
}

std::string download_folder() {
    // The home folder is used when no download folder is configured or it is not an existing
    // directory.
    const char* configured = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    if (configured != nullptr && g_file_test(configured, G_FILE_TEST_IS_DIR)) return configured;
    return g_get_home_dir();
}

// The shown window the view is in.
Gtk::Window* toplevel_of(WebKitWebView* view) {
    if (view == nullptr) return nullptr;
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
    // Anything but a visible GtkWindow gives null, so parent_window falls back to the control's
    // window.
    if (top == nullptr || !gtk_widget_is_toplevel(top) || !GTK_IS_WINDOW(top) ||
        !gtk_widget_get_visible(top)) {
        return nullptr;
    }
    return Glib::wrap(GTK_WINDOW(top));
}

std::string folder_of(const std::string& path) {
    const GlibText folder(g_path_get_dirname(path.c_str()));
    return folder.get();
}

std::string base_name_of(const std::string& path) {
    const GlibText name(g_path_get_basename(path.c_str()));
    // Converts the file-system encoded name to UTF-8 for the window's text.
    return Glib::filename_display_name(name.get());
}

std::string failure_reason(const GError* error) {
    if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_NETWORK)) {
        return kConnectionLost;
    }
    if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_DESTINATION)) {
        // The engine passes on the system's words for the write error.
        if (error->message != nullptr &&
            std::strstr(error->message, g_strerror(ENOSPC)) != nullptr) {
            return kDiskFull;
        }
        return kCannotWrite;
    }
    // Any other error domain or code gets this generic reason.
    return "下载出错";
}

}  // namespace

// One download the person asked for, from the save dialog to its end.
class DownloadRun {
  public:
    DownloadRun(Downloads& owner, WebKitDownload* download);
    ~DownloadRun();
    DownloadRun(const DownloadRun&) = delete;
    DownloadRun& operator=(const DownloadRun&) = delete;

  private:
    // choosing lasts until a hidden file exists for the chosen path, running while the engine
    // writes into it, and ended after saving, failing or cancelling; the destructor cancels and
    // cleans up only short of ended.
    enum class Stage { choosing, running, ended };

    static gboolean on_decide_destination(WebKitDownload* download, gchar* suggested,
                                          gpointer self);
    static void on_chosen(GtkNativeDialog* chooser, gint response, gpointer self);
    static void on_received_data(WebKitDownload* download, guint64 length, gpointer self);
    static void on_failed(WebKitDownload* download, GError* error, gpointer self);
    static void on_finished(WebKitDownload* download, gpointer self);

    void ask_where(const char* suggested);
    void start_writing(const std::string& path);
    void save();
    bool is_whole(std::uint64_t size) const;
    void fail(const std::string& reason);
    void open_window(const std::string& file_name);
    void cancel();
    void remove_partial_files() const;

    Downloads& owner_;
    WebKitDownload* download_;  // one reference held
    Stage stage_ = Stage::choosing;
    GtkFileChooserNative* chooser_ = nullptr;  // one reference held
    // The cleaned-up suggested name, which titles the window when the run fails before a path is
    // chosen.
    std::string offered_name_;
    std::string chosen_path_;
    // Empty until mkostemp succeeds; remove_partial_files does nothing while it is empty.
    std::string partial_path_;
    // True when the chosen file already existed, which allows a plain replacing rename in save().
    bool replace_confirmed_ = false;
    // Set on every failed signal, even after ended, so a later finished signal never saves.
    bool failed_ = false;
    std::unique_ptr<DownloadWindow> window_;
};

DownloadRun::DownloadRun(Downloads& owner, WebKitDownload* download)
    : owner_(owner), download_(WEBKIT_DOWNLOAD(g_object_ref(download))) {
    // Every handler takes this as data, so the destructor's disconnect_by_data removes all of them
    // at once.
    g_signal_connect(download_, "decide-destination", G_CALLBACK(on_decide_destination), this);
    g_signal_connect(download_, "received-data", G_CALLBACK(on_received_data), this);
    g_signal_connect(download_, "failed", G_CALLBACK(on_failed), this);
    g_signal_connect(download_, "finished", G_CALLBACK(on_finished), this);
}

DownloadRun::~DownloadRun() {
    // Disconnecting first means the failed signal that cancelling emits (CANCELLED_BY_USER) cannot
    // reach on_failed and forget a run that is already being destroyed.
    g_signal_handlers_disconnect_by_data(download_, this);
    if (stage_ != Stage::ended) {
        webkit_download_cancel(download_);
        remove_partial_files();
    }
    if (chooser_ != nullptr) {
        g_signal_handlers_disconnect_by_data(chooser_, this);
        // Destroying the dialog closes it if it is still shown; the reference taken by new is then
        // dropped.
        gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(chooser_));
        g_object_unref(chooser_);
    }
    g_object_unref(download_);
}

gboolean DownloadRun::on_decide_destination(WebKitDownload*, gchar* suggested, gpointer self) {
    static_cast<DownloadRun*>(self)->ask_where(suggested);
    return TRUE;  // the destination follows once the person has chosen
}

void DownloadRun::ask_where(const char* suggested) {
    // A second decide-destination emission must not open a second dialog.
    if (chooser_ != nullptr) return;
    Gtk::Window* parent = owner_.parent_window(webkit_download_get_web_view(download_));
    chooser_ = gtk_file_chooser_native_new("保存文件", parent != nullptr ? parent->gobj() : nullptr,
                                           GTK_FILE_CHOOSER_ACTION_SAVE, "保存(_S)", "取消(_C)");
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(chooser_);
    // start_writing relies on this: an existing file can only come back from the dialog after the
    // person agreed to replace it.
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    gtk_file_chooser_set_current_folder(chooser, download_folder().c_str());
    // A null suggestion is cleaned as an empty name.
    offered_name_ = safe_download_name(suggested != nullptr ? suggested : "");
    gtk_file_chooser_set_current_name(chooser, offered_name_.c_str());
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser_), TRUE);
    g_signal_connect(chooser_, "response", G_CALLBACK(on_chosen), this);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser_));
}

void DownloadRun::on_chosen(GtkNativeDialog* chooser, gint response, gpointer self) {
    auto* run = static_cast<DownloadRun*>(self);
    // GlibText frees the returned filename; path stays null when the dialog was cancelled or
    // closed, or when no local filename came back.
    const GlibText path(response == GTK_RESPONSE_ACCEPT
                            ? gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser))
                            : nullptr);
    if (path == nullptr) {
        run->cancel();  // nothing has been written
        return;
    }
    run->start_writing(path.get());
}

// The engine writes to a hidden file of its own beside the chosen one, which
// becomes the chosen file only when it is complete: a cancelled or failed
// download never touches a file the person already had there.
void DownloadRun::start_writing(const std::string& path) {
    chosen_path_ = path;
    // The dialog has asked before it let an existing file be chosen.
    replace_confirmed_ = g_file_test(path.c_str(), G_FILE_TEST_EXISTS);
    // For "/home/a/Downloads/report.pdf" this gives "/home/a/Downloads/" followed by the template.
    // mkostemp rewrites the X's in place inside partial. Keeping the file in the same folder keeps
    // the later rename on one file system.
    std::string partial = folder_of(path) + "/" + kPartialFileTemplate;
    const int descriptor = mkostemp(partial.data(), O_CLOEXEC);
    // errno is read at once, because opening the window may change it.
    const int error = errno;
    // The window exists before the check, so a failure is shown under the chosen file's name
    // rather than offered_name_.
    open_window(base_name_of(path));
    if (descriptor < 0) {
        webkit_download_cancel(download_);
        fail(error == ENOSPC ? kDiskFull : kCannotWrite);
        return;
    }
    // Only the name is needed; the engine opens the file itself.
    close(descriptor);
    partial_path_ = partial;
    stage_ = Stage::running;
    webkit_download_set_allow_overwrite(download_, TRUE);  // the hidden file just made
    // Setting the destination lets the engine start writing into the hidden file.
    webkit_download_set_destination(download_, partial_path_.c_str());
}

void DownloadRun::on_received_data(WebKitDownload* download, guint64, gpointer self) {
    auto* run = static_cast<DownloadRun*>(self);
    // No window exists while the dialog is open, so data that arrives then is not shown.
    if (run->window_ == nullptr) return;
    WebKitURIResponse* response = webkit_download_get_response(download);
    // A total of 0 is passed when there is no response yet.
    run->window_->show_progress(
        webkit_download_get_received_data_length(download),
        response != nullptr ? webkit_uri_response_get_content_length(response) : 0);
}

void DownloadRun::on_failed(WebKitDownload*, GError* error, gpointer self) {
    auto* run = static_cast<DownloadRun*>(self);
    run->failed_ = true;
    // After fail or cancel has already ended the run, the failed signal that the engine's cancel
    // emits is ignored.
    if (run->stage_ == Stage::ended) return;
    // A cancel made by the engine itself, not through this run, ends the run quietly: its files
    // are removed and forget drops the window with the run.
    if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER)) {
        run->stage_ = Stage::ended;
        run->remove_partial_files();
        run->owner_.forget(run);
        return;
    }
    run->fail(failure_reason(error));
}

void DownloadRun::on_finished(WebKitDownload*, gpointer self) {
    auto* run = static_cast<DownloadRun*>(self);
    // Only a running download is saved; one that failed or was never given a destination ends
    // elsewhere.
    if (run->failed_ || run->stage_ != Stage::running) return;
    run->save();
}

// Complete: made not executable before anyone sees it, then given the chosen
// name. A file that appeared under that name meanwhile is not replaced
// without the dialog's confirmation.
void DownloadRun::save() {
    // One stat gives both the mode for chmod and the size for is_whole.
    struct stat written {};
    if (stat(partial_path_.c_str(), &written) != 0 ||
        chmod(partial_path_.c_str(), written.st_mode & kMostFileMode) != 0) {
        fail(kCannotWrite);
        return;
    }
    if (!is_whole(static_cast<std::uint64_t>(written.st_size))) {
        fail(kConnectionLost);
        return;
    }
    // rename replaces an existing file atomically; renameat2 with RENAME_NOREPLACE fails with
    // EEXIST when a file has appeared under the chosen name since the choice.
    int moved = replace_confirmed_ ? std::rename(partial_path_.c_str(), chosen_path_.c_str())
                                   : renameat2(AT_FDCWD, partial_path_.c_str(), AT_FDCWD,
                                               chosen_path_.c_str(), RENAME_NOREPLACE);
    if (moved != 0) {
        // errno is read before any other call can change it.
        fail(errno == EEXIST ? "同名的文件已经存在" : kCannotWrite);
        return;
    }
    // ended comes first, so the destructor neither cancels the download nor removes what is now
    // the chosen file.
    stage_ = Stage::ended;
    window_->show_saved(chosen_path_);
}

// As is_whole_file judges it from the response's headers.
bool DownloadRun::is_whole(std::uint64_t size) const {
    WebKitURIResponse* response = webkit_download_get_response(download_);
    // Without a response there is no length to compare, so the file counts as whole.
    if (response == nullptr) return true;
    SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
    const char* encoding =
        headers != nullptr ? soup_message_headers_get_one(headers, "Content-Encoding") : nullptr;
    // The content length is 0 when the response announced none.
    return is_whole_file(size, webkit_uri_response_get_content_length(response), encoding);
}

// The engine has ended (or never started) writing.
void DownloadRun::fail(const std::string& reason) {
    // Marking ended first stops on_finished, a later failed signal and the destructor from acting
    // again.
    stage_ = Stage::ended;
    remove_partial_files();
    // A failure can arrive while the save dialog is still open.
    if (chooser_ != nullptr) gtk_native_dialog_hide(GTK_NATIVE_DIALOG(chooser_));
    if (window_ == nullptr) open_window(offered_name_);
    window_->show_failed(reason);
}

void DownloadRun::open_window(const std::string& file_name) {
    window_ = std::make_unique<DownloadWindow>(
        owner_.parent_window(webkit_download_get_web_view(download_)), file_name);
    // The window belongs to the run and goes with it, so these handlers never outlive this.
    window_->signal_cancel.connect([this] { cancel(); });
    window_->signal_done.connect([this] { owner_.forget(this); });
    window_->signal_open_folder.connect([this] { owner_.open_folder(folder_of(chosen_path_)); });
}

// By the person (the dialog's Cancel, the window's Cancel): nothing of it
// stays, neither file nor window.
void DownloadRun::cancel() {
    // A second cancel only forgets the run again.
    if (stage_ != Stage::ended) {
        stage_ = Stage::ended;
        webkit_download_cancel(download_);
        remove_partial_files();
    }
    owner_.forget(this);
}

void DownloadRun::remove_partial_files() const {
    if (partial_path_.empty()) return;
    // Results are not checked, so a file that is already gone does no harm.
    std::remove(partial_path_.c_str());
    std::remove((partial_path_ + kEnginePartialSuffix).c_str());
}

Downloads::Downloads(WebKitWebView* control_view)
    : control_view_(control_view), context_(webkit_web_view_get_context(control_view)) {
    g_signal_connect(context_, "download-started", G_CALLBACK(on_download_started), this);
}

Downloads::~Downloads() {
    // Disconnecting first means no new run is made while the existing runs are destroyed.
    g_signal_handlers_disconnect_by_data(context_, this);
    cancel_all();
}

void Downloads::cancel_all() {
    // The idle callback must not run on a destroyed Downloads. Clearing runs_ destroys each run,
    // and a run not yet ended cancels its download and removes its files.
    removal_.disconnect();
    runs_.clear();
    forgotten_.clear();
}

void Downloads::on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer self) {
    auto* downloads = static_cast<Downloads*>(self);
    WebKitWebView* view = webkit_download_get_web_view(download);
    DownloadGate* gate = nullptr;
    // A download with no view leaves gate null and is refused.
    if (view != nullptr) {
        const auto found = downloads->gates_.find(view);
        // Left alone, so that the engine owning the view can decide.
        if (found == downloads->gates_.end()) return;  // another engine's view
        gate = found->second;
    }
    if (gate != nullptr &&
        gate->admits_download(request_address(webkit_download_get_request(download)))) {
        downloads->runs_.push_back(std::make_unique<DownloadRun>(*downloads, download));
    } else {
        refuse(download);
    }
    // The blank popup is offered a chance to close whether the download was admitted or not.
    if (gate != nullptr) gate->close_if_blank_popup();
}

bool Downloads::open_folder(const std::string& folder) const {
    // Without an opener, nothing opens and the answer is false.
    if (!folder_opener_) return false;
    // g_filename_to_uri gives null for a path that is not absolute.
    const GlibText address(g_filename_to_uri(folder.c_str(), nullptr, nullptr));
    return address != nullptr && folder_opener_(address.get());
}

Gtk::Window* Downloads::parent_window(WebKitWebView* view) const {
    Gtk::Window* own = toplevel_of(view);
    return own != nullptr ? own : toplevel_of(control_view_);
}

// Called from the run's own handlers: it goes once control is back in the loop.
void Downloads::forget(DownloadRun* run) {
    for (auto& kept : runs_) {
        // Moving leaves a null in runs_, which the erase below removes. A second forget of the
        // same run finds no match, so the run is held only once.
        if (kept.get() == run) forgotten_.push_back(std::move(kept));
    }
    std::erase(runs_, nullptr);
    // One idle callback serves any number of forgets; returning false disconnects it after it
    // runs, so the next forget connects a new one.
    if (!removal_.connected()) {
        removal_ = Glib::signal_idle().connect([this] {
            forgotten_.clear();
            return false;
        });
    }
}

}  // namespace rt
