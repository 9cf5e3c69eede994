// What a screen reader learns of drawn buttons, labelled fields and sliders, read through the
// toolkit's accessibility objects in this process (no reader bus needed).
#include "lang/ZemLanguage.h"
#include "skin/AButton.h"
#include "skin/Accessible.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <gtk/gtk.h>

#include <string>

namespace {

// The ATK object that GTK attaches to the window's native widget, which is the object a screen
// reader queries.
AtkObject* AccessibleOf(wxWindow* window) {
    return gtk_widget_get_accessible(static_cast<GtkWidget*>(window->GetHandle()));
}

std::string NameOf(AtkObject* accessible) {
    const gchar* name = atk_object_get_name(accessible);
    // atk_object_get_name may return null when no name is set; that becomes an empty string so it
    // can be compared.
    return name ? name : "";
}

bool HasState(AtkObject* accessible, AtkStateType state) {
    // The state set comes back as a new reference and is released after the lookup.
    AtkStateSet* states = atk_object_ref_state_set(accessible);
    const bool has = atk_state_set_contains_state(states, state);
    g_object_unref(states);
    return has;
}

// True when field has a labelled-by relation among whose targets is label; only the relation set
// is a held reference, and the relation and its target array are read from it.
bool LabelledBy(AtkObject* field, AtkObject* label) {
    AtkRelationSet* relations = atk_object_ref_relation_set(field);
    AtkRelation* relation = atk_relation_set_get_relation_by_type(relations, ATK_RELATION_LABELLED_BY);
    bool found = false;
    if (relation) {
        GPtrArray* targets = atk_relation_get_target(relation);
        // Uses |= so that every target is scanned and any match sets found.
        for (guint index = 0; index < targets->len; ++index) found |= g_ptr_array_index(targets, index) == label;
    }
    g_object_unref(relations);
    return found;
}

struct Host {
    // A shown frame gives the controls realized GTK widgets; the destructor uses Destroy, so wx
    // deletes the frame later rather than at once.
    Host() : frame(new wxFrame(nullptr, wxID_ANY, "test", wxPoint(10, 10), wxSize(500, 300))) { frame->Show(); }
    ~Host() { frame->Destroy(); }
    wxFrame* frame;
};

}  // namespace

TEST(ButtonAccessible, reads_as_a_push_button_named_by_caption_or_tip_and_greyed_when_disabled) {
    Host host;
    struct Case {
        const char* caption;
        const char* tip;
        const char* name;
    };
    const Case cases[] = {
        {"Encode", "", "Encode"},
        {"Add", "Add files", "Add"},               // the caption is what the button shows
        {"", "Take a snapshot", "Take a snapshot"},  // a picture only: its tip
        {"Two\nlines", "", "Two lines"},
    };
    for (const Case& c : cases) {
        // Each button is created and destroyed within its loop pass, so every case reads a fresh
        // accessible.
        auto* button = new AButton(host.frame, wxID_ANY, wxPoint(0, 0), wxSize(48, 48));
        // m_label is the caption the button shows; a tip is set only when the case has one.
        button->m_label = c.caption;
        if (*c.tip) button->SetToolTip(c.tip);
        AtkObject* accessible = AccessibleOf(button);
        EXPECT_EQ(atk_object_get_role(accessible), ATK_ROLE_PUSH_BUTTON) << c.name;
        // The name is the caption when there is one, otherwise the tip, and a newline in the
        // caption reads as a space.
        EXPECT_EQ(NameOf(accessible), c.name);
        button->Destroy();
    }

    auto* button = new AButton(host.frame, wxID_ANY, wxPoint(0, 0), wxSize(48, 48));
    button->m_label = "Remove";
    AtkObject* accessible = AccessibleOf(button);
    // An enabled button reports enabled, sensitive and focusable, and disabling clears all three.
    for (AtkStateType state : {ATK_STATE_ENABLED, ATK_STATE_SENSITIVE, ATK_STATE_FOCUSABLE})
        EXPECT_TRUE(HasState(accessible, state)) << atk_state_type_get_name(state);
    button->Enable(false);
    for (AtkStateType state : {ATK_STATE_ENABLED, ATK_STATE_SENSITIVE, ATK_STATE_FOCUSABLE})
        EXPECT_FALSE(HasState(accessible, state)) << "greyed: " << atk_state_type_get_name(state);
    button->Enable(true);
    EXPECT_TRUE(HasState(accessible, ATK_STATE_ENABLED));

    // A caption changed after the accessible exists shows on the next name read, with no further
    // call.
    button->m_label = wxString::FromUTF8("Löschen");  // a new language
    EXPECT_EQ(NameOf(accessible), "Löschen");
    // NameForReaders overrides the caption.
    NameForReaders(button, "Play");
    EXPECT_EQ(NameOf(accessible), "Play") << "a name given from outside wins over the caption";
}

TEST(ButtonAccessible, page_buttons_are_toggle_buttons_checked_while_their_page_shows) {
    Host host;
    auto* page = new AButton(host.frame, wxID_ANY, wxPoint(0, 0), wxSize(112, 30));
    page->m_label = "Advanced";
    // The second argument of Load2Button says whether the page is shown, and the toggle mirrors it
    // as the checked state.
    page->Load2Button("advance", false);
    AtkObject* accessible = AccessibleOf(page);
    EXPECT_EQ(atk_object_get_role(accessible), ATK_ROLE_TOGGLE_BUTTON);
    EXPECT_FALSE(HasState(accessible, ATK_STATE_CHECKED));
    page->Load2Button("advance", true);
    EXPECT_TRUE(HasState(accessible, ATK_STATE_CHECKED));
}

TEST(ButtonAccessible, press_action_clicks_like_the_mouse_only_while_enabled_and_outlives_the_button) {
    Host host;
    auto* button = new AButton(host.frame, 4712, wxPoint(0, 0), wxSize(48, 48));
    int clicks = 0;
    // Counts only button events that carry this button's id and reach the frame.
    host.frame->Bind(wxEVT_BUTTON, [&clicks](wxCommandEvent& event) { clicks += event.GetId() == 4712; });
    AtkObject* accessible = AccessibleOf(button);
    ASSERT_TRUE(ATK_IS_ACTION(accessible));
    AtkAction* action = ATK_ACTION(accessible);
    // There is exactly one action, and it is named press.
    ASSERT_EQ(atk_action_get_n_actions(action), 1);
    EXPECT_STREQ(atk_action_get_name(action, 0), "press");

    EXPECT_TRUE(atk_action_do_action(action, 0));
    // The click arrives as a queued event, so pending events are processed before the count is
    // read.
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(clicks, 1);

    button->Enable(false);
    // While the button is disabled the action returns false and no click follows.
    EXPECT_FALSE(atk_action_do_action(action, 0));
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(clicks, 1) << "a greyed button does nothing";

    // A reader may hold on to the accessible after the button is gone.
    g_object_ref(accessible);
    // The extra reference keeps the accessible alive after the button is deleted; it then reports
    // defunct and refuses the action.
    delete button;
    EXPECT_FALSE(atk_action_do_action(action, 0));
    EXPECT_TRUE(HasState(accessible, ATK_STATE_DEFUNCT));
    // Releases the extra reference taken above.
    g_object_unref(accessible);
}

TEST(FieldAccessible, fields_take_their_labels_name_not_their_value) {
    Host host;
    // The & mnemonic marker is dropped from the name the fields are given.
    auto* label = new wxStaticText(host.frame, wxID_ANY, "Video &Quality:");
    auto* choice = new wxChoice(host.frame, wxID_ANY);
    choice->Append("768");
    choice->SetSelection(0);
    auto* combo = new wxComboBox(host.frame, wxID_ANY, "2", wxDefaultPosition, wxDefaultSize, 0, nullptr);
    auto* text = new wxTextCtrl(host.frame, wxID_ANY, "/home/me/Videos");
    for (wxWindow* field : {static_cast<wxWindow*>(choice), static_cast<wxWindow*>(combo),
                            static_cast<wxWindow*>(text)}) {
        // Each kind of field is named by the label text rather than by its value, and gets a
        // labelled-by relation that points at the label's accessible.
        LabelFieldBy(field, label);
        AtkObject* accessible = AccessibleOf(field);
        EXPECT_EQ(NameOf(accessible), "Video Quality:") << field->GetClassInfo()->GetClassName();
        EXPECT_TRUE(LabelledBy(accessible, AccessibleOf(label))) << field->GetClassInfo()->GetClassName();
    }
    // The entry inside the combo box is where the keyboard goes: it reads the label too.
    GtkWidget* entry = gtk_bin_get_child(GTK_BIN(combo->GetHandle()));
    // The entry inside the combo box, which takes the keyboard, must carry the label's name as
    // well.
    ASSERT_TRUE(entry);
    EXPECT_EQ(NameOf(gtk_widget_get_accessible(entry)), "Video Quality:");

    label->SetLabel(wxString::FromUTF8("Videoqualität:"));
    // LabelFieldBy is called again after the label text changes, and the new text reaches the
    // field through that call.
    LabelFieldBy(choice, label);
    EXPECT_EQ(NameOf(AccessibleOf(choice)), "Videoqualität:");
}

TEST(SliderAccessible, tells_its_value_as_a_time_of_the_length) {
    // The language resources are loaded so that PositionOfLengthText has its wording; 42 of 190
    // seconds reads as 0:42 of 3:10.
    ASSERT_TRUE(g_language.Init(qmtest::SourceDir() + "/resources", "English"));
    EXPECT_EQ(PositionOfLengthText(42, 190), "0:42 of 3:10");

    Host host;
    auto* slider = new wxSlider(host.frame, wxID_ANY, 0, 0, 190);
    // The callback is set before SetValue(42), yet the text below reports 42, so the text follows
    // the slider's current value.
    DescribeSliderValue(slider, [slider] { return PositionOfLengthText(slider->GetValue(), 190); });
    NameForReaders(slider, "Position");
    slider->SetValue(42);
    GtkWidget* scale = static_cast<GtkWidget*>(slider->GetHandle());
    // The wx handle may not be the GtkScale itself; in that case the slider window's own
    // accessible is used.
    if (!GTK_IS_SCALE(scale)) scale = nullptr;
    AtkObject* accessible = scale ? gtk_widget_get_accessible(scale) : AccessibleOf(slider);
    EXPECT_EQ(atk_object_get_role(accessible), ATK_ROLE_SLIDER);
    EXPECT_EQ(NameOf(accessible), "Position");
    ASSERT_TRUE(ATK_IS_VALUE(accessible));
    gdouble value = 0;
    gchar* valueText = nullptr;
    // The value text comes back as a newly allocated string and is freed with g_free.
    atk_value_get_value_and_text(ATK_VALUE(accessible), &value, &valueText);
    EXPECT_EQ(value, 42);
    EXPECT_STREQ(valueText, "0:42 of 3:10");
    g_free(valueText);
}
