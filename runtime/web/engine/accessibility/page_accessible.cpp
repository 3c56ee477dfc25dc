#include "runtime/web/engine/accessibility/page_accessible.h"

namespace rt {
namespace {

// The socket the engine embeds the page's tree in (it asks the view's widget
// for its accessible object and embeds into that), with the view it stands for.
struct PageAccessible {
    AtkSocket socket;
    GtkWidget* view;  // none once the view is gone
};

struct PageAccessibleClass {
    AtkSocketClass socket;
};

// A view of this type keeps its accessible object, as GTK asks a widget for
// the same one each time (through the class's get_accessible, which is
// handed only the widget).
struct PageView {
    WebKitWebView view;
    AtkObject* accessible;  // made on the first ask; one reference held
};

AtkObjectClass* socket_class = nullptr;
GObjectClass* view_class = nullptr;

GtkWidget* view_of(AtkObject* object) {
    return reinterpret_cast<PageAccessible*>(object)->view;
}

void initialize(AtkObject* object, gpointer view) {
    socket_class->initialize(object, view);
    reinterpret_cast<PageAccessible*>(object)->view = GTK_WIDGET(view);
    atk_object_set_role(object, ATK_ROLE_DOCUMENT_FRAME);
}

// The page's title; a page without one (the empty view) leaves the name to
// the control around it.
const gchar* get_name(AtkObject* object) {
    if (const gchar* given = socket_class->get_name(object)) return given;
    GtkWidget* view = view_of(object);
    if (view == nullptr) return nullptr;
    const gchar* title = webkit_web_view_get_title(WEBKIT_WEB_VIEW(view));
    return title != nullptr && *title != '\0' ? title : nullptr;
}

// As a widget's accessible object has them, so that the view reads as usable.
AtkStateSet* ref_state_set(AtkObject* object) {
    AtkStateSet* states = socket_class->ref_state_set(object);
    GtkWidget* view = view_of(object);
    if (view == nullptr) {
        atk_state_set_add_state(states, ATK_STATE_DEFUNCT);
        return states;
    }
    if (gtk_widget_is_sensitive(view)) {
        atk_state_set_add_state(states, ATK_STATE_ENABLED);
        atk_state_set_add_state(states, ATK_STATE_SENSITIVE);
    }
    if (gtk_widget_get_can_focus(view)) atk_state_set_add_state(states, ATK_STATE_FOCUSABLE);
    if (gtk_widget_has_focus(view)) atk_state_set_add_state(states, ATK_STATE_FOCUSED);
    if (gtk_widget_get_visible(view)) {
        atk_state_set_add_state(states, ATK_STATE_VISIBLE);
        if (gtk_widget_get_mapped(view)) atk_state_set_add_state(states, ATK_STATE_SHOWING);
    }
    return states;
}

// The accessible object of the widget around the view, which may come after
// this one was made.
AtkObject* get_parent(AtkObject* object) {
    if (AtkObject* given = socket_class->get_parent(object)) return given;
    GtkWidget* view = view_of(object);
    GtkWidget* parent = view != nullptr ? gtk_widget_get_parent(view) : nullptr;
    return parent != nullptr ? gtk_widget_get_accessible(parent) : nullptr;
}

gint get_index_in_parent(AtkObject* object) {
    AtkObject* parent = atk_object_get_parent(object);
    if (parent == nullptr) return -1;
    const gint count = atk_object_get_n_accessible_children(parent);
    for (gint i = 0; i < count; ++i) {
        AtkObject* child = atk_object_ref_accessible_child(parent, i);
        const bool found = child == object;
        if (child != nullptr) g_object_unref(child);
        if (found) return i;
    }
    return -1;
}

void page_accessible_class_init(gpointer klass, gpointer) {
    socket_class = ATK_OBJECT_CLASS(g_type_class_peek_parent(klass));
    AtkObjectClass* object = ATK_OBJECT_CLASS(klass);
    object->initialize = initialize;
    object->get_name = get_name;
    object->ref_state_set = ref_state_set;
    object->get_parent = get_parent;
    object->get_index_in_parent = get_index_in_parent;
}

GType page_accessible_type() {
    static const GType type = g_type_register_static_simple(
        ATK_TYPE_SOCKET, g_intern_static_string("TavikPageAccessible"), sizeof(PageAccessibleClass),
        page_accessible_class_init, sizeof(PageAccessible), nullptr, static_cast<GTypeFlags>(0));
    return type;
}

void on_view_gone(gpointer accessible, GObject*) {
    reinterpret_cast<PageAccessible*>(accessible)->view = nullptr;
    atk_object_notify_state_change(ATK_OBJECT(accessible), ATK_STATE_DEFUNCT, TRUE);
}

// A new page's title renames the document frame, which a screen reader reads
// out when the focus is on it.
void on_title_changed(GObject*, GParamSpec*, gpointer accessible) {
    g_object_notify(G_OBJECT(accessible), "accessible-name");
}

// Made once per view and kept with it; a screen reader may hold it longer.
AtkObject* get_accessible(GtkWidget* view) {
    auto* page_view = reinterpret_cast<PageView*>(view);
    if (page_view->accessible != nullptr) return page_view->accessible;
    auto* accessible = ATK_OBJECT(g_object_new(page_accessible_type(), nullptr));
    atk_object_initialize(accessible, view);
    page_view->accessible = accessible;
    g_object_weak_ref(G_OBJECT(view), on_view_gone, accessible);
    g_signal_connect(view, "notify::title", G_CALLBACK(on_title_changed), accessible);
    return accessible;
}

// The view's weak references (on_view_gone) have run by now.
void finalize_view(GObject* view) {
    auto* page_view = reinterpret_cast<PageView*>(view);
    if (page_view->accessible != nullptr) g_object_unref(page_view->accessible);
    view_class->finalize(view);
}

void page_view_class_init(gpointer klass, gpointer) {
    view_class = G_OBJECT_CLASS(g_type_class_peek_parent(klass));
    G_OBJECT_CLASS(klass)->finalize = finalize_view;
    GTK_WIDGET_CLASS(klass)->get_accessible = get_accessible;
}

}  // namespace

GType page_view_type() {
    static const GType type = g_type_register_static_simple(
        WEBKIT_TYPE_WEB_VIEW, g_intern_static_string("TavikPageView"), sizeof(WebKitWebViewClass),
        page_view_class_init, sizeof(PageView), nullptr, static_cast<GTypeFlags>(0));
    return type;
}

}  // namespace rt
