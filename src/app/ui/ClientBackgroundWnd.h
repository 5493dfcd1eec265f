// CClientBackgroundWnd: the picture tiled behind the page windows. The picture is
// "TabPics/BackTile.BMP" of the program folder (found without regard to letter case); none
// on displays of 8 bits per pixel or fewer, or when the file cannot be read or has no area.
// Without it the window area keeps its default background.
#pragma once

#include "imaging/LeadBitmap.h"

#include <QString>
#include <memory>

class QMdiArea;

class CClientBackgroundWnd {
  public:
    static constexpr UINT kFolderStringId = 59; // "TabPics"
    static constexpr UINT kFileStringId = 61;   // "BackTile.BMP"

    // Loads the picture from the program folder for a display of that depth.
    CClientBackgroundWnd(const QString& programFolder, int bitsPerPixel);
    ~CClientBackgroundWnd();
    CClientBackgroundWnd(const CClientBackgroundWnd&) = delete;
    CClientBackgroundWnd& operator=(const CClientBackgroundWnd&) = delete;

    // Paints the area's background with copies of the picture from its top-left corner.
    void Attach(QMdiArea& area) const;
    const CLeadBitmap* Picture() const { return m_pPicture.get(); }

  private:
    std::unique_ptr<CLeadBitmap> m_pPicture;
};
