// The Text gallery: a sample of every font of the font catalogue, led by the decorative
// fonts of the installed content packs (items of content kind 11, each a folder whose
// sub-folders are alphabets: one picture per letter, "A.BMP" to "Z.BMP" and "_a.BMP" to
// "_z.BMP", with a "thumbnail.BMP"). Its items are not page objects but pictures drawn
// on demand at the cell's size and kept while that size stays.
//
// Levels: depth 0 lists the decorative-font folders, then the fonts; depth 1 lists the
// alphabets of one folder. A font is dragged as a "FNT_" format item with its font spec,
// an alphabet as a "GRA_" item with its folder; both make a 200 x 32 object when dropped.
//
// A font sample of w x h pixels: at 6 points or more (h x 72 / 5 over the screen's pixels
// per inch) the whole face name on top, in a band of h / 5 x 8 / 7 pixels (smaller when
// the name is wider than the cell), and below it a large "A" filling the rest; both centred, in the colour of
// the font's web-safety group, on white. Font heights are cell heights: the largest pixel size whose ascent
// and descent fit.
#pragma once

#include "gallery/FolderContents.h"
#include "platform/GlobalBlock.h"
#include "text/FontCatalog.h"

#include <QFont>
#include <QImage>
#include <QString>
#include <memory>
#include <vector>

class CTextArtItem {
  public:
    virtual ~CTextArtItem();
    virtual QString GetName() const { return {}; }
    virtual QString GetPath() const { return {}; }
    // The BMP file as a packed DIB; nullptr when it cannot be opened or read.
    virtual HGLOBAL LoadDIB(const QString& path) const;
    // The picture at the size, made again only when the style or size changed; nullptr
    // when none could be made.
    virtual const QImage* Render(int style, CSize size) = 0;
};

// An item that keeps its last picture.
class CTextArtBitmapItem : public CTextArtItem {
  public:
    // (0, 0) before the first picture.
    CSize GetBitmapSize() const;

  protected:
    QImage m_bitmap;
};

class CFontItem : public CTextArtBitmapItem {
  public:
    explicit CFontItem(const CFontEntry& entry) : m_entry(entry) {}
    // The entry's font spec.
    QString GetName() const override;
    const QImage* Render(int style, CSize size) override;
    const CFontEntry& GetEntry() const { return m_entry; }

  private:
    CFontEntry m_entry; // a copy: the catalogue may be replaced while the tab lives
    int m_nStyle = 0;
};

class CFolderItem : public CTextArtBitmapItem {
  public:
    explicit CFolderItem(const QString& folder) : m_strFolder(folder) {}
    QString GetPath() const override { return m_strFolder; }
    // The folder's picture: "thumbnail.BMP", else "A.BMP" (either in any letter case),
    // else the placeholder picture.
    const QImage* Render(int style, CSize size) override;
    // The folder's thumbnail file when there is one, else its "A.BMP" (possibly missing).
    virtual QString GetThumbnailPath() const;

  private:
    QString m_strFolder;
};

// A decorative-font folder at the root of the tab.
class CTitledFolderItem : public CFolderItem {
  public:
    using CFolderItem::CFolderItem;
};

class CTextArtContents : public CFolderContents {
  public:
    static constexpr int kRenderStyle = 1;
    static constexpr int kFontFolderType = 1;
    static constexpr UINT kFolderTipString = 126;
    static constexpr UINT kAlphabetTipString = 127;
    static constexpr UINT kFontTipString = 165;
    // The size of the object a dropped font or alphabet makes.
    static constexpr int kDropWidth = 200;
    static constexpr int kDropHeight = 32;

    CTextArtContents(const CContentProps& props, CContentsSite* site);
    ~CTextArtContents() override;

    int GetItemCount() override;
    void DrawItem(QPainter& painter, const CRect& rect, int item, int flags,
                  const ListDrawInfo* info) override;
    void BeginDrag(CBrowserTab* tab, int item, int entry) override;
    bool GetTooltip(QString& text, int item, int entry) override;
    void Populate() override;
    void Clear() override;
    void Show() override;
    void Hide() override;
    void GoUp(int levels) override;
    void FreeItems() override {}
    // The contents have no gallery pages: a level is a folder.
    void LoadPage(const QString& path) override;
    // kFontFolderType for a decorative-font folder at the root, else 0.
    int GetItemType(int index) override;
    bool OpenSubFolder(int index) override;

    // Lists the alphabets of the current level's folder (nothing at the root).
    void LoadFolder();
    // The item at the index at the current level, or nullptr.
    CTextArtItem* GetItem(int index) const;
    const QImage* RenderItem(int index, CSize size);
    int GetFolderItemCount() const { return m_nFolderItemCount; }

  private:
    std::vector<std::unique_ptr<CTextArtItem>> m_rootItems;
    int m_nFolderItemCount = 0;
    std::vector<std::unique_ptr<CTextArtItem>> m_folderItems;
};

namespace text_art {

// The placeholder of a decorative font without a picture (bitmap 423, 51 x 56); the
// gallery's windows install the drawn one, headless a plain framed picture stands in.
using PlaceholderSource = QImage (*)();
void InstallPlaceholder(PlaceholderSource source);
QImage Placeholder();

// The sample of the font at the size (style 1 regular, 2 italic, 3 bold, 4 bold italic),
// for a screen of dpi pixels per inch; null when the picture cannot be made.
QImage RenderFontSample(const CFontEntry& entry, int style, CSize size, int dpi);
// The face at the largest pixel size whose ascent and descent fit the cell height (a
// cell height of 1 or more; unsmoothed).
QFont CellHeightFont(const QString& face, int cellHeight, bool bold, bool italic);
// The screen's vertical pixels per inch (96 without a screen).
int ScreenDpi();

} // namespace text_art
