// The skinned windows under the desktop theme and font scale of the test's environment (the
// program is run under a light and a dark theme and at 1x and 1.5x fonts): every text drawn on
// a skin's surface reads on it, and every control's text fits its rectangle.
#include "app/MainFrame.h"
#include "columntree/ColumnTreeCtrl.h"
#include "joblist/MediaListCtrl.h"
#include "joblist/MediaListWnd.h"
#include "lang/ZemLanguage.h"
#include "player/windows/TrimDlg.h"
#include "profilepanel/PropfileSet.h"
#include "settings/AppPref.h"
#include "skin/AButton.h"
#include "tests/support/Pump.h"
#include "tests/support/TestBundle.h"
#include "ui/OutputPanel.h"
#include "ui/PropertyDlg.h"
#include "ui/StatusBarWnd.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dcclient.h>
#include <wx/image.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <gtk/gtk.h>
#include <map>
#include <string>
#include <thread>

using qmtest::Pump;

namespace {

/// Shows `top` and waits until the toolkit has mapped it and laid it out at its size.
void ShowSettled(wxWindow* top) {
    // Mapping can only begin once the window is shown, so Show comes before the wait.
    top->Show();
    GtkWidget* widget = top->GetHandle();
    // Up to 200 rounds of 50 ms, about ten seconds; if the allocation never matches wx's size, the
    // loop simply ends and the test goes on with whatever was laid out.
    for (int round = 0; round < 200; ++round) {
        Pump(50);
        if (gtk_widget_get_mapped(widget) && gtk_widget_get_allocated_width(widget) == top->GetSize().x &&
            gtk_widget_get_allocated_height(widget) == top->GetSize().y)
            break;
    }
    // A last 200 ms lets redraws queued by the final layout finish, so Snapshot reads painted
    // content.
    Pump(200);
}

std::string Environment() {
    const char* theme = std::getenv("GTK_THEME");
    const char* scale = std::getenv("GDK_DPI_SCALE");
    // Named in every failure message, since the same tests run under several themes and font
    // scales; an unset variable is reported as the desktop's theme or a scale of 1.
    return std::string("theme ") + (theme ? theme : "(desktop's)") + ", fonts x" + (scale ? scale : "1");
}

/// The window as the toolkit draws it, its native controls included.
wxImage Snapshot(wxWindow* top) {
    GtkWidget* widget = top->GetHandle();
    const int width = gtk_widget_get_allocated_width(widget), height = gtk_widget_get_allocated_height(widget);
    // Renders the widget's allocated area into an offscreen RGB24 surface of the same size.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cairo = cairo_create(surface);
    gtk_widget_draw(widget, cairo);
    cairo_destroy(cairo);
    // Flushed before the raw bytes are read, so all pending drawing has reached memory.
    cairo_surface_flush(surface);
    wxImage image(width, height);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // Rows are addressed by the stride, which may be wider than width times 4.
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // An RGB24 pixel is a native-endian 32-bit word with red in bits 16-23, green in 8-15
            // and blue in 0-7, the top byte unused; 0x00FF8000 gives red 255, green 128, blue 0.
            const uint32_t pixel = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
            image.SetRGB(x, y, (pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
        }
    }
    cairo_surface_destroy(surface);
    return image;
}

/// `rect` of `window`'s client area in the coordinates of its top-level window's snapshot.
wxRect InTop(wxWindow* window, const wxRect& rect) {
    int x = 0, y = 0;
    // The offset of window's origin inside its top-level widget; adding it moves a rect given in
    // window's own coordinates onto the same pixels of the top-level snapshot.
    gtk_widget_translate_coordinates(window->GetHandle(), wxGetTopLevelParent(window)->GetHandle(), 0, 0, &x, &y);
    return wxRect(rect.x + x, rect.y + y, rect.width, rect.height);
}

// Relative luminance of an sRGB colour: each channel is linearised (small values divided by 12.92,
// the rest raised to the power 2.4), then weighted. White gives 1.0 and black 0.
double Luminance(unsigned char r, unsigned char g, unsigned char b) {
    auto channel = [](unsigned char value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
}

/// The contrast of a text in `rect`: its strongest pixel against the commonest colour, the
/// surface it stands on (a missing text reads 1:1).
double TextContrast(const wxImage& image, const wxRect& rect) {
    // Clipped to the image, so a rect sticking out of the window reads no pixels beyond its edge;
    // a rect wholly outside leaves nothing to count.
    const wxRect inside = rect.Intersect(wxRect(0, 0, image.GetWidth(), image.GetHeight()));
    std::map<uint32_t, int> counts;
    for (int y = inside.y; y < inside.GetBottom() + 1; ++y)
        for (int x = inside.x; x < inside.GetRight() + 1; ++x)
            ++counts[(image.GetRed(x, y) << 16) | (image.GetGreen(x, y) << 8) | image.GetBlue(x, y)];
    if (counts.empty()) return 1;
    // The commonest colour is taken as the surface; on a tie max_element keeps the first, which is
    // the smallest key.
    const uint32_t surface =
        std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    const double ls = Luminance(surface >> 16, (surface >> 8) & 0xFF, surface & 0xFF);
    // Starting at 1 means the surface compared with itself cannot lower the result.
    double best = 1;
    for (const auto& [colour, count] : counts) {
        const double l = Luminance(colour >> 16, (colour >> 8) & 0xFF, colour & 0xFF);
        // The ratio is (lighter + 0.05) / (darker + 0.05), so black on white gives 1.05 / 0.05 =
        // 21. Taking the maximum over all colours lets a single fully drawn glyph pixel set the
        // score.
        best = std::max(best, (std::max(l, ls) + 0.05) / (std::min(l, ls) + 0.05));
    }
    return best;
}

/// The text a control shows: an image button's caption, else its label.
std::string Caption(wxWindow* window) {
    auto* button = dynamic_cast<AButton*>(window);
    // Image buttons keep their caption in m_label, which is read in place of GetLabel for them.
    return (button ? button->m_label : window->GetLabel()).ToStdString();
}

/// Greyed captions are held to less, as the skins' own check holds them: they name what cannot
/// be done now.
bool Greyed(wxWindow* window) {
    // Only image buttons can count as greyed; every other control is checked whatever its state.
    auto* button = dynamic_cast<AButton*>(window);
    return button && !button->IsButtonEnabled();
}

/// The room of an image button's caption: its lower part, or all of it for a centred caption.
wxRect CaptionRoom(AButton* button) {
    wxClientDC dc(button);
    dc.SetFont(AButton::LabelFont());
    const wxSize size = button->GetClientSize();
    // A bottom caption's room is a band one text line high, inset 2 pixels at each side and ending
    // 4 pixels above the bottom: a 60x50 button with 14-pixel text gives (2, 32, 56, 14).
    if (button->m_labelAlignment & AButton::ALIGN_BOTTOM) {
        const int height = dc.GetTextExtent(button->m_label).y;
        return wxRect(2, size.y - height - 4, size.x - 4, height);
    }
    // Any other alignment uses the whole client area less 3 pixels on each side, so 60x50 gives
    // (3, 3, 54, 44).
    return wxRect(wxPoint(0, 0), size).Deflate(3);
}

// Folder names, joined to the app's skin folder by UseSkin.
const char* const kSkins[] = {"default", "graphite", "highcontrast"};

class ThemeLayoutTest : public ::testing::Test {
protected:
    void UseSkin(const std::string& skin) {
        // Stored as the last skin in preferences; each test calls this before it builds the frame
        // for that skin.
        g_pref.PutString("last_skin", g_pref.GetAppSkinDir() + "/" + skin, "Preferences");
    }

    /// Every text named in `texts` reaches 4.5:1 on what it stands on in the window's snapshot.
    static void ExpectReadable(wxWindow* top,
                               const std::vector<std::pair<std::string, std::pair<wxWindow*, wxRect>>>& texts,
                               const std::string& skin) {
        // One snapshot serves all the texts; each rect is in the coordinates of the window paired
        // with it and is moved into the snapshot's by InTop.
        const wxImage image = Snapshot(top);
        for (const auto& [name, place] : texts) {
            // Greyed image buttons are skipped here altogether.
            if (Greyed(place.first)) continue;
            const double contrast = TextContrast(image, InTop(place.first, place.second));
            EXPECT_GE(contrast, 4.5) << name << " in skin " << skin << " under " << Environment();
        }
    }

    /// Every visible control of `parent` (and below) shows its text whole, and no two siblings
    /// that hold text overlap.
    static void ExpectTextsFit(wxWindow* parent, const std::string& where) {
        std::vector<wxWindow*> placed;
        // Only children at this level take part in the overlap check at the end; deeper controls
        // are compared, in the recursive call, with their own siblings.
        for (wxWindow* child : parent->GetChildren()) {
            // A hidden child and everything under it are skipped.
            if (!child->IsShown()) continue;
            const wxSize size = child->GetSize();
            std::string name = where + " / " + wxString(child->GetClassInfo()->GetClassName()).ToStdString();
            // Image buttons draw their caption in LabelFont, so it is measured in that font. The 4
            // pixels are the 2 a side that CaptionRoom leaves for a bottom caption. An image
            // button with no caption is neither checked nor searched below.
            if (auto* button = dynamic_cast<AButton*>(child)) {
                if (!button->m_label.empty()) {
                    wxClientDC dc(button);
                    dc.SetFont(AButton::LabelFont());
                    const wxSize text = dc.GetTextExtent(button->m_label);
                    EXPECT_LE(text.x, size.x - 4) << name << " \"" << button->m_label << "\" is drawn smaller or cut";
                    EXPECT_LE(text.y, size.y) << name << " \"" << button->m_label << "\"";
                    placed.push_back(child);
                }
                continue;
            }
            // Only these five kinds count as holding text; any other child is treated as a
            // container and searched with the same `where`.
            const bool holdsText = wxDynamicCast(child, wxStaticText) || wxDynamicCast(child, wxButton) ||
                                   wxDynamicCast(child, wxCheckBox) || wxDynamicCast(child, wxChoice) ||
                                   wxDynamicCast(child, wxTextCtrl);
            if (holdsText) {
                name += " \"" + child->GetLabel().ToStdString() + "\"";
                const wxSize best = child->GetBestSize();
                // The control's rect, in its parent's client coordinates, must lie wholly inside
                // the parent's client area.
                EXPECT_TRUE(wxRect(parent->GetClientSize()).Contains(child->GetRect()))
                    << name << " at " << child->GetRect().x << "," << child->GetRect().y << " size " << size.x << "x"
                    << size.y << " runs out of its panel of " << parent->GetClientSize().x << "x"
                    << parent->GetClientSize().y;
                EXPECT_GE(size.y, best.y) << name << " is cut at the bottom";
                EXPECT_GE(size.y, child->GetCharHeight()) << name << " is lower than its text";
                if (wxDynamicCast(child, wxButton)) {
                    // The theme's buttons take about 10 pixels of frame and padding at each side.
                    EXPECT_GE(size.x, child->GetTextExtent(child->GetLabel()).x + 20) << name << " is cut at the side";
                } else if (wxDynamicCast(child, wxStaticText) && child->HasFlag(wxST_NO_AUTORESIZE)) {
                    // A line of a fixed width, which the text must still fit.
                    EXPECT_GE(size.x, child->GetTextExtent(child->GetLabel()).x) << name << " is cut at the side";
                } else if (!wxDynamicCast(child, wxTextCtrl) && !wxDynamicCast(child, wxChoice)) {
                    // Reached by check boxes and auto-sizing static texts; text and choice
                    // controls get no width check at all.
                    EXPECT_GE(size.x, best.x) << name << " is cut at the side";
                }
                placed.push_back(child);
            } else {
                ExpectTextsFit(child, where);
            }
        }
        // Each pair of placed siblings is compared once.
        for (size_t a = 0; a < placed.size(); ++a)
            for (size_t b = a + 1; b < placed.size(); ++b)
                EXPECT_FALSE(placed[a]->GetRect().Intersects(placed[b]->GetRect()))
                    << where << ": \"" << Caption(placed[a]) << "\" overlaps \"" << Caption(placed[b]) << "\"";
    }

    // A fixture member, so it lives through the whole of each test while frames and dialogs are
    // built.
    qmtest::TestBundle m_bundle;
};

TEST_F(ThemeLayoutTest, main_window_texts_read_on_the_skin_in_every_skin) {
    for (const char* skin : kSkins) {
        UseSkin(skin);
        auto* frame = new CMainFrame("Quillmark");
        ShowSettled(frame);
        // Written so the status bar holds text to measure rather than a bare surface.
        frame->GetStatusWnd()->WriteText("frame=  812 fps= 96 time=00:00:32.48");
        std::vector<std::pair<std::string, std::pair<wxWindow*, wxRect>>> texts;
        CPropfileSet* profile = frame->GetProfilePanel();
        // Static texts are measured by their rect in the profile panel's coordinates; page buttons
        // are measured in their own, through CaptionRoom.
        for (wxWindow* child : profile->GetChildren()) {
            if (!child->IsShown()) continue;
            if (wxDynamicCast(child, wxStaticText))
                texts.push_back(
                    {"profile panel caption \"" + child->GetLabel().ToStdString() + "\"", {profile, child->GetRect()}});
            if (auto* button = dynamic_cast<AButton*>(child))
                texts.push_back(
                    {"page button \"" + button->m_label.ToStdString() + "\"", {button, CaptionRoom(button)}});
        }
        COutputPanel* output = frame->GetOutputPanel();
        const wxRect box = output->GetPathBox()->GetRect();
        // The label's room runs from the panel's left spacing to 2 pixels before the path box, at
        // the box's height: a spacing of 8 and a box at x 100 give a rect 90 wide.
        texts.push_back(
            {"output panel \"Destination:\"",
             {output, wxRect(output->GetSpacing().left, box.y, box.x - output->GetSpacing().left - 2, box.height)}});
        CStatusBarWnd* status = frame->GetStatusWnd();
        // The status text is looked for inside the bar less 8 pixels at each side and 1 at top and
        // bottom.
        texts.push_back(
            {"status bar text", {status, wxRect(8, 1, status->GetClientSize().x - 16, status->GetClientSize().y - 2)}});
        CMediaListWnd* list = frame->GetMediaList();
        for (wxWindow* child : list->GetChildren())
            if (auto* button = dynamic_cast<AButton*>(child))
                texts.push_back(
                    {"job button \"" + button->m_label.ToStdString() + "\"", {button, CaptionRoom(button)}});
        wxWindow* header = list->GetListCtrl()->GetHeaderWindow();
        // The column titles are looked for in the header less 2 pixels at each edge.
        texts.push_back(
            {"job list column titles", {header, wxRect(wxPoint(0, 0), header->GetClientSize()).Deflate(2)}});
        ExpectReadable(frame, texts, skin);
        // Each skin gets its own frame, deleted before the next skin is stored.
        delete frame;
    }
}

TEST_F(ThemeLayoutTest, trim_and_preferences_texts_read_on_the_skin_in_every_skin) {
    for (const char* skin : kSkins) {
        UseSkin(skin);
        auto* frame = new CMainFrame("Quillmark");
        {
            CTrimDlg trim(0, 0, nullptr, frame);
            ShowSettled(&trim);
            CTrimPanel* panel = trim.GetPanel();
            const wxRect slider = panel->GetSlider()->GetRect();
            const int height = panel->GetCharHeight();
            // The time stands centred over the slider's band, above the markers.
            const wxRect time(slider.x + slider.width / 2 - 40, slider.GetBottom() + 1 - 16 - 5 - height, 80, height);
            ExpectReadable(&trim, {{"trim panel time", {panel, time}}}, skin);
            // Hidden before the block ends, where the dialog is destroyed.
            trim.Hide();
        }
        {
            CPropertyDlg preferences(frame, CPropertyDlg::PAGE_GENERAL, [] { return false; });
            ShowSettled(&preferences);
            std::vector<std::pair<std::string, std::pair<wxWindow*, wxRect>>> texts;
            // Only image buttons directly under the dialog are checked here.
            for (wxWindow* child : preferences.GetChildren())
                if (auto* button = dynamic_cast<AButton*>(child))
                    texts.push_back(
                        {"preferences page \"" + button->m_label.ToStdString() + "\"", {button, CaptionRoom(button)}});
            ExpectReadable(&preferences, texts, skin);
            preferences.Hide();
        }
        delete frame;
    }
}

TEST_F(ThemeLayoutTest, every_text_fits_its_control) {
    // Every skin in English, and every language (whose words may be longer) in the usual skin.
    std::vector<std::pair<std::string, std::string>> cases;
    // Three skins in English plus eight languages in the default skin make eleven runs.
    for (const char* skin : kSkins) cases.emplace_back(skin, "English");
    for (const char* language :
         {"Deutsch", "Español", "Français", "Italiano", "Português", "Русский", "日本語", "简体中文"})
        cases.emplace_back("default", language);
    for (const auto& [skin, language] : cases) {
        UseSkin(skin);
        // g_language is global, so each run leaves its language set for the next. ASSERT ends the
        // test at once when a language cannot be set, since every later check would measure the
        // wrong words.
        ASSERT_TRUE(g_language.SetLanguage(language));
        // The chosen file's name must contain the word asked for, as "Deutsch (Germany)" contains
        // "Deutsch".
        ASSERT_NE(g_language.GetLanguage().find(language), std::string::npos) << language;
        auto* frame = new CMainFrame("Quillmark");
        ShowSettled(frame);
        const std::string where = skin + ", " + language + ", under " + Environment();
        ExpectTextsFit(frame, "main window, " + where);
        CStatusBarWnd* status = frame->GetStatusWnd();
        // At least one text line plus a pixel above and below.
        EXPECT_GE(status->GetSize().y, status->GetCharHeight() + 2) << "status bar, " << where;
        EXPECT_GE(frame->GetOutputPanel()->GetSize().y, frame->GetOutputPanel()->GetLeastHeight())
            << "output panel, " << where;
        CMediaListCtrl* list = frame->GetMediaList()->GetListCtrl();
        for (size_t column = 0; column < list->GetColumnCount(); ++column) {
            const wxString title = wxString::FromUTF8(list->GetColumnText(column));
            // Each title needs 12 pixels beyond its text, so a title 50 pixels wide needs a column
            // of 62.
            EXPECT_GE(list->GetColumnWidth(column), list->GetHeaderWindow()->GetTextExtent(title).x + 12)
                << "column \"" << title << "\" is cut, " << where;
        }
        // A file's duration (cells have 4 pixels of room at each side).
        EXPECT_GE(list->GetColumnWidth(1), list->GetItemWindow()->GetTextExtent("00:00:00").x + 8)
            << "durations are cut, " << where;
        {
            // Both dialogs take the frame as parent and are destroyed at the end of their blocks,
            // before the frame is deleted.
            CTrimDlg trim(0, 0, nullptr, frame);
            ShowSettled(&trim);
            ExpectTextsFit(&trim, "trim dialog, " + where);
        }
        {
            CPropertyDlg preferences(frame, CPropertyDlg::PAGE_GENERAL, [] { return false; });
            ShowSettled(&preferences);
            ExpectTextsFit(&preferences, "preferences, " + where);
        }
        delete frame;
    }
}

}  // namespace
