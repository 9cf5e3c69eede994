/*
 * Checks the skin catalogue, skin items and panels, the nine-slice painters and the image button
 * inside a running wxWidgets application. CSkinMgr keeps its items in the order they were
 * registered, reloads them in that order and stops at the first one that fails. The global
 * g_skinMgr is shared by the later tests, and each of them sets its skin path, and its library
 * path where it registers items, before loading anything. The button tests call OnMouseEvent
 * directly and then flush pending events, because a click arrives as a queued wxEVT_BUTTON. The
 * painter tests paint a bitmap whose nine regions each have their own colour, then read back which
 * region each painted pixel came from.
 */
#include "skin/AButton.h"
#include "skin/SkinFiles.h"
#include "skin/SkinInfo.h"
#include "skin/SkinItem.h"
#include "skin/SkinMgr.h"
#include "skin/SkinPainter.h"
#include "skin/SkinPanel.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <functional>

using qmtest::TempDir;
namespace fs = std::filesystem;

namespace {

/// Records the order in which the catalogue reloads its items.
class RecordingItem : public CSkinItem {
public:
    // Each LoadSkin appends this item's number to the shared vector and returns the fixed result.
    // This shows which items were asked and where reloading stopped.
    RecordingItem(std::vector<int>& order, int number, bool succeeds)
        : m_order(order), m_number(number), m_succeeds(succeeds) {}
    bool LoadSkin(const std::string& folder) override {
        m_order.push_back(m_number);
        return m_succeeds;
    }

private:
    // This is a reference, so the vector must outlive the item.
    std::vector<int>& m_order;
    int m_number;
    bool m_succeeds;
};

}  // namespace

// The second AddItem of the same item is refused, so the third item sits at index 2, not 3.
TEST(SkinCatalogue, registers_once_reloads_in_order_and_stops_at_a_failure) {
    CSkinMgr catalogue;
    std::vector<int> order;
    RecordingItem first(order, 1, true), second(order, 2, false), third(order, 3, true);
    EXPECT_TRUE(catalogue.AddItem(&first));
    EXPECT_FALSE(catalogue.AddItem(&first));
    EXPECT_TRUE(catalogue.AddItem(&second));
    EXPECT_TRUE(catalogue.AddItem(&third));
    EXPECT_EQ(catalogue.FindItem(&third), 2);

    // The failing second item makes LoadSkin return false, yet the path asked for is still
    // recorded, as GetSkinPath shows.
    EXPECT_FALSE(catalogue.LoadSkin("/skins/dark"));
    EXPECT_EQ(order, (std::vector<int>{1, 2})) << "the third item is not asked once the second failed";
    EXPECT_EQ(catalogue.GetSkinPath(), "/skins/dark");

    // Removing an item that is not registered returns false.
    EXPECT_TRUE(catalogue.RemoveItem(&second));
    EXPECT_FALSE(catalogue.RemoveItem(&second));
    order.clear();
    EXPECT_TRUE(catalogue.LoadSkin("/skins/light"));
    EXPECT_EQ(order, (std::vector<int>{1, 3}));

    // Setting a new library empties the item list, so items must be registered again afterwards.
    catalogue.SetSkinLibPath("/elsewhere");
    EXPECT_EQ(catalogue.FindItem(&first), -1) << "a new library forgets the registrations";
}

// LoadSkinList lists every entry of the library except hidden ones, plain files included, and adds
// to the list it already has. Here that is 3 entries after the first call and 6 after the second.
TEST(SkinCatalogue, lists_every_visible_entry_and_appends_on_each_call) {
    TempDir dir;
    dir.WriteFile("default/skin_imac.ini", "[Main]\nName=Light\n");
    dir.WriteFile("night/skin_imac.ini", "[Main]\nName=Night\n");
    dir.WriteFile("notes.txt", "not a skin");
    dir.WriteFile(".hidden/skin_imac.ini", "[Main]\nName=Hidden\n");
    CSkinMgr catalogue;
    catalogue.SetSkinLibPath(dir.Path());
    EXPECT_EQ(catalogue.LoadSkinList(), 3u);
    EXPECT_EQ(catalogue.LoadSkinList(), 6u);
    int skins = 0;
    // Indices 0 to 2 are the first call's entries. Only the two folders with skin_imac.ini load as
    // skins.
    for (int index = 0; index < 3; ++index) {
        CSkinInfo info;
        skins += info.Load(catalogue.GetSkinPath(index)) ? 1 : 0;
    }
    EXPECT_EQ(skins, 2) << "the plain file is listed but is no skin";
    catalogue.Clear();
    EXPECT_EQ(catalogue.GetSkinCount(), 0u);
}

// With no background file set, GetBackground is null. A background file that cannot be found still
// lets LoadSkin succeed, and it leaves a 100 x 100 picture instead.
TEST(SkinItem, background_that_does_not_load_is_a_blank_picture) {
    TempDir dir;
    CSkinItem item;
    EXPECT_EQ(item.GetBackground(), nullptr);
    item.SetBackgroundFile("missing.bmp");
    EXPECT_TRUE(item.LoadSkin(dir.Path()));
    ASSERT_NE(item.GetBackground(), nullptr);
    EXPECT_EQ(item.GetBackground()->GetWidth(), 100);
    EXPECT_EQ(item.GetBackground()->GetHeight(), 100);
}

namespace {

/// A window to hold buttons and panels, shown so that the mouse can be captured.
struct TestFrame {
    TestFrame() : frame(new wxFrame(nullptr, wxID_ANY, "test", wxPoint(10, 10), wxSize(400, 300))) {
        frame->Show();
        // Let the window reach the screen, so that it can take the mouse.
        for (int round = 0; round < 50 && !frame->IsShownOnScreen(); ++round) wxYield();
        wxYield();
    }
    ~TestFrame() { frame->Destroy(); }
    wxFrame* frame;
};

// Builds a mouse event of the given type at a position in window coordinates. It does not send the
// event.
wxMouseEvent Mouse(wxEventType type, int x, int y) {
    wxMouseEvent event(type);
    event.SetPosition(wxPoint(x, y));
    return event;
}

}  // namespace

// Each case runs on a fresh button, so no pressed state or mouse capture carries over from one
// case to the next. The button made first is only destroyed at the end.
TEST(ImageButton, state_follows_the_mouse_and_a_release_inside_clicks) {
    TestFrame host;
    AButton* button = new AButton(host.frame, 4711, wxPoint(0, 0), wxSize(48, 48));
    int clicks = 0;
    // Only clicks with id 4711, the id every button here carries, are counted.
    host.frame->Bind(wxEVT_BUTTON, [&clicks](wxCommandEvent& event) { clicks += event.GetId() == 4711; });

    using Step = std::function<void(AButton*)>;
    // The send and enable helpers build steps that run later, on whichever fresh button the case
    // is given. The event names that button as its object, the way a real event would.
    auto send = [](wxEventType type, int x, int y) -> Step {
        return [=](AButton* b) {
            wxMouseEvent event = Mouse(type, x, y);
            event.SetEventObject(b);
            b->OnMouseEvent(event);
        };
    };
    auto enable = [](bool on) -> Step { return [=](AButton* b) { b->Enable(on); }; };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        int state;
        int clicks;
    };
    // clang-format off
    const Case cases[] = {
        {"hover", {send(wxEVT_ENTER_WINDOW, 5, 5)}, AButton::STATE_HOVER, 0},
        {"hover then leave", {send(wxEVT_ENTER_WINDOW, 5, 5), send(wxEVT_LEAVE_WINDOW, 60, 5)}, AButton::STATE_UP, 0},
        {"press", {send(wxEVT_LEFT_DOWN, 5, 5)}, AButton::STATE_DOWN, 0},
        {"press and release inside", {send(wxEVT_LEFT_DOWN, 5, 5), send(wxEVT_LEFT_UP, 6, 6)}, AButton::STATE_UP, 1},
        {"drag out", {send(wxEVT_LEFT_DOWN, 5, 5), send(wxEVT_MOTION, 70, 5)}, AButton::STATE_UP, 0},
        {"drag out and back",
         {send(wxEVT_LEFT_DOWN, 5, 5), send(wxEVT_MOTION, 70, 5), send(wxEVT_MOTION, 10, 10)},
         AButton::STATE_DOWN, 0},
        {"drag out and back, release inside",
         {send(wxEVT_LEFT_DOWN, 5, 5), send(wxEVT_MOTION, 70, 5), send(wxEVT_MOTION, 10, 10),
          send(wxEVT_LEFT_UP, 10, 10)},
         AButton::STATE_UP, 1},
        {"release outside", {send(wxEVT_LEFT_DOWN, 5, 5), send(wxEVT_LEFT_UP, 70, 5)}, AButton::STATE_UP, 0},
        {"release without a press", {send(wxEVT_LEFT_UP, 5, 5)}, AButton::STATE_UP, 0},
        {"disabled ignores the mouse", {enable(false), send(wxEVT_LEFT_DOWN, 5, 5), send(wxEVT_LEFT_UP, 5, 5)},
         AButton::STATE_DISABLED, 0},
        {"disable twice, enable twice", {enable(false), enable(false), enable(true), enable(true)},
         AButton::STATE_UP, 0},
        {"disabled while pressed", {send(wxEVT_LEFT_DOWN, 5, 5), enable(false), send(wxEVT_LEFT_UP, 5, 5)},
         AButton::STATE_DISABLED, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        AButton* fresh = new AButton(host.frame, 4711, wxPoint(0, 0), wxSize(48, 48));
        clicks = 0;
        for (const Step& step : c.steps) step(fresh);
        EXPECT_EQ(fresh->GetState(), c.state) << c.name;
        wxTheApp->ProcessPendingEvents();
        EXPECT_EQ(clicks, c.clicks) << c.name << ": the click is queued, then delivered";
        // The button may hold the mouse capture only while it is pressed. Capture left behind
        // after a release, a drag or a disable fails this check.
        EXPECT_FALSE(fresh->HasCapture() && !fresh->IsPressed()) << c.name;
        fresh->Destroy();
    }
    button->Destroy();
}

// The button is 60 x 40, the 40 x 30 face plus 20 x 10 extra. A release at (45, 35) lies inside
// that window but beyond the face, so the press at (5, 5) gives no click.
TEST(ImageButton, release_beyond_the_face_but_inside_the_window_does_not_click) {
    TestFrame host;
    TempDir dir;
    wxImage face(40, 30);
    for (const char* state : {"_normal", "_hover", "_down", "_disable"})
        face.SaveFile(dir.Path() + "/tool" + state + ".bmp", wxBITMAP_TYPE_BMP);
    // LoadButtonSkin finds tool_normal.bmp and the other three states through g_skinMgr's skin
    // path.
    g_skinMgr.SetSkinPath(dir.Path());
    AButton* button = new AButton(host.frame, 7, wxPoint(0, 0), wxSize(40, 30));
    button->LoadButtonSkin("tool", false, wxSize(20, 10));
    EXPECT_EQ(button->GetSize(), wxSize(60, 40)) << "image size plus the extra size";
    int clicks = 0;
    host.frame->Bind(wxEVT_BUTTON, [&clicks](wxCommandEvent&) { ++clicks; });
    wxMouseEvent down = Mouse(wxEVT_LEFT_DOWN, 5, 5), up = Mouse(wxEVT_LEFT_UP, 45, 35);
    button->OnMouseEvent(down);
    button->OnMouseEvent(up);
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(clicks, 0);
    button->Destroy();
}

namespace {

/// A 20 x 20 bitmap with border 4 whose nine regions have colours of their own.
wxBitmap NineRegions() {
    // Columns and rows split at 4 and 16, and the colour is red = 40 + 80 * column, green = 40 +
    // 80 * row. For example, pixel (17, 2) is column 2, row 0, so red 200 and green 40. Blue is
    // 200 on column 4 and row 4 (the first middle column and row) and 10 elsewhere, so a test can
    // see where a tiled middle piece starts.
    wxImage image(20, 20);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            const int column = x < 4 ? 0 : x >= 16 ? 2 : 1;
            const int row = y < 4 ? 0 : y >= 16 ? 2 : 1;
            image.SetRGB(x, y, static_cast<unsigned char>(40 + 80 * column), static_cast<unsigned char>(40 + 80 * row),
                         static_cast<unsigned char>(x == 4 || y == 4 ? 200 : 10));
        }
    }
    return wxBitmap(image);
}

/// Region (column, row) of NineRegions() that a painted pixel came from; (-1, -1) if none.
std::pair<int, int> RegionOf(const wxImage& painted, int x, int y) {
    // A tolerance of 3 allows small colour shifts from drawing. Black background pixels match no
    // region and give (-1, -1).
    const int red = painted.GetRed(x, y), green = painted.GetGreen(x, y);
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            if (std::abs(red - (40 + 80 * column)) < 3 && std::abs(green - (40 + 80 * row)) < 3) return {column, row};
    return {-1, -1};
}

// Paints into a black target of the given size. The memory DC goes out of scope before the
// conversion so that the bitmap is no longer selected into it.
wxImage Paint(void (*painter)(wxDC&, const wxBitmap&, int, const wxSize&), int border, wxSize size) {
    wxBitmap target(size.x, size.y);
    {
        wxMemoryDC dc(target);
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        painter(dc, NineRegions(), border, size);
    }
    return target.ConvertToImage();
}

}  // namespace

TEST(SkinPainter, nine_slices_land_where_they_belong) {
    using Region = std::pair<int, int>;
    struct Probe {
        int x, y;
        Region region;
    };
    // Probe points in a 50 x 37 area: the four corners, one point on each edge, and the centre.
    const Probe probes[] = {
        {0, 0, {0, 0}},   {49, 0, {2, 0}},  {0, 36, {0, 2}}, {49, 36, {2, 2}},  // corners
        {20, 1, {1, 0}},  {20, 35, {1, 2}}, {1, 20, {0, 1}}, {48, 20, {2, 1}},  // edges
        {25, 18, {1, 1}},                                                       // centre
    };
    for (auto painter : {&PaintNineSlice, &PaintNineSliceClipped, &PaintNineSliceFramed}) {
        const wxImage painted = Paint(painter, 4, wxSize(50, 37));
        for (const Probe& probe : probes)
            EXPECT_EQ(RegionOf(painted, probe.x, probe.y), probe.region) << probe.x << "," << probe.y;
    }

    // The plain painter tiles the edges in steps of (20 - 2 * 4): the top edge's second piece
    // starts at x = 16 with the piece's first column (marked blue).
    const wxImage plain = Paint(&PaintNineSlice, 4, wxSize(50, 37));
    EXPECT_GT(plain.GetBlue(16, 1), 150);
    // The clipped painters step by (20 - 10) and cut the last piece where the corner begins.
    const wxImage clipped = Paint(&PaintNineSliceClipped, 4, wxSize(50, 37));
    // Clipped pieces are 10 wide and start at x = 4, 14, 24, 34 and 44. Blue therefore shows at
    // 14, while 16 falls inside a piece.
    EXPECT_GT(clipped.GetBlue(14, 1), 150);
    EXPECT_LT(clipped.GetBlue(16, 1), 50);
    EXPECT_EQ(RegionOf(clipped, 45, 1), (Region{1, 0})) << "the last top piece ends at x = 46";
    EXPECT_EQ(RegionOf(clipped, 46, 1), (Region{2, 0}));

    // Border 0 tiles the whole bitmap.
    const wxImage tiled = Paint(&PaintNineSlice, 0, wxSize(50, 37));
    // With border 0 the 20 x 20 bitmap repeats from the origin. (21, 21) is (1, 1) of a tile,
    // which is region (0, 0). (39, 19) is (19, 19) of a tile, which is region (2, 2).
    EXPECT_EQ(RegionOf(tiled, 21, 21), (Region{0, 0}));
    EXPECT_EQ(RegionOf(tiled, 39, 39 - 20), (Region{2, 2}));

    // Smaller than twice the border: the corners still cover the edges.
    const wxImage tiny = Paint(&PaintNineSlice, 4, wxSize(6, 6));
    EXPECT_EQ(RegionOf(tiny, 0, 0), (Region{0, 0}));
    // In a 6 x 6 area the bottom-right corner starts at 6 - 4 = 2, so (5, 5) is its pixel (3, 3).
    EXPECT_EQ(RegionOf(tiny, 5, 5), (Region{2, 2}));
}

TEST(SkinPanel, reads_its_section_and_falls_back_to_a_blank_background) {
    TempDir dir;
    wxImage background(30, 20);
    background.SaveFile(dir.Path() + "/side.bmp", wxBITMAP_TYPE_BMP);
    dir.WriteFile("skin_imac.ini", "[Main]\nName=Test\n[SideBar]\nBackground=side.bmp\nLeftMargin=6\nHSpacing=3\n");
    g_skinMgr.SetSkinLibPath(dir.Path());
    g_skinMgr.SetSkinPath(dir.Path());

    struct SidePanel : CSkinPanel {
        using CSkinPanel::CSkinPanel;
        std::string GetIniSection() const override { return section; }
        std::string section = "SideBar";
    };
    TestFrame host;
    auto* panel = new SidePanel(host.frame, wxID_ANY);
    EXPECT_EQ(panel->GetSpacing().left, 2) << "spacing starts at 2";
    // Once registered, the panel is reloaded by g_skinMgr.LoadSkin, which reads the [SideBar] keys
    // named by GetIniSection.
    ASSERT_TRUE(g_skinMgr.AddItem(panel));
    EXPECT_TRUE(g_skinMgr.LoadSkin(dir.Path()));
    EXPECT_EQ(panel->GetSpacing().left, 6);
    EXPECT_EQ(panel->GetSpacing().hspacing, 3);
    EXPECT_EQ(panel->GetBackground()->GetWidth(), 30);

    // [OutputPanel] is not in the description, so this reload finds no Background key.
    panel->section = "OutputPanel";
    panel->LoadSkin(dir.Path());
    EXPECT_EQ(panel->GetBackground()->GetWidth(), 100) << "no Background key: the blank picture";
    panel->Destroy();
    EXPECT_EQ(g_skinMgr.FindItem(panel), -1) << "a destroyed panel is no longer reloaded";
}

// Keyboard order in the wxTAB_TRAVERSAL panel follows the order of creation: text box, enabled
// button, disabled button, text box.
TEST(ImageButton, the_keyboard_reaches_enabled_buttons_and_passes_disabled_ones) {
    TestFrame host;
    auto* panel = new wxPanel(host.frame, wxID_ANY, wxPoint(0, 0), wxSize(300, 100), wxTAB_TRAVERSAL);
    auto* before = new wxTextCtrl(panel, wxID_ANY, "", wxPoint(0, 0), wxSize(60, 24));
    auto* enabled = new AButton(panel, 1, wxPoint(70, 0), wxSize(48, 48));
    auto* disabled = new AButton(panel, 2, wxPoint(130, 0), wxSize(48, 48));
    auto* after = new wxTextCtrl(panel, wxID_ANY, "", wxPoint(190, 0), wxSize(60, 24));
    disabled->Enable(false);
    host.frame->Show();
    for (int round = 0; round < 50 && !host.frame->IsShownOnScreen(); ++round) wxYield();
    EXPECT_TRUE(enabled->CanAcceptFocusFromKeyboard());
    EXPECT_FALSE(disabled->CanAcceptFocusFromKeyboard());
    before->SetFocus();
    before->Navigate(wxNavigationKeyEvent::IsForward);
    // The yields let the focus change reach the windows before FindFocus is read.
    for (int round = 0; round < 10; ++round) wxYield();
    EXPECT_EQ(wxWindow::FindFocus(), enabled) << "Tab from the box lands on the button";
    enabled->Navigate(wxNavigationKeyEvent::IsForward);
    for (int round = 0; round < 10; ++round) wxYield();
    EXPECT_EQ(wxWindow::FindFocus(), after) << "the disabled button is passed over";
}

// The cases show the rule. With no TextColour line, a light panel gets (20, 20, 20) and a dark one
// white. A TextColour that reads on the panel is used as it is. A light colour on a light panel
// gives way to black. A value that does not parse counts as no colour at all.
TEST(SkinPanel, texts_take_the_skin_colour_readable_on_the_panel_whatever_the_theme) {
    struct Case {
        const char* name;
        unsigned char surface;  // grey level of the panel's background
        const char* key;        // the section's TextColour line, or nothing (an older skin)
        wxColour expected;
    };
    const Case cases[] = {
        {"an older light skin: near black", 0xF6, "", wxColour(20, 20, 20)},
        {"an older dark skin: white", 0x2A, "", *wxWHITE},
        {"the skin's colour where it reads", 0xF6, "TextColour=#2E3436\n", wxColour(0x2E, 0x34, 0x36)},
        {"a colour that would not read gives way", 0xF6, "TextColour=#F0F0F0\n", *wxBLACK},
        {"an unreadable value is no colour", 0x2A, "TextColour=pale\n", *wxWHITE},
    };
    struct SidePanel : CSkinPanel {
        using CSkinPanel::CSkinPanel;
        std::string GetIniSection() const override { return "SideBar"; }
    };
    for (const Case& test : cases) {
        // Each case gets its own folder, description and frame, so every panel reads only its own
        // skin.
        TempDir dir;
        wxImage background(40, 40);
        background.SetRGB(wxRect(0, 0, 40, 40), test.surface, test.surface, test.surface);
        background.SaveFile(dir.Path() + "/side.bmp", wxBITMAP_TYPE_BMP);
        dir.WriteFile("skin_imac.ini", std::string("[Main]\nName=Test\n[SideBar]\nBackground=side.bmp\n") + test.key);
        g_skinMgr.SetSkinLibPath(dir.Path());
        g_skinMgr.SetSkinPath(dir.Path());
        TestFrame host;
        auto* panel = new SidePanel(host.frame, wxID_ANY);
        auto* label = new wxStaticText(panel, wxID_ANY, "Profile:");
        panel->LoadSkin(dir.Path());
        EXPECT_EQ(panel->GetTextColour(), test.expected) << test.name;
        // The label was created before LoadSkin, so the panel also sets the colour on children
        // that already exist.
        EXPECT_EQ(label->GetForegroundColour(), test.expected) << test.name << ": the panel's labels";
    }
}

TEST(ImageButton, a_face_widened_for_its_caption_keeps_its_frame_and_middle) {
    TempDir dir;
    // A 20-pixel face: a frame column at each side, a mark in the middle, plain in between.
    wxImage face(20, 10);
    face.SetRGB(wxRect(0, 0, 20, 10), 200, 200, 200);
    face.SetRGB(wxRect(0, 0, 1, 10), 10, 10, 10);
    face.SetRGB(wxRect(19, 0, 1, 10), 10, 10, 10);
    face.SetRGB(wxRect(9, 0, 2, 10), 250, 0, 0);
    for (const char* state : {"normal", "hover", "down", "disable"})
        face.SaveFile(dir.Path() + "/b_" + state + ".bmp", wxBITMAP_TYPE_BMP);
    g_skinMgr.SetSkinPath(dir.Path());
    TestFrame host;
    auto* button = new AButton(host.frame, wxID_ANY, wxPoint(0, 0), wxSize(20, 10));
    button->LoadButtonSkin("b");
    // Widening to 36 keeps the height of 10. The minimum size follows as well, so a sizer cannot
    // shrink the button below the widened face.
    button->SetLeastWidth(36);
    EXPECT_EQ(button->GetSize(), wxSize(36, 10));
    EXPECT_EQ(button->GetMinSize(), wxSize(36, 10)) << "a sizer keeps the whole face";
    // The frame columns stay at the ends and the mark in the middle; the plain columns repeat.
    const wxImage widened = AButton::WidenFace(wxBitmap(face), wxSize(36, 0)).ConvertToImage();
    ASSERT_EQ(widened.GetWidth(), 36);
    auto red = [&widened](int x) { return static_cast<int>(widened.GetRed(x, 5)); };
    EXPECT_EQ(red(0), 10);
    EXPECT_EQ(red(35), 10);
    EXPECT_EQ(red(17), 250);
    EXPECT_EQ(red(18), 250);
    for (int x : {1, 8, 16, 19, 27, 34}) EXPECT_EQ(red(x), 200) << "column " << x;
    // A least width below the face width of 20 leaves the button at 20.
    button->SetLeastWidth(10);
    EXPECT_EQ(button->GetSize(), wxSize(20, 10)) << "never narrower than the face";
}
