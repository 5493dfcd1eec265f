// The page's picture tables of a build: the image table (one web image file per distinct
// picture of the page) and the image cells (spacer cells that place the anchors of a
// picture's image map). The page owns both; a build fills them and they stay until the
// next build or reset.
#pragma once

#include "platform/Geometry.h"

#include <QString>
#include <memory>
#include <vector>

class CFolioObj;
class CGraphicObject;

// One web image file of the page's last build.
class CImageTableItem {
  public:
    // The file's address relative to the page.
    QString m_strName;
    int m_nWidth = 0;
    int m_nHeight = 0;
};

// The pictures of a page that show the same picture, in the order they joined; not owned.
// The group writes one web image file for them all.
class CImageGroup {
  public:
    // Holds the object when it is a picture, else starts empty.
    explicit CImageGroup(CFolioObj* object);

    // True when the object is a picture that shows the same picture as the group's first
    // member and joined the group. An empty group takes a picture but answers false.
    bool AddIfSameImage(CFolioObj* object);
    // Every member's image-table index := index.
    void SetTableIndex(int index);
    // Writes the group's file, from the member shown largest (of equal areas the first),
    // scaled to its displayed size when it is shown only smaller than its pixel size, and
    // returns its entry; none for an empty group. Throws what the writer throws.
    std::unique_ptr<CImageTableItem> Render(const QString& mediaFolder, const QString& mediaAddress) const;

    const std::vector<CGraphicObject*>& GetMembers() const { return m_members; }

  private:
    std::vector<CGraphicObject*> m_members;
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
