// The page's picture tables of a build: the image table (one web image file per distinct
// picture of the page) and the image cells (spacer cells that place the anchors of a
// picture's image map). The page owns both; a build fills them and they stay until the
// next build or reset.
#pragma once

#include "platform/Geometry.h"

#include <QString>

// One web image file of the page's last build.
class CImageTableItem {
  public:
    // The file's address relative to the page.
    QString m_strName;
    int m_nWidth = 0;
    int m_nHeight = 0;
};

// One spacer cell of the image-cell table.
class CImageTableCell {
  public:
    void SetName(const QString& name) { m_strName = name; }
    void SetRect(const CRect& rect) { m_rect = rect; }
    const QString& GetName() const { return m_strName; }
    const CRect& GetRect() const { return m_rect; }

  private:
    // The anchor's name; empty for the top filler cell.
    QString m_strName;
    CRect m_rect;
};
