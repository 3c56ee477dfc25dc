/*
 * Builds the window for one download and turns it from running to ended. While running_, the
 * Cancel button and the window's close button emit signal_cancel; once show_saved or show_failed
 * has gone through end_with, that button, the close button and Esc emit signal_done instead. The
 * window never hides or destroys itself: its owner answers the signals.
 */
#include "runtime/web/engine/downloads/download_window.h"

#include <algorithm>

#include "runtime/web/glib_handles.h"

namespace rt {
namespace {

constexpr int kWindowWidth = 380;
constexpr int kLongestNameShown = 40;

// g_format_size gives SI units, e.g. 1500000 bytes becomes "1.5 MB"; the text is copied out before
// the holder goes.
std::string size_text(std::uint64_t bytes) {
    const GlibText text(g_format_size(bytes));
    return text.get();
}

}  // namespace

DownloadWindow::DownloadWindow(Gtk::Window* parent, const std::string& file_name)
    : file_name_(file_name) {
    set_title("正在下载 " + file_name);
    set_type_hint(Gdk::WINDOW_TYPE_HINT_DIALOG);
    set_resizable(false);
    // Height -1 lets the content decide it.
    set_default_size(kWindowWidth, -1);
    if (parent != nullptr) {
        set_transient_for(*parent);
        set_position(Gtk::WIN_POS_CENTER_ON_PARENT);
    } else {
        set_position(Gtk::WIN_POS_CENTER);
    }

    name_.set_text(file_name);
    name_.set_ellipsize(Pango::ELLIPSIZE_MIDDLE);
    name_.set_max_width_chars(kLongestNameShown);
    name_.set_xalign(0);
    progress_.set_show_text(true);
    progress_.set_text("正在连接…");
    status_.set_xalign(0);
    status_.set_line_wrap(true);
    status_.set_selectable(true);
    // With no_show_all, the show_all below leaves the status line and the folder button hidden
    // until the download ends.
    status_.set_no_show_all(true);

    buttons_.set_layout(Gtk::BUTTONBOX_END);
    buttons_.set_spacing(8);
    buttons_.add(open_folder_);
    buttons_.add(cancel_or_close_);
    open_folder_.set_no_show_all(true);

    layout_.set_border_width(12);
    layout_.add(name_);
    layout_.add(progress_);
    layout_.add(status_);
    layout_.add(buttons_);
    add(layout_);

    cancel_or_close_.signal_clicked().connect([this] {
        if (running_) {
            signal_cancel.emit();
        } else {
            signal_done.emit();
        }
    });
    open_folder_.signal_clicked().connect([this] { signal_open_folder.emit(); });
    show_all();
    cancel_or_close_.grab_focus();
}

void DownloadWindow::show_progress(std::uint64_t received, std::uint64_t expected) {
    if (expected > 0) {
        // A received count past the expected one is capped, e.g. 2100 of 2000 fills the bar at
        // 1.0; an expected 0 pulses instead of dividing by zero.
        progress_.set_fraction(std::min(1.0, static_cast<double>(received) / expected));
        progress_.set_text("已下载 " + size_text(received) + "，共 " + size_text(expected));
    } else {
        progress_.pulse();
        progress_.set_text("已下载 " + size_text(received));
    }
}

void DownloadWindow::show_saved(const std::string& path) {
    set_title("下载完成 " + file_name_);
    progress_.set_fraction(1.0);
    progress_.set_text("下载完成");
    end_with("文件已保存到：\n" + Glib::filename_display_name(path));
    open_folder_.show();
    open_folder_.grab_focus();
}

void DownloadWindow::show_failed(const std::string& reason) {
    set_title("下载失败：" + reason);
    progress_.set_text("下载失败");
    end_with("下载失败：" + reason + "\n没有留下不完整的文件。");
    cancel_or_close_.grab_focus();
}

void DownloadWindow::end_with(const std::string& message) {
    // Clearing running_ turns the button, the close button and Esc from cancelling into closing.
    running_ = false;
    status_.set_text(message);
    status_.show();
    cancel_or_close_.set_label("关闭");
}

// Esc closes the window once the download has ended, never cancels it.
bool DownloadWindow::on_key_press_event(GdkEventKey* event) {
    if (event->keyval == GDK_KEY_Escape && !running_) {
        signal_done.emit();
        return true;
    }
    // While the download runs, Esc goes on to the window's default handling.
    return Gtk::Window::on_key_press_event(event);
}

bool DownloadWindow::on_delete_event(GdkEventAny*) {
    if (running_) {
        signal_cancel.emit();
    } else {
        signal_done.emit();
    }
    // Returning true keeps GTK from destroying the window itself.
    return true;  // the owner takes the window away
}

}  // namespace rt
