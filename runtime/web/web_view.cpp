#include "runtime/web/web_view.h"

#include <algorithm>
#include <array>

#include "runtime/controls/accessibility.h"
#include "runtime/controls/asks_for_no_size.h"
#include "runtime/controls/key_modifiers.h"
#include "runtime/text/encoding.h"
#include "runtime/web/desktop.h"
#include "runtime/web/site_origin.h"

namespace rt {
namespace {

// Text-only zoom for the five text size steps.
constexpr std::array<double, 5> kTextZoomByStep{0.8, 0.9, 1.0, 1.2, 1.4};
constexpr int kDefaultTextSizeStep = 2;

// The mouse's side buttons, as X numbers them.
constexpr guint kBackButton = 8;
constexpr guint kForwardButton = 9;

// Begins what screen readers hear when a page has loaded, before its title.
constexpr const char* kPageLoadedMessage = "网页已载入：";

constexpr const char* kNoEngineMessage =
    "无法显示网页：本机缺少网页引擎的组件。\n请重新安装本程序后再试。";

// Stands where the pages would be: white like an empty view, with the reason.
std::unique_ptr<Gtk::Widget> make_no_engine_message() {
    auto message = std::make_unique<Gtk::Label>(kNoEngineMessage);
    message->set_justify(Gtk::JUSTIFY_CENTER);
    message->set_line_wrap(true);
    message->set_name("no-web-engine");
    return message;
}

}  // namespace

// The control's own box: white, asks for no size, gives its one child the
// whole of it. Focusable while it is empty, so that the tab order is the same
// before and after the engine arrives. Tells screen readers of page loads.
class EngineHolder : public Announcing, public AsksForNoSize<Gtk::Bin> {
  public:
    EngineHolder() : Glib::ObjectBase("TavikEngineHolder") {
        set_has_window(false);
        set_can_focus(true);
    }

    void hold(Gtk::Widget& child, bool focusable) {
        const bool had_focus = has_focus();
        add(child);
        child.show();
        set_can_focus(false);
        if (had_focus && focusable) child.grab_focus();
    }

  protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override {
        return Gtk::SIZE_REQUEST_CONSTANT_SIZE;
    }
    void on_size_allocate(Gtk::Allocation& allocation) override {
        set_allocation(allocation);
        if (Gtk::Widget* child = get_child(); child != nullptr && child->get_visible()) {
            child->size_allocate(allocation);
        }
    }
    bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
        cr->set_source_rgb(1, 1, 1);
        cr->paint();
        return Gtk::Bin::on_draw(cr);
    }
};

WebView::WebView(const char* likely_address)
    : holder_(std::make_unique<EngineHolder>()),
      text_size_step_(kDefaultTextSizeStep),
      likely_site_(site_origin(likely_address != nullptr ? likely_address : "")) {
    // After the frame that shows the window: the engine's libraries are then
    // loaded while the person is looking at the window, not before it.
    first_draw_ = holder_->signal_draw().connect(
        [this](const Cairo::RefPtr<Cairo::Context>&) {
            first_draw_.disconnect();
            pending_step_ = Glib::signal_idle().connect(
                [this] {
                    loader_.start([this] { attach_engine(false); });
                    return false;
                },
                Glib::PRIORITY_DEFAULT_IDLE);
            return false;
        },
        false);
}

WebView::~WebView() {
    first_draw_.disconnect();
    pending_step_.disconnect();
    if (holder_->get_child() != nullptr) holder_->remove();
    engine_.reset();
    if (Gtk::Container* parent = holder_->get_parent()) parent->remove(*holder_);
}

Gtk::Widget& WebView::widget() {
    return *holder_;
}

bool WebView::attach_engine(bool address_follows) {
    if (attach_tried_) return engine_ != nullptr;
    attach_tried_ = true;
    first_draw_.disconnect();
    pending_step_.disconnect();
    engine_ = loader_.create();
    if (!engine_) {
        no_engine_ = make_no_engine_message();
        holder_->hold(*no_engine_, false);
        return false;
    }
    holder_->hold(engine_->widget(), true);
    engine_->set_folder_opener(open_with_desktop);
    set_text_size_step(text_size_step_);
    engine_->watch_page_loads([this](const std::string& title) { tell_page_loaded(title); });
    engine_->watch_fullscreen([this](bool whole_screen) {
        if (on_fullscreen_changed) on_fullscreen_changed(whole_screen);
    });
    // Before the engine: the page never sees the side buttons, as in browsers
    // that go back on the press.
    engine_->widget().signal_button_press_event().connect(
        [this](GdkEventButton* button) { return act_on_button(*button); }, false);
    engine_->widget().signal_button_release_event().connect(
        [](GdkEventButton* button) {
            return button->button == kBackButton || button->button == kForwardButton;
        },
        false);
    // An empty document, not an address: the web process is then ready for
    // the first search, with a connection open to the site it will ask.
    // Starting it takes a while, so it waits for the input that came
    // meanwhile. The stored address stays empty.
    if (!address_follows) {
        pending_step_ = Glib::signal_idle().connect(
            [this] {
                engine_->start_web_process(likely_site_);
                return false;
            },
            Glib::PRIORITY_DEFAULT_IDLE);
    }
    return true;
}

void WebView::write_address(const char* address) {
    address_ = address != nullptr ? address : "";
    if (!attach_engine(true)) return;  // nothing can be shown; the message stays
    engine_->load(system_to_utf8(address_));
}

// Wherever the focus is, except on the view itself: its document frame, which
// takes the page's title as its name, is then read out by the new name, and a
// screen reader does not hear about a page it is reading.
void WebView::tell_page_loaded(const std::string& title) {
    if (engine_->widget().is_focus()) return;
    holder_->announce(kPageLoadedMessage + title);
}

void WebView::focus_page() {
    if (engine_) engine_->widget().grab_focus();
}

void WebView::give_key(GdkEventKey* key) {
    if (engine_) gtk_widget_event(engine_->widget().gobj(), reinterpret_cast<GdkEvent*>(key));
}

bool WebView::act_on_key(const GdkEventKey& key) {
    if (!engine_) return false;
    const guint modifiers = key_modifiers(key);
    const guint keyval = gdk_keyval_to_lower(key.keyval);
    const bool alt = modifiers == GDK_MOD1_MASK;
    // Backspace is left alone: going back on it loses what was typed into a
    // page's form when the focus has just left a text field.
    if ((alt && (keyval == GDK_KEY_Left || keyval == GDK_KEY_KP_Left)) ||
        (modifiers == 0 && keyval == GDK_KEY_Back)) {
        engine_->go_back();
    } else if ((alt && (keyval == GDK_KEY_Right || keyval == GDK_KEY_KP_Right)) ||
               (modifiers == 0 && keyval == GDK_KEY_Forward)) {
        engine_->go_forward();
    } else if ((modifiers == 0 && (keyval == GDK_KEY_F5 || keyval == GDK_KEY_Reload)) ||
               (modifiers == GDK_CONTROL_MASK && keyval == GDK_KEY_r)) {
        engine_->reload();
    } else {
        return false;
    }
    return true;
}

bool WebView::act_on_button(const GdkEventButton& button) {
    if (button.button != kBackButton && button.button != kForwardButton) return false;
    // After a quick second press GDK adds a double press: each press has
    // already made its step.
    if (button.type == GDK_BUTTON_PRESS) {
        if (button.button == kBackButton)
            engine_->go_back();
        else
            engine_->go_forward();
    }
    return true;
}

void WebView::set_text_size_step(int step) {
    text_size_step_ = std::clamp(step, 0, static_cast<int>(kTextZoomByStep.size()) - 1);
    if (engine_) engine_->set_text_zoom(kTextZoomByStep[text_size_step_]);
}

}  // namespace rt
