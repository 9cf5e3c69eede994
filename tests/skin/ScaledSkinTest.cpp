// The skin's pictures on a scaled display: this program runs with GDK_SCALE=2, so every window's
// content is drawn at two device pixels per logical pixel.
#include "skin/AButton.h"
#include "skin/PictureFile.h"
#include "skin/SkinMgr.h"
#include "skin/SkinPainter.h"
#include "skin/SkinPanel.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>

#include <cstdio>
#include <string>

using qmtest::TempDir;

namespace {

/// A window to hold buttons and panels, on the screen, so that its scale is the display's.
struct TestFrame {
    TestFrame() : frame(new wxFrame(nullptr, wxID_ANY, "test", wxPoint(10, 10), wxSize(400, 300))) {
        frame->Show();
        for (int round = 0; round < 50 && !frame->IsShownOnScreen(); ++round) wxYield();
        wxYield();
    }
    ~TestFrame() { frame->Destroy(); }
    wxFrame* frame;
};

/// A panel that takes its background from the skin's "SideBar" section.
struct SidePanel : CSkinPanel {
    using CSkinPanel::CSkinPanel;
    std::string GetIniSection() const override { return "SideBar"; }
};

void SavePicture(const std::string& path, int width, int height) {
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), 90, 120, 150);
    ASSERT_TRUE(image.SaveFile(path, wxBITMAP_TYPE_BMP)) << path;
}

wxSize PictureSize(const std::string& path) {
    wxImage image;
    image.LoadFile(path, wxBITMAP_TYPE_BMP);
    return image.GetSize();
}

}  // namespace

TEST(ScaledSkin, a_pictures_copy_is_named_with_at_2x_before_its_extension) {
    const std::pair<std::string, std::string> cases[] = {
        {"/skins/default/add_normal.bmp", "/skins/default/add_normal@2x.bmp"},
        {"plus.png", "plus@2x.png"},
        {"/my skins/v1.2/strip", "/my skins/v1.2/strip@2x"},  // the dot belongs to the folder
        {"/skins/.hidden", "/skins/.hidden@2x"},
        {"/skins/name.tar.bmp", "/skins/name.tar@2x.bmp"},
    };
    for (const auto& [path, expected] : cases) EXPECT_EQ(DoubleSizeName(path), expected) << path;
}

TEST(ScaledSkin, a_copy_is_used_on_a_scaled_display_only_at_exactly_twice_the_size) {
    TempDir dir;
    const std::string path = dir.Path() + "/face.bmp";
    SavePicture(path, 20, 10);
    struct Case {
        const char* name;
        int copyWidth, copyHeight;  // 0: no copy
        double scale;
        double expectedScale;
    };
    const Case cases[] = {
        {"no copy", 0, 0, 2.0, 1.0},
        {"twice the size", 40, 20, 2.0, 2.0},
        {"twice the size, display not scaled", 40, 20, 1.0, 1.0},
        {"another size", 30, 15, 2.0, 1.0},
        {"twice as wide only", 40, 10, 2.0, 1.0},
    };
    for (const Case& c : cases) {
        std::remove(DoubleSizeName(path).c_str());
        if (c.copyWidth) SavePicture(DoubleSizeName(path), c.copyWidth, c.copyHeight);
        const wxBitmap bitmap = LoadSkinBitmap(path, wxBITMAP_TYPE_BMP, c.scale);
        ASSERT_TRUE(bitmap.IsOk()) << c.name;
        EXPECT_EQ(bitmap.GetScaleFactor(), c.expectedScale) << c.name;
        EXPECT_EQ(bitmap.GetLogicalSize(), wxSize(20, 10)) << c.name << ": the layout never changes";
    }

    // A copy that is not a picture, or one without its picture, gives what the picture gives.
    dir.WriteFile("face@2x.bmp", "not a picture");
    EXPECT_EQ(LoadSkinBitmap(path, wxBITMAP_TYPE_BMP, 2.0).GetScaleFactor(), 1.0);
    SavePicture(dir.Path() + "/lonely@2x.bmp", 40, 20);
    EXPECT_FALSE(LoadSkinBitmap(dir.Path() + "/lonely.bmp", wxBITMAP_TYPE_BMP, 2.0).IsOk());
}

TEST(ScaledSkin, buttons_and_panels_draw_the_copies_at_the_size_of_their_pictures) {
    TestFrame host;
    ASSERT_EQ(host.frame->GetContentScaleFactor(), 2.0) << "this program must run with GDK_SCALE=2";

    // A skin of the user's own without copies keeps its pictures.
    TempDir own;
    own.WriteFile("skin_imac.ini", "[Main]\nName=Own\n[SideBar]\nBackground=side.bmp\n");
    SavePicture(own.Path() + "/side.bmp", 30, 30);
    for (const char* state : {"normal", "hover", "down", "disable"})
        SavePicture(own.Path() + "/add_" + state + ".bmp", 50, 40);

    struct Case {
        std::string folder;
        const char* background;
        double scale;
    };
    const Case cases[] = {{qmtest::SourceDir() + "/resources/skin/default", "/sidebar.bmp", 2.0},
                          {own.Path(), "/side.bmp", 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        g_skinMgr.SetSkinLibPath(c.folder + "/..");
        g_skinMgr.SetSkinPath(c.folder);

        auto* button = new AButton(host.frame, wxID_ANY, wxPoint(0, 0), wxSize(10, 10));
        button->LoadButtonSkin("add", false, wxSize(6, 0));
        const wxSize face = PictureSize(c.folder + "/add_normal.bmp");
        for (int state = AButton::STATE_UP; state <= AButton::STATE_DISABLED; ++state) {
            EXPECT_EQ(button->GetImage(state).GetScaleFactor(), c.scale) << state;
            EXPECT_EQ(button->GetImage(state).GetLogicalSize(), face) << state;
        }
        EXPECT_EQ(button->GetSize(), face + wxSize(6, 0)) << "the button is as large as at 1x";

        auto* panel = new SidePanel(host.frame, wxID_ANY);
        panel->LoadSkin(c.folder);
        ASSERT_NE(panel->GetBackground(), nullptr);
        EXPECT_EQ(panel->GetBackground()->GetScaleFactor(), c.scale);
        EXPECT_EQ(panel->GetBackground()->GetLogicalSize(), PictureSize(c.folder + c.background));
        button->Destroy();
        panel->Destroy();
    }
}

namespace {

/// A 20 x 20 (logical) bitmap of scale 2 whose device pixels tell which of the nine regions of
/// border 4 they come from (red: column, green: row) and whether their device column and row
/// add up to an odd number (blue): detail that only a copy at full resolution keeps.
wxBitmap ScaledNineRegions() {
    wxImage image(40, 40);
    auto region = [](int device) { return device < 8 ? 0 : device < 32 ? 1 : 2; };
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) image.SetRGB(x, y, 100 * region(x), 100 * region(y), (x + y) % 2 ? 255 : 0);
    return wxBitmap(image, -1, 2.0);
}

}  // namespace

TEST(ScaledSkin, painters_cut_a_scaled_bitmap_at_logical_places_and_keep_its_detail) {
    const wxBitmap source = ScaledNineRegions();
    // Device pixels of a 50 x 37 area and the region each must come from.
    struct Probe {
        int x, y, column, row;
    };
    const Probe probes[] = {
        {0, 0, 0, 0},   {99, 0, 2, 0},  {0, 73, 0, 2}, {99, 73, 2, 2},  // corners
        {40, 3, 1, 0},  {40, 70, 1, 2}, {3, 40, 0, 1}, {96, 40, 2, 1},  // edges
        {50, 37, 1, 1}, {91, 8, 1, 1},                                  // centre
    };
    for (auto painter : {&PaintNineSlice, &PaintNineSliceClipped, &PaintNineSliceFramed}) {
        wxBitmap target;
        target.CreateWithDIPSize(wxSize(50, 37), 2.0);
        {
            wxMemoryDC dc(target);
            dc.SetBackground(*wxBLACK_BRUSH);
            dc.Clear();
            painter(dc, source, 4, wxSize(50, 37));
        }
        const wxImage painted = target.ConvertToImage();
        ASSERT_EQ(painted.GetSize(), wxSize(100, 74));
        for (const Probe& p : probes) {
            EXPECT_EQ(painted.GetRed(p.x, p.y), 100 * p.column) << p.x << "," << p.y;
            EXPECT_EQ(painted.GetGreen(p.x, p.y), 100 * p.row) << p.x << "," << p.y;
        }
        int blurred = 0;
        for (int y = 0; y < 74; ++y)
            for (int x = 0; x < 100; ++x) blurred += painted.GetBlue(x, y) != ((x + y) % 2 ? 255 : 0);
        EXPECT_EQ(blurred, 0) << "device pixels not copied one to one";
    }

    wxBitmap strip;
    strip.CreateWithDIPSize(wxSize(50, 20), 2.0);
    {
        wxMemoryDC dc(strip);
        PaintTopStrip(dc, source, wxSize(50, 20));
    }
    const wxImage top = strip.ConvertToImage();
    EXPECT_EQ(top.GetRed(99, 10), 200) << "the last 3 columns at the right end";
    EXPECT_EQ(top.GetRed(93, 10), 100);
    EXPECT_EQ(top.GetBlue(51, 0), 255);
    EXPECT_EQ(top.GetBlue(52, 0), 0);
}
