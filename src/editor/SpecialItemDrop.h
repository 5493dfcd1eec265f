// The drag and the drop of special gallery items (see documents/SpecialItems.h): the
// behaviour item a drag of such an item carries, and what its drop does to the page,
// through the page's selection and history. Everything works on the page model, so no
// window is needed; the selection's host ends in-place editing on the page's own view.
//
// The site index and the modification date are one centred text object each, found by
// the beginning of their type text. Each drop builds a fresh object and puts it in place
// of the old one, at the old one's top (or 36 below the lowest object): the old object
// is deleted as one "Clear" step and the new one added as one "Insert text object" step.
#pragma once

#include "objects/EditorServices.h"
#include "platform/Geometry.h"

#include <QDate>
#include <QString>
#include <memory>

class CFolioObj;
class CPageSelection;
class CTextObject;
class CTransferData;
class CWebSiteDoc;

// The data source of the behaviour item for a gallery object whose type text starts with
// the keyword (the value is the rest), also put on the clipboard; nullptr when the keyword
// is not special.
std::unique_ptr<IDataSource> IsSpecialItemKeyword(const QString& keyword, const QString& value,
                                                  CFolioObj& galleryObject);

// What a drop of a behaviour item does at the page point; true when something was
// placed or updated. Dialogs come from special_items::Dialogs() and the slide-show wizard.
bool InsertSpecialItem(CTransferData* item, CPageSelection& selection, const CPoint& at);

// Builds or replaces the page's site index: the titles of the site's pages in site
// order, " | " between them, each a link to its page except the page's own title.
class CSiteIndexUpdater {
  public:
    static constexpr int kLeft = 72;
    static constexpr int kMargins = 144;
    static constexpr int kMinWidth = 288;
    static constexpr int kGap = 36;
    static constexpr unsigned kInsertTextId = 7;
    static constexpr unsigned kClearId = 135;

    explicit CSiteIndexUpdater(CPageSelection& selection);
    virtual ~CSiteIndexUpdater() = default;
    CSiteIndexUpdater(const CSiteIndexUpdater&) = delete;
    CSiteIndexUpdater& operator=(const CSiteIndexUpdater&) = delete;

    // The whole update; false when nothing could be made.
    virtual bool Run();

    int GetLeft() const { return m_nLeft; }
    int GetTop() const { return m_nTop; }
    int GetWidth() const { return m_nWidth; }

  protected:
    // The final type text of the objects of this kind.
    virtual QString FinalName() const;
    // Fills the new object's text.
    virtual void FillText(CTextObject& text, CWebSiteDoc* site);

    // Ends editing on the page, then the new object's place.
    void Prepare();
    // The old object's top, else the gap below the lowest object.
    int ComputeTop();
    // A new, empty text object of the width at the place, with its text engine.
    std::unique_ptr<CTextObject> CreateTextObject();
    // Deletes the old objects of this kind as one step, adds the new object as another
    // and leaves nothing selected.
    void Finish(std::unique_ptr<CTextObject> text);

    CPageSelection& m_selection;
    int m_nLeft = kLeft;
    int m_nTop = 0;
    int m_nWidth = kMinWidth;
};

// Builds or replaces the page's modification-date line: "This page last modified on "
// and the clock's local date, 8 points, centred.
class CModDateUpdater : public CSiteIndexUpdater {
  public:
    static constexpr int kSizeTwips = 160;

    explicit CModDateUpdater(CPageSelection& selection) : CSiteIndexUpdater(selection) {}
    bool Run() override;

  protected:
    QString FinalName() const override;
    void FillText(CTextObject& text, CWebSiteDoc* site) override;
};
