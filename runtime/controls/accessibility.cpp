/*
 * Gives the run time's self-drawn controls ATK accessible objects, and lets containers announce
 * messages to screen readers. For each AccessibleRole, one GType is registered on first use. It
 * derives from the toolkit's widget or container accessible type, and its class hooks set the
 * role, fall back to the control's spoken_name for the name, and add the visited state, the link
 * action or the image interface. PresentedAs installs that type when the widget class is set up.
 * Announcing installs a container type whose children gain one extra Notice info bar, kept as
 * object data on the container and shown again for each message.
 */
#include "runtime/controls/accessibility.h"

#include <gtk/gtk-a11y.h>

#include <algorithm>

namespace rt {
namespace {

// The drawn control behind an accessible object; none once the control is
// gone or while it is being taken down.
Presented* presented(gpointer accessible) {
    GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(accessible));
    if (widget == nullptr) return nullptr;
    // Null when the widget has no C++ wrapper or its wrapper is not a Presented; the cast goes
    // through Glib::ObjectBase because Presented is a separate base of the control.
    return dynamic_cast<Presented*>(Glib::ObjectBase::_get_current_wrapper(G_OBJECT(widget)));
}

AtkRole atk_role(AccessibleRole role) {
    switch (role) {
        case AccessibleRole::label:
            return ATK_ROLE_LABEL;
        case AccessibleRole::link:
            return ATK_ROLE_LINK;
        case AccessibleRole::image:
            return ATK_ROLE_IMAGE;
    }
    // Reached only for a value outside the enumeration, since the switch has no default.
    return ATK_ROLE_UNKNOWN;
}

// Labels and links are drawn on event boxes, whose class wants an accessible
// type derived from the container one; pictures are plain widgets.
GType parent_type(AccessibleRole role) {
    return role == AccessibleRole::image ? gtk_widget_accessible_get_type()
                                         : gtk_container_accessible_get_type();
}

// The accessible type of one role: the toolkit's accessible object of the
// widget, with the role, the control's text as the name unless one was set,
// and the interfaces of the role.
template <AccessibleRole role>
struct DrawnAccessible {
    // One per role, because the template is instantiated per role; set in class_init and used by
    // every hook to chain to the toolkit's behaviour first.
    static inline AtkObjectClass* parent = nullptr;

    static void class_init(gpointer klass, gpointer) {
        // The parent class is the one parent_type chose for this role, so the hooks chain to the
        // widget or container accessible class.
        parent = ATK_OBJECT_CLASS(g_type_class_peek_parent(klass));
        AtkObjectClass* object = ATK_OBJECT_CLASS(klass);
        object->initialize = initialize;
        object->get_name = get_name;
        object->ref_state_set = ref_state_set;
    }

    static void initialize(AtkObject* object, gpointer widget) {
        // The parent's initialize runs first, so the role set after it is the one kept.
        parent->initialize(object, widget);
        atk_object_set_role(object, atk_role(role));
    }

    static const gchar* get_name(AtkObject* object) {
        // A name set explicitly, for example through set_accessible_name or relate_label, wins.
        // The fallback returns the control's own string, which is valid only while the control
        // lives and its text is unchanged.
        if (const gchar* given = parent->get_name(object)) return given;
        const Presented* control = presented(object);
        return control != nullptr ? control->spoken_name().c_str() : nullptr;
    }

    static AtkStateSet* ref_state_set(AtkObject* object) {
        AtkStateSet* states = parent->ref_state_set(object);
        const Presented* control = presented(object);
        // The role test is fixed per instantiation, so only the link type ever reports visited.
        if (role == AccessibleRole::link && control != nullptr && control->visited())
            atk_state_set_add_state(states, ATK_STATE_VISITED);
        return states;
    }
};

// The link's one action, named as the toolkit names a button's.
void init_link_action(gpointer interface, gpointer) {
    auto* action = static_cast<AtkActionIface*>(interface);
    action->get_n_actions = [](AtkAction*) -> gint { return 1; };
    // Returns FALSE for any index but 0, for a control that is gone, or when activate_soon
    // refuses. The click itself runs later from the event loop.
    action->do_action = [](AtkAction* link, gint index) -> gboolean {
        Presented* control = presented(link);
        if (index != 0 || control == nullptr) return FALSE;
        return control->activate_soon() ? TRUE : FALSE;
    };
    action->get_name = [](AtkAction*, gint index) -> const gchar* {
        return index == 0 ? "click" : nullptr;
    };
    action->get_localized_name = [](AtkAction*, gint index) -> const gchar* {
        // The localized name and description are fixed strings, not looked up through a
        // translation catalogue.
        return index == 0 ? "点击" : nullptr;
    };
    action->get_description = [](AtkAction*, gint index) -> const gchar* {
        return index == 0 ? "用浏览器打开链接的地址" : nullptr;
    };
}

// The picture's description is what it shows; its place and size are the box's.
void init_image(gpointer interface, gpointer) {
    auto* image = static_cast<AtkImageIface*>(interface);
    image->get_image_description = [](AtkImage* picture) -> const gchar* {
        const Presented* control = presented(picture);
        return control != nullptr ? control->spoken_name().c_str() : nullptr;
    };
    image->get_image_size = [](AtkImage* picture, gint* width, gint* height) {
        // Both sizes are -1 once the widget is gone, which is ATK's value for a size that cannot
        // be obtained.
        GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(picture));
        *width = widget != nullptr ? gtk_widget_get_allocated_width(widget) : -1;
        *height = widget != nullptr ? gtk_widget_get_allocated_height(widget) : -1;
    };
    image->get_image_position = [](AtkImage* picture, gint* x, gint* y, AtkCoordType coords) {
        // The position comes from the component extents in the requested coordinate system; width
        // and height are not wanted, so null is passed for them.
        atk_component_get_extents(ATK_COMPONENT(picture), x, y, nullptr, nullptr, coords);
    };
}

// Copies the parent's class and instance sizes from g_type_query because the derived type adds no
// fields. The role's class_init installs the hooks, and the interface is added only when an init
// function is given.
template <AccessibleRole role>
GType register_type(const char* name, GInterfaceInitFunc interface_init, GType interface_type) {
    GType parent = parent_type(role);
    GTypeQuery query;
    g_type_query(parent, &query);
    GType type = g_type_register_static_simple(
        parent, g_intern_static_string(name), query.class_size, DrawnAccessible<role>::class_init,
        query.instance_size, nullptr, static_cast<GTypeFlags>(0));
    if (interface_init != nullptr) {
        const GInterfaceInfo info{interface_init, nullptr, nullptr};
        g_type_add_interface_static(type, interface_type, &info);
    }
    return type;
}

// Each type is registered on first use and cached in a function-local static, so a name is never
// registered twice. C++ makes that initialisation thread-safe.
GType accessible_type(AccessibleRole role) {
    switch (role) {
        case AccessibleRole::label: {
            static const GType type =
                register_type<AccessibleRole::label>("TavikLabelAccessible", nullptr, 0);
            return type;
        }
        case AccessibleRole::link: {
            static const GType type = register_type<AccessibleRole::link>(
                "TavikLinkAccessible", init_link_action, ATK_TYPE_ACTION);
            return type;
        }
        case AccessibleRole::image: {
            static const GType type = register_type<AccessibleRole::image>(
                "TavikImageAccessible", init_image, ATK_TYPE_IMAGE);
            return type;
        }
    }
    // Only for a value outside the enumeration; no type is registered then.
    return G_TYPE_INVALID;
}

// The info bar of an Announcing control: no widget of its own, made with the
// control's first message and showing from then on. It keeps no reference to
// the control's accessible object, which keeps it.
struct Notice {
    // Must be the first member, because the hooks cast an AtkObject pointer straight to a Notice
    // pointer.
    AtkObject object;
    AtkObject* container;  // none once that is gone
    // FALSE from creation, since GObject zeroes new instances, until the first announce.
    gboolean shown;
};

struct NoticeClass {
    AtkObjectClass object;
};

constexpr const char* kNoticeKey = "tavik-notice";
// Both parent classes are captured in their class_init functions and used to chain to the default
// behaviour.
AtkObjectClass* notice_parent = nullptr;
AtkObjectClass* announcing_parent = nullptr;

Notice* notice_of(AtkObject* container) {
    return static_cast<Notice*>(g_object_get_data(G_OBJECT(container), kNoticeKey));
}

AtkStateSet* notice_states(AtkObject* object) {
    AtkStateSet* states = notice_parent->ref_state_set(object);
    // While hidden, only the parent's states are reported; while shown, the bar also reports
    // enabled, sensitive, visible and showing.
    if (reinterpret_cast<Notice*>(object)->shown) {
        for (AtkStateType state :
             {ATK_STATE_ENABLED, ATK_STATE_SENSITIVE, ATK_STATE_VISIBLE, ATK_STATE_SHOWING})
            atk_state_set_add_state(states, state);
    }
    return states;
}

AtkObject* notice_parent_object(AtkObject* object) {
    return reinterpret_cast<Notice*>(object)->container;
}

// After the control's children.
gint notice_index(AtkObject* object) {
    AtkObject* container = reinterpret_cast<Notice*>(object)->container;
    // The notice is counted by announcing_children, so it is the last child. For example, with 3
    // own children the count is 4 and the index is 3.
    return container != nullptr ? atk_object_get_n_accessible_children(container) - 1 : -1;
}

void notice_class_init(gpointer klass, gpointer) {
    notice_parent = ATK_OBJECT_CLASS(g_type_class_peek_parent(klass));
    AtkObjectClass* object = ATK_OBJECT_CLASS(klass);
    object->ref_state_set = notice_states;
    object->get_parent = notice_parent_object;
    object->get_index_in_parent = notice_index;
}

GType notice_type() {
    // Instance size is sizeof(Notice), so container and shown live after the AtkObject in the same
    // instance.
    static const GType type = g_type_register_static_simple(
        ATK_TYPE_OBJECT, g_intern_static_string("TavikNoticeAccessible"), sizeof(NoticeClass),
        notice_class_init, sizeof(Notice), nullptr, static_cast<GTypeFlags>(0));
    return type;
}

Notice* make_notice(AtkObject* container) {
    auto* notice = static_cast<Notice*>(g_object_new(notice_type(), nullptr));
    atk_object_set_role(&notice->object, ATK_ROLE_INFO_BAR);
    notice->container = container;
    // The reference from g_object_new passes to the container's data. When the data is dropped,
    // the back pointer is cleared before the unref, so a notice still held elsewhere no longer
    // points at the container.
    g_object_set_data_full(G_OBJECT(container), kNoticeKey, notice, [](gpointer made) {
        auto* notice = static_cast<Notice*>(made);
        notice->container = nullptr;
        g_object_unref(notice);
    });
    return notice;
}

gint announcing_children(AtkObject* object) {
    // Adds one child once a notice exists; before the first announce, the toolkit's count stands
    // alone.
    return announcing_parent->get_n_children(object) + (notice_of(object) != nullptr ? 1 : 0);
}

AtkObject* announcing_child(AtkObject* object, gint index) {
    const gint own = announcing_parent->get_n_children(object);
    // Indexes below the toolkit's count go to the toolkit. The next index is the notice, returned
    // with a new reference as ref_child requires; any other index gives null.
    if (index < own) return announcing_parent->ref_child(object, index);
    Notice* notice = notice_of(object);
    return index == own && notice != nullptr ? ATK_OBJECT(g_object_ref(notice)) : nullptr;
}

void announcing_class_init(gpointer klass, gpointer) {
    announcing_parent = ATK_OBJECT_CLASS(g_type_class_peek_parent(klass));
    AtkObjectClass* object = ATK_OBJECT_CLASS(klass);
    object->get_n_children = announcing_children;
    object->ref_child = announcing_child;
}

GType announcing_type() {
    static const GType type = [] {
        // Derives from the container accessible type with the parent's sizes, as register_type
        // does for the drawn roles.
        GType parent = gtk_container_accessible_get_type();
        GTypeQuery query;
        g_type_query(parent, &query);
        return g_type_register_static_simple(
            parent, g_intern_static_string("TavikAnnouncingAccessible"), query.class_size,
            announcing_class_init, query.instance_size, nullptr, static_cast<GTypeFlags>(0));
    }();
    return type;
}

void set_announcing_type(void* widget_class, void*) {
    gtk_widget_class_set_accessible_type(GTK_WIDGET_CLASS(widget_class), announcing_type());
}

void set_accessible_type(void* widget_class, void* role) {
    // Runs when the widget class is set up through ExtraClassInit; the role arrives as an int
    // packed into the data pointer by the PresentedAs constructor.
    gtk_widget_class_set_accessible_type(
        GTK_WIDGET_CLASS(widget_class),
        accessible_type(static_cast<AccessibleRole>(GPOINTER_TO_INT(role))));
}

}  // namespace

PresentedAs::PresentedAs(AccessibleRole role)
    : Glib::ExtraClassInit(set_accessible_type, GINT_TO_POINTER(static_cast<int>(role))) {}

Announcing::Announcing() : Glib::ExtraClassInit(set_announcing_type) {}

// The bar hides and appears again with each message, so that even the same
// message twice is read out twice.
void Announcing::announce(const std::string& message) {
    // Asking for the accessible object creates it, so the first announce makes it even if no
    // screen reader has asked yet.
    AtkObject* container = gtk_widget_get_accessible(GTK_WIDGET(gobj()));
    Notice* notice = notice_of(container);
    if (notice == nullptr) {
        notice = make_notice(container);
        // notice_of now finds the notice, so the count includes it and count minus one is its
        // index. For example, 2 own children give a count of 3 and index 2.
        g_signal_emit_by_name(container, "children-changed::add",
                              atk_object_get_n_accessible_children(container) - 1, notice);
    }
    if (notice->shown) {
        notice->shown = FALSE;
        atk_object_notify_state_change(&notice->object, ATK_STATE_SHOWING, FALSE);
    }
    // The name is set while the bar is hidden, and showing turns TRUE last, so the state change
    // arrives with the new text already in place.
    atk_object_set_name(&notice->object, message.c_str());
    notice->shown = TRUE;
    atk_object_notify_state_change(&notice->object, ATK_STATE_SHOWING, TRUE);
}

// Trims spaces, tabs, carriage returns and newlines at both ends, then copies the rest. A carriage
// return followed by a newline is dropped, and a lone one becomes a newline; for example, "
// a\r\nb\rc " becomes "a\nb\nc".
std::string spoken_text(std::string_view drawn) {
    constexpr std::string_view kSpace = " \t\r\n";
    // On all-space text find_first_not_of gives npos; the min with size then removes everything.
    drawn.remove_prefix(std::min(drawn.find_first_not_of(kSpace), drawn.size()));
    // On empty text npos + 1 wraps to 0, so nothing more is removed. For "ab  " the last kept
    // index is 1, so 4 - 2 = 2 characters go.
    drawn.remove_suffix(drawn.size() - (drawn.find_last_not_of(kSpace) + 1));
    std::string spoken;
    spoken.reserve(drawn.size());
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        if (drawn[i] != '\r') {
            spoken += drawn[i];
        } else if (i + 1 == drawn.size() || drawn[i + 1] != '\n') {
            spoken += '\n';
        }
    }
    return spoken;
}

void set_accessible_name(Gtk::Widget& control, const char* name) {
    // Null and empty names are ignored, so an existing name stays.
    if (name == nullptr || *name == '\0') return;
    atk_object_set_name(gtk_widget_get_accessible(control.gobj()), name);
}

void relate_label(Gtk::Widget& label, Gtk::Widget& control) {
    AtkObject* label_object = gtk_widget_get_accessible(label.gobj());
    AtkObject* control_object = gtk_widget_get_accessible(control.gobj());
    // Relations are added in both directions, so assistive technologies can go from either object
    // to the other.
    atk_object_add_relationship(control_object, ATK_RELATION_LABELLED_BY, label_object);
    atk_object_add_relationship(label_object, ATK_RELATION_LABEL_FOR, control_object);
    const gchar* name = atk_object_get_name(control_object);
    // The label's text is copied only when the control has no name, so a name set earlier wins.
    if (name == nullptr || *name == '\0')
        atk_object_set_name(control_object, atk_object_get_name(label_object));
}

}  // namespace rt
