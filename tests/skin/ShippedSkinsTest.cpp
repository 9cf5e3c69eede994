// Every shipped skin has every file the windows load, and each loads.
#include "skin/SkinFiles.h"
#include "skin/SkinInfo.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/image.h>

#include <filesystem>
#include <map>
#include <string>

namespace fs = std::filesystem;

namespace {

/// The skins that ship, by folder and the name the chooser shows.
const std::map<std::string, std::string> kShippedSkins = {
    {"default", "Daylight"},
    {"graphite", "Graphite"},
    {"highcontrast", "High Contrast"},
};

}  // namespace

TEST(ShippedSkins, the_library_holds_exactly_the_shipped_skins) {
    const fs::path library = fs::path(qmtest::SourceDir()) / "resources/skin";
    std::map<std::string, std::string> found;
    for (const auto& entry : fs::directory_iterator(library))
        if (entry.is_directory()) found[entry.path().filename().string()] = CSkinInfo(entry.path().string()).GetName();
    EXPECT_EQ(found, kShippedSkins);
}

TEST(ShippedSkins, every_skin_has_every_file_the_windows_load) {
    const fs::path library = fs::path(qmtest::SourceDir()) / "resources/skin";
    for (const auto& shipped : kShippedSkins) {
        const std::string folder = (library / shipped.first).string();
        SCOPED_TRACE(folder);
        CSkinInfo info(folder);
        ASSERT_TRUE(info.IsLoaded());
        EXPECT_GT(info.GetInt("Width", "Main"), 0);
        EXPECT_GT(info.GetInt("Height", "Main"), 0);
        auto loads = [&folder](const std::string& file) {
            wxImage image;
            return wxFileExists(folder + "/" + file) && image.LoadFile(folder + "/" + file) && image.IsOk();
        };
        for (const char* section : kPanelSections) {
            const std::string background = info.GetString("Background", "", section);
            EXPECT_FALSE(background.empty()) << section;
            EXPECT_TRUE(loads(background)) << section << ": " << background;
        }
        for (const char* name : kFourStateButtons) {
            wxSize size;
            for (const char* state : {"_normal.bmp", "_hover.bmp", "_down.bmp", "_disable.bmp"}) {
                const std::string file = std::string(name) + state;
                EXPECT_TRUE(loads(file)) << file;
                wxImage image(folder + "/" + file, wxBITMAP_TYPE_BMP);
                if (size == wxSize()) size = image.GetSize();
                EXPECT_EQ(image.GetSize(), size) << file << ": every state has the same size";
            }
        }
        for (const char* name : kTwoStateButtons)
            for (const char* state : {".bmp", "_sel.bmp"})
                EXPECT_TRUE(loads(std::string(name) + state)) << name << state;
        for (const char* picture : kSkinPictures) EXPECT_TRUE(loads(picture)) << picture;
    }
}
