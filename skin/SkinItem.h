#pragma once

#include <memory>
#include <string>

class wxBitmap;

/// Something that takes resources from the current skin and reloads them on a skin change.
class CSkinItem {
public:
    CSkinItem();
    virtual ~CSkinItem();

    /// Loads the background file from `skinFolder` (its copy for scaled displays where
    /// GetSkinScale() is above 1 and the skin has one); a file that does not load gives a blank
    /// 100 x 100 bitmap, so the background is never missing afterwards. Always true.
    virtual bool LoadSkin(const std::string& skinFolder);
    /// Device pixels per logical pixel of what the item paints on; windows give their content
    /// scale factor.
    virtual double GetSkinScale() const { return 1.0; }

    void SetBackgroundFile(const std::string& file) { m_backgroundFile = file; }
    const std::string& GetBackgroundFile() const { return m_backgroundFile; }
    /// Null before the first load.
    const wxBitmap* GetBackground() const { return m_background.get(); }

private:
    std::string m_backgroundFile;
    std::unique_ptr<wxBitmap> m_background;
};
