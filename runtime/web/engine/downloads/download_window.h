#pragma once

#include <gtkmm.h>

#include <cstdint>
#include <string>

namespace rt {

// The small window that shows one download: the file's name and progress
// with a Cancel button while it runs; then where the file is, with a button
// that opens its folder, or why it failed. Its title tells the state, so
// that it can be told apart in the task bar.
class DownloadWindow : public Gtk::Window {
  public:
    DownloadWindow(Gtk::Window* parent, const std::string& file_name);

    // expected: the file's whole length, or 0 when the service did not say.
    void show_progress(std::uint64_t received, std::uint64_t expected);
    void show_saved(const std::string& path);
    void show_failed(const std::string& reason);

    // Cancel while it runs: the button or the window's close button.
    sigc::signal<void()> signal_cancel;
    // Closed after the end.
    sigc::signal<void()> signal_done;
    sigc::signal<void()> signal_open_folder;

  protected:
    bool on_delete_event(GdkEventAny* event) override;
    bool on_key_press_event(GdkEventKey* event) override;

  private:
    void end_with(const std::string& message);

    std::string file_name_;
    bool running_ = true;
    Gtk::Box layout_{Gtk::ORIENTATION_VERTICAL, 8};
    Gtk::Label name_;
    Gtk::ProgressBar progress_;
    Gtk::Label status_;
    Gtk::ButtonBox buttons_{Gtk::ORIENTATION_HORIZONTAL};
    Gtk::Button open_folder_{"打开所在文件夹"};
    Gtk::Button cancel_or_close_{"取消"};
};

}  // namespace rt
