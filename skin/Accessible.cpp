#include "skin/Accessible.h"

#include "lang/TextIds.h"
#include "lang/ZemLanguage.h"
#include "skin/AButton.h"
#include "text/Utils.h"
#include "text/WxText.h"

#include <wx/control.h>
#include <wx/event.h>
#include <wx/stattext.h>
#include <wx/tooltip.h>
#include <wx/window.h>

#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>

#include <string>
#include <utility>
#include <vector>

namespace {

/// Under this name a widget keeps the accessible we made for it.
const char* const kOwnAccessible = "qm-own-accessible";
/// Under this name a widget keeps how to make its accessible when a reader first asks.
const char* const kAccessibleAnswer = "qm-accessible-answer";

struct LaterAccessible {
    AccessibleAnswer answer;
    void* owner;
};

using AccessibleGetter = AtkObject* (*)(GtkWidget*);

/// Widget classes whose accessible getter asks first for one of ours, with their own getter.
std::vector<std::pair<GType, AccessibleGetter>>& PatchedClasses() {
    static std::vector<std::pair<GType, AccessibleGetter>> classes;
    return classes;
}

/// The accessible we made (or make now) for the widget, else what its class would give.
AtkObject* OwnOrClassAccessible(GtkWidget* widget) {
    if (gpointer own = g_object_get_data(G_OBJECT(widget), kOwnAccessible)) return ATK_OBJECT(own);
    if (auto* later = static_cast<LaterAccessible*>(g_object_get_data(G_OBJECT(widget), kAccessibleAnswer)))
        if (AtkObject* made = later->answer(later->owner)) return made;
    // A class made after the routing inherited it: the nearest routed class's own getter is its own.
    for (GType type = G_OBJECT_TYPE(widget); type; type = g_type_parent(type))
        for (const auto& [patched, getter] : PatchedClasses())
            if (patched == type) return getter(widget);
    return nullptr;
}

/// The toolkit picks a widget's accessible type per class and keeps what it made out of reach,
/// so the class's getter is routed (once per class) through one that answers with ours where a
/// widget has one; every other widget of the class gets what it always got.
void RouteClassGetter(GtkWidget* widget) {
    auto* widgetClass = GTK_WIDGET_GET_CLASS(widget);
    if (widgetClass->get_accessible == OwnOrClassAccessible) return;
    PatchedClasses().emplace_back(G_OBJECT_TYPE(widget), widgetClass->get_accessible);
    widgetClass->get_accessible = OwnOrClassAccessible;
}

void DropOwnAccessible(GtkWidget* widget, gpointer) {
    gpointer own = g_object_steal_data(G_OBJECT(widget), kOwnAccessible);
    if (!own) return;
    // A reader holding on to it learns that the widget is gone (the defunct state).
    gtk_accessible_set_widget(GTK_ACCESSIBLE(own), nullptr);
    g_object_unref(own);
}

/// Makes `accessible` the widget's own from now on.
void InstallAccessible(GtkWidget* widget, AtkObject* accessible) {
    RouteClassGetter(widget);
    DropOwnAccessible(widget, nullptr);
    g_object_set_data_full(G_OBJECT(widget), kOwnAccessible, accessible, g_object_unref);
    atk_object_initialize(accessible, widget);
    g_signal_connect(widget, "destroy", G_CALLBACK(DropOwnAccessible), nullptr);
}

void ReplaceText(gchar** slot, const wxString& text) {
    g_free(*slot);
    *slot = g_strdup(text.utf8_str().data());
}

}  // namespace

void AnswerAccessibleWith(GtkWidget* widget, AccessibleAnswer answer, void* owner) {
    if (!widget) return;
    if (!answer) {
        g_object_set_data(G_OBJECT(widget), kAccessibleAnswer, nullptr);
        return;
    }
    RouteClassGetter(widget);
    g_object_set_data_full(G_OBJECT(widget), kAccessibleAnswer, new LaterAccessible{answer, owner},
                           [](gpointer later) { delete static_cast<LaterAccessible*>(later); });
}

// ---- the image button ---------------------------------------------------------------------------

extern "C" {

struct QmButtonAccessible {
    GtkContainerAccessible parent;
    AButton* button;
    gchar* name;  // the last name handed out, kept alive for the caller
    gchar* notedName;
    gboolean notedEnabled;
    gboolean notedChecked;
};

struct QmButtonAccessibleClass {
    GtkContainerAccessibleClass parentClass;
};

static void qm_button_accessible_action_init(AtkActionIface* iface);

G_DEFINE_TYPE_WITH_CODE(QmButtonAccessible, qm_button_accessible, GTK_TYPE_CONTAINER_ACCESSIBLE,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_ACTION, qm_button_accessible_action_init))

}  // extern "C"

namespace {

QmButtonAccessible* ButtonAccessibleOf(GtkWidget* widget) {
    auto* object = static_cast<GObject*>(g_object_get_data(G_OBJECT(widget), kOwnAccessible));
    if (!object || !G_TYPE_CHECK_INSTANCE_TYPE(object, qm_button_accessible_get_type())) return nullptr;
    return reinterpret_cast<QmButtonAccessible*>(object);
}

QmButtonAccessible* Self(gpointer object) { return reinterpret_cast<QmButtonAccessible*>(object); }

/// The caption as one line, or else the tool tip.
wxString ButtonName(const AButton& button) {
    wxString name = button.m_label;
    name.Replace("\n", " ");
    name.Trim(true).Trim(false);
    if (name.empty()) name = button.GetToolTipText();
    return name;
}

bool ButtonChecked(const AButton& button) { return button.IsTwoState() && button.IsSelected(); }

const gchar* ButtonGetName(AtkObject* object) {
    // A name set from outside comes first, as for every other widget.
    const gchar* given = ATK_OBJECT_CLASS(qm_button_accessible_parent_class)->get_name(object);
    if (given && *given) return given;
    QmButtonAccessible* self = Self(object);
    if (!self->button) return given;
    ReplaceText(&self->name, ButtonName(*self->button));
    return self->name;
}

AtkRole ButtonGetRole(AtkObject* object) {
    const AButton* button = Self(object)->button;
    return button && button->IsTwoState() ? ATK_ROLE_TOGGLE_BUTTON : ATK_ROLE_PUSH_BUTTON;
}

AtkStateSet* ButtonRefStateSet(AtkObject* object) {
    AtkStateSet* states = ATK_OBJECT_CLASS(qm_button_accessible_parent_class)->ref_state_set(object);
    const AButton* button = Self(object)->button;
    if (!button) return states;
    // The widget stays sensitive while the button is greyed (it still sees the mouse); a reader
    // must hear it as greyed all the same.
    if (!button->IsButtonEnabled()) {
        for (AtkStateType state : {ATK_STATE_ENABLED, ATK_STATE_SENSITIVE, ATK_STATE_FOCUSABLE, ATK_STATE_FOCUSED})
            atk_state_set_remove_state(states, state);
    }
    if (button->IsTwoState()) {
        atk_state_set_add_state(states, ATK_STATE_CHECKABLE);
        if (ButtonChecked(*button)) atk_state_set_add_state(states, ATK_STATE_CHECKED);
    }
    return states;
}

void ButtonFinalize(GObject* object) {
    g_free(Self(object)->name);
    g_free(Self(object)->notedName);
    G_OBJECT_CLASS(qm_button_accessible_parent_class)->finalize(object);
}

gint ButtonActionCount(AtkAction*) { return 1; }

const gchar* ButtonActionName(AtkAction*, gint index) { return index == 0 ? "press" : nullptr; }

gboolean ButtonDoAction(AtkAction* action, gint index) {
    AButton* button = Self(action)->button;
    if (index != 0 || !button || !button->IsButtonEnabled() || !button->GetParent()) return FALSE;
    // The same event a click sends, queued so that the reader's call returns first.
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    wxQueueEvent(button->GetParent()->GetEventHandler(), click.Clone());
    return TRUE;
}

}  // namespace

extern "C" {

static void qm_button_accessible_class_init(QmButtonAccessibleClass* klass) {
    AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
    atk->get_name = ButtonGetName;
    atk->get_role = ButtonGetRole;
    atk->ref_state_set = ButtonRefStateSet;
    G_OBJECT_CLASS(klass)->finalize = ButtonFinalize;
}

static void qm_button_accessible_init(QmButtonAccessible*) {}

static void qm_button_accessible_action_init(AtkActionIface* iface) {
    iface->get_n_actions = ButtonActionCount;
    iface->get_name = ButtonActionName;
    iface->get_localized_name = ButtonActionName;
    iface->do_action = ButtonDoAction;
}

}  // extern "C"

void AttachButtonAccessible(AButton* button) {
    auto* widget = static_cast<GtkWidget*>(button->GetHandle());
    if (!widget) return;
    auto* accessible = static_cast<QmButtonAccessible*>(
        g_object_new(qm_button_accessible_get_type(), "widget", widget, nullptr));
    accessible->button = button;
    accessible->notedEnabled = button->IsButtonEnabled();
    accessible->notedChecked = ButtonChecked(*button);
    InstallAccessible(widget, ATK_OBJECT(accessible));
}

void DetachButtonAccessible(AButton* button) {
    auto* widget = static_cast<GtkWidget*>(button->GetHandle());
    if (QmButtonAccessible* accessible = widget ? ButtonAccessibleOf(widget) : nullptr) accessible->button = nullptr;
}

void NoteButtonChanges(AButton* button) {
    auto* widget = static_cast<GtkWidget*>(button->GetHandle());
    QmButtonAccessible* accessible = widget ? ButtonAccessibleOf(widget) : nullptr;
    if (!accessible) return;
    AtkObject* object = ATK_OBJECT(accessible);
    const wxString name = ButtonName(*button);
    if (!accessible->notedName || wxString::FromUTF8(accessible->notedName) != name) {
        ReplaceText(&accessible->notedName, name);
        g_object_notify(G_OBJECT(object), "accessible-name");
    }
    const gboolean enabled = button->IsButtonEnabled();
    if (enabled != accessible->notedEnabled) {
        accessible->notedEnabled = enabled;
        for (AtkStateType state : {ATK_STATE_ENABLED, ATK_STATE_SENSITIVE, ATK_STATE_FOCUSABLE})
            atk_object_notify_state_change(object, state, enabled);
    }
    const gboolean checked = ButtonChecked(*button);
    if (checked != accessible->notedChecked) {
        accessible->notedChecked = checked;
        atk_object_notify_state_change(object, ATK_STATE_CHECKED, checked);
    }
}

// ---- labels and names ---------------------------------------------------------------------------

namespace {

void CollectFocusable(GtkWidget* widget, gpointer data) {
    auto* found = static_cast<std::vector<GtkWidget*>*>(data);
    if (gtk_widget_get_can_focus(widget)) found->push_back(widget);
    if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), CollectFocusable, data);
}

/// The window's own widget and, inside it, what takes the keyboard: the entry of a combo box,
/// the text view of a scrolled text field. A reader lands on those.
std::vector<GtkWidget*> ReaderWidgets(wxWindow* window) {
    std::vector<GtkWidget*> widgets;
    auto* handle = static_cast<GtkWidget*>(window ? window->GetHandle() : nullptr);
    if (!handle) return widgets;
    widgets.push_back(handle);
    if (GTK_IS_CONTAINER(handle)) gtk_container_forall(GTK_CONTAINER(handle), CollectFocusable, &widgets);
    return widgets;
}

wxString LabelTextOf(wxWindow* label) {
    wxString text = wxControl::RemoveMnemonics(label->GetLabel());
    text.Replace("\n", " ");
    return text.Trim(true).Trim(false);
}

}  // namespace

void NameForReaders(wxWindow* window, const wxString& name) {
    for (GtkWidget* widget : ReaderWidgets(window))
        atk_object_set_name(gtk_widget_get_accessible(widget), name.utf8_str().data());
}

void LabelFieldBy(wxWindow* field, wxWindow* label) {
    if (!field || !label) return;
    NameForReaders(field, LabelTextOf(label));
    auto* labelWidget = static_cast<GtkWidget*>(label->GetHandle());
    if (!labelWidget) return;
    AtkObject* labelAccessible = gtk_widget_get_accessible(labelWidget);
    for (GtkWidget* widget : ReaderWidgets(field)) {
        AtkObject* accessible = gtk_widget_get_accessible(widget);
        // Both calls leave a relation that is already there alone.
        atk_object_add_relationship(accessible, ATK_RELATION_LABELLED_BY, labelAccessible);
        atk_object_add_relationship(labelAccessible, ATK_RELATION_LABEL_FOR, accessible);
    }
}

wxString PositionOfLengthText(long positionSeconds, long lengthSeconds) {
    std::string text = g_language.GetString(kText_PositionOfLength);
    const std::pair<std::string, std::string> fields[] = {
        {"{position}", Utils::ToShortTime(static_cast<int>(positionSeconds))},
        {"{length}", Utils::ToShortTime(static_cast<int>(lengthSeconds))}};
    for (const auto& [field, time] : fields) {
        const size_t at = text.find(field);
        if (at != std::string::npos) text.replace(at, field.size(), time);
    }
    return ToWx(text);
}

// ---- sliders ------------------------------------------------------------------------------------

extern "C" {

struct QmSliderAccessible {
    GtkScaleAccessible parent;
    std::function<wxString()>* valueText;
};

struct QmSliderAccessibleClass {
    GtkScaleAccessibleClass parentClass;
};

static void qm_slider_accessible_value_init(AtkValueIface* iface);

G_DEFINE_TYPE_WITH_CODE(QmSliderAccessible, qm_slider_accessible, GTK_TYPE_SCALE_ACCESSIBLE,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_VALUE, qm_slider_accessible_value_init))

}  // extern "C"

namespace {

AtkValueIface* g_scaleValue = nullptr;  // the scale's own answers

QmSliderAccessible* Slider(gpointer object) { return reinterpret_cast<QmSliderAccessible*>(object); }

wxString SliderText(gpointer object) {
    QmSliderAccessible* self = Slider(object);
    if (!self->valueText || !*self->valueText || !gtk_accessible_get_widget(GTK_ACCESSIBLE(object)))
        return wxString();
    return (*self->valueText)();
}

void SliderValueAndText(AtkValue* object, gdouble* value, gchar** text) {
    gchar* own = nullptr;
    if (g_scaleValue && g_scaleValue->get_value_and_text) {
        g_scaleValue->get_value_and_text(object, value, &own);
    } else if (GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(object)); widget && GTK_IS_RANGE(widget)) {
        *value = gtk_range_get_value(GTK_RANGE(widget));
    }
    const wxString described = SliderText(object);
    if (described.empty()) {
        if (text) *text = own;
        else g_free(own);
        return;
    }
    g_free(own);
    if (text) *text = g_strdup(described.utf8_str().data());
}

AtkAttributeSet* SliderAttributes(AtkObject* object) {
    AtkAttributeSet* attributes = ATK_OBJECT_CLASS(qm_slider_accessible_parent_class)->get_attributes(object);
    // Readers that look for a value's text among the attributes (as for web pages) find it too.
    const wxString described = SliderText(object);
    if (described.empty()) return attributes;
    auto* attribute = static_cast<AtkAttribute*>(g_malloc(sizeof(AtkAttribute)));
    attribute->name = g_strdup("valuetext");
    attribute->value = g_strdup(described.utf8_str().data());
    return g_slist_prepend(attributes, attribute);
}

void SliderFinalize(GObject* object) {
    delete Slider(object)->valueText;
    G_OBJECT_CLASS(qm_slider_accessible_parent_class)->finalize(object);
}

}  // namespace

extern "C" {

static void qm_slider_accessible_class_init(QmSliderAccessibleClass* klass) {
    ATK_OBJECT_CLASS(klass)->get_attributes = SliderAttributes;
    G_OBJECT_CLASS(klass)->finalize = SliderFinalize;
}

static void qm_slider_accessible_init(QmSliderAccessible*) {}

static void qm_slider_accessible_value_init(AtkValueIface* iface) {
    // The copy handed in holds the scale's own answers; keep them for the number.
    static AtkValueIface scale = *iface;
    g_scaleValue = &scale;
    iface->get_value_and_text = SliderValueAndText;
}

}  // extern "C"

namespace {

void FindRange(GtkWidget* widget, gpointer data) {
    auto** found = static_cast<GtkWidget**>(data);
    if (*found) return;
    if (GTK_IS_SCALE(widget)) *found = widget;
    else if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), FindRange, data);
}

}  // namespace

void DescribeSliderValue(wxWindow* slider, std::function<wxString()> valueText) {
    auto* handle = static_cast<GtkWidget*>(slider ? slider->GetHandle() : nullptr);
    if (!handle) return;
    GtkWidget* scale = nullptr;
    FindRange(handle, &scale);
    if (!scale) return;
    auto* accessible =
        static_cast<QmSliderAccessible*>(g_object_new(qm_slider_accessible_get_type(), "widget", scale, nullptr));
    accessible->valueText = new std::function<wxString()>(std::move(valueText));
    InstallAccessible(scale, ATK_OBJECT(accessible));
}
