// CFolioObj: what every object on a page has, and the virtual interface through which
// each kind of object draws, moves, hit-tests, stores, clones and writes itself.
//
// The position is in page units. Handles are numbered 1 to 8 clockwise from the top-left
// corner of the position as stored (not normalised):
//
//     1---2---3
//     |       |
//     8       4
//     |       |
//     7---6---5
//
// Owned sub-objects (link, anchor, sound, image map, colours, attached picture, merged
// picture, caches) are held by std::unique_ptr; their setters take ownership and free what
// was there before, and the Take calls hand the old value out for undo actions.
#pragma once

#include "common/ContentProps.h"
#include "imaging/MaskedBitmap.h"
#include "objects/EditorServices.h"
#include "objects/ObjectPage.h"
#include "platform/Archive.h"
#include "platform/ColorRef.h"
#include "platform/Geometry.h"
#include "platform/Object.h"
#include "platform/Types.h"

#include <QString>
#include <Qt>
#include <memory>

class CBrowserTabInfo;
class CDIBObject;
class CFolioDoc;
class CHTMLColor;
class CHTMLStream;
class CHyperLink;
class CLeadBitmap;
class CSoundObject;
class CTransferData;
class QPainter;

class CFolioObj : public CObject {
    DECLARE_SERIAL(CFolioObj)
  public:
    static constexpr int kHandleCount = 8;
    // Half the side of a handle's hit square, in client pixels.
    static constexpr int kHandleHitHalf = 3;
    // Side of a drawn handle mark.
    static constexpr int kTrackerSize = 7;
    // Key flag of a mouse message: Shift held (switches the aspect-ratio rule off).
    static constexpr UINT kKeyShift = 0x0004;
    // What colour getters answer for a colour that is not set.
    static constexpr COLORREF kNoColorGrey = 0x808080;
    static constexpr int kHighlightFrameWidth = 2;
    // Bits of DrawClipped's fit flags.
    static constexpr int kFitWidth = 0x1;
    static constexpr int kFitHeight = 0x2;
    // String ids of the property titles.
    static constexpr UINT kObjectPropertiesTitle = 271;
    // The prefix of the names of plain page objects.
    static constexpr const char* kNamePrefix = "PGVOBJ";
    // How many leading characters of a name say what made it; copies keep them.
    static constexpr int kNamePrefixLength = 6;

    // A fresh object named "PGVOBJ" + a time stamp, with an empty position.
    CFolioObj();
    // The same at that position (stored as given, not normalised).
    explicit CFolioObj(const CRect& position);
    ~CFolioObj() override;
    CFolioObj(const CFolioObj&) = delete;
    CFolioObj& operator=(const CFolioObj&) = delete;

    // The object record: stores the current layout, loads it and every older one by the
    // version of the archive's page (36 without a page).
    void Serialize(CArchive& ar) override;

    // ---- The virtual interface ----

    // How many links the object carries (disabled ones too when asked); none in the base.
    virtual int HasHyperlinks(bool countDisabled) const;
    virtual const QString& GetName() const;
    // Normalises the position in place and returns it, or, when asked and the object has
    // a merged picture, that picture's bounds.
    virtual CRect GetBounds(bool useReplacement);
    virtual int GetHandleCount() const;
    // The point of handle n; any other number gives handle 1's point.
    virtual CPoint GetHandle(int n) const;
    virtual Qt::CursorShape GetHandleCursor(int n) const;
    // Shown smaller than its natural size.
    virtual bool IsReduced() const;
    virtual CSize GetSize() const;
    virtual CSize GetNaturalSize() const;
    virtual void BeginMove();
    virtual void EndMove();
    virtual void RestartMove();
    // One AREA of an image map for this object as a hot spot: SHAPE "RECT" over the stored
    // position; nothing without an active link or a sound.
    virtual void WriteMapArea(CHTMLStream& out, int mode);
    virtual bool IsSameImage(const CFolioObj* other) const;
    virtual bool HasImage() const;
    virtual int GetTransparencyMode() const;
    virtual void SetTransparencyMode(int mode);
    virtual void SetTransparentColor(COLORREF color);
    // A picture object (a CGraphicObject) showing this object; the caller owns it. None in
    // the base.
    virtual std::unique_ptr<CFolioObj> GetAsGraphic();
    virtual bool IsMergeCandidate() const;
    // The base draws the highlight frame; subclasses call it after their own drawing.
    // With keepCache false the transparent-drawing cache is dropped first.
    virtual void Draw(QPainter& painter, const CRect* clip, bool keepCache);
    virtual void DrawImage(QPainter& painter, const CRect& target, bool allowTransparent, int hueAngle);
    virtual void DrawScaled(QPainter& painter, const CRect& target);
    virtual void DrawClipped(QPainter& painter, const CRect& area, int hueAngle, int fitFlags);
    // Starts a drag of the data source that CreateDataSource makes, if any.
    virtual void DoDragDrop(const CBrowserTabInfo* tab, int hueAngle);
    virtual std::unique_ptr<IDataSource> CreateDataSource(const CBrowserTabInfo* tab, int hueAngle);
    // States 1 and 2 invert a 7 x 7 square centred on each handle; others draw nothing.
    virtual void DrawTracker(QPainter& painter, int state);
    virtual void MoveTopLeftTo(const CPoint& point);
    virtual void MoveBy(int dx, int dy);
    // Sets the position as given (not normalised); the first call after BeginMove saves
    // the rectangle it replaces.
    virtual void MoveTo(const CRect& rect);
    // selected false: 1 when the point lies inside the stored position, else 0.
    // selected true: the first handle whose square (in client pixels) holds the point, else 0.
    // Without a view, page and client coordinates are taken as the same.
    virtual int HitTest(CPoint point, const IFolioView* view, bool selected);
    virtual bool Intersects(const CRect& rect, bool useReplacement);
    // Moves handle n to the point and returns the handle the pointer now holds.
    virtual int MoveHandleTo(int handle, CPoint point, const IFolioView* view, UINT keyFlags);
    // A new object equal to this one; with keepIdentity false it gets new unique names.
    virtual std::unique_ptr<CFolioObj> Clone(bool keepIdentity);
    virtual UINT GetDataSize() const;
    // Loads the object's content from a file; the base loads nothing.
    virtual bool LoadFromFile(const QString& path, int flag, int extra);
    // Tells the site's list of links about the object's anchor (title, display HREF,
    // description, with the page's title); nothing without an anchor.
    virtual void ReportAnchors();
    virtual bool AcceptDrop(CTransferData* data);
    virtual bool CanAcceptDrop(int transferKind) const;
    virtual void ChangeHue(int angle);
    // The HTML output. mediaFolder is the full path of the page's media folder, where
    // objects write their files; mediaAddress is its address from the page file, ending in
    // "/"; objectNumber is the object's running number on the page, which names the files
    // it writes. The content writers write what stands inside the frame; the base writes
    // the "Inside of Object Tag" text.
    virtual void WriteHTML40Content(CHTMLStream& out, const QString& mediaFolder, const QString& mediaAddress,
                                    int objectNumber);
    // The positioned block: a DIV with the object's name as ID and its bounds (the top
    // moved down by topOffset) and z-order as STYLE, holding the A element, the "Before"
    // text, the content and the "After" text.
    virtual void WriteHTML40(CHTMLStream& out, const QString& mediaFolder, const QString& mediaAddress,
                             int objectNumber, int topOffset);
    // The layout cell's content: the A element, the "Before" text, the content and the
    // "After" text. Nothing for an object merged away; an object with a merged picture
    // lets that picture write.
    virtual void WriteHTML32(CHTMLStream& out, const QString& mediaFolder, const QString& mediaAddress,
                             int objectNumber);
    virtual void WriteHTML32Content(CHTMLStream& out, const QString& mediaFolder, const QString& mediaAddress,
                                    int objectNumber);
    // Writes the object's web image file into the folder `path`, named `name` with the
    // extension the writer chooses: on return path is the file's full path and name has
    // its extension. With scaleToDisplay a picture shown smaller than its natural size is
    // written at the size it is shown. Throws on failure; the base writes nothing.
    virtual void WriteImageFiles(QString& path, QString& name, bool scaleToDisplay);
    virtual UINT GetPropertiesTitleId() const;
    // Clears the page's Help button unless help is wanted, then appends it.
    virtual void AddPropertyPage(PropertyPageArray& pages, std::unique_ptr<IObjectPropertyPage> page,
                                 bool help);
    virtual void AddPropertyPages(PropertyPageArray& pages);
    // Whether a copy reduced to the screen's palette is drawn; never on Linux displays.
    virtual bool PrepareScreenCopy();

    // What the text family answers; the rules for resizing and highlighting treat text
    // objects apart. The base is not text.
    virtual bool IsTextObject() const;
    // Whether the text must be written as a picture (notBuildingHTML32: the site builds no
    // HTML 3.2 pages).
    virtual bool NeedsGraphic(bool notBuildingHTML32) const;

    // ---- HTML frame ----

    // What a link to nowhere but a script points to.
    static constexpr const char* kScriptHref = "javascript://";

    // Whether the object is written inside an A element: an active link (unless an image
    // map carries it), an anchor or a sound.
    bool CarriesAnchorElement() const;
    // The A start line (mode as CHyperLink::ResolveHref takes it) and its end line;
    // nothing when the object carries no A element.
    void WriteLinkStart(CHTMLStream& out, int mode);
    void WriteLinkEnd(CHTMLStream& out);
    // The script calls that play the object's sound, after a blank: on click for trigger
    // 0, else on pointing at it and stopped on leaving.
    QString GetSoundHandlers() const;

    // ---- Document and content properties ----

    // The page the object is on, as objects see it; nullptr off any page.
    IObjectPage* GetPage() const { return m_pDocument; }
    // The same page as the page document of the layers above.
    CFolioDoc* GetDocument() const { return m_pDocument ? m_pDocument->GetFolioDoc() : nullptr; }
    // A group's children follow their group to its page (and off it).
    virtual CFolioObj& SetDocument(IObjectPage* document);
    void SetContentProps(const CContentProps& props) { m_contentProps = props; }
    CContentProps& GetContentProps() { return m_contentProps; }
    const CContentProps& GetContentProps() const { return m_contentProps; }

    // ---- Link and anchor ----

    CHyperLink* GetLink() const { return m_pLink.get(); }
    void SetLink(std::unique_ptr<CHyperLink> link);
    std::unique_ptr<CHyperLink> TakeLink();
    void SetLinkEnabled(int enabled);
    int GetLinkFlag() const { return m_nLinkEnabled; }
    bool HasActiveLink() const { return m_pLink != nullptr && m_nLinkEnabled != 0; }
    // The link's HREF (0 HTML 3.2 page, 1 HTML 4.0 page, 2 display form); empty without an
    // active link.
    QString GetLinkHref(int mode) const;

    CHyperLink* GetAnchorLink() const { return m_pAnchor.get(); }
    // Binds the link and the anchor to the document their page names resolve against (a
    // copy keeps the document of its source, which may not outlive it).
    void BindLinks(IArchiveDocument* document);
    void SetAnchor(std::unique_ptr<CHyperLink> anchor);
    std::unique_ptr<CHyperLink> TakeAnchor();
    bool HasAnchor() const { return m_pAnchor != nullptr; }
    QString GetAnchorName() const;

    // ---- Sound ----

    CSoundObject* GetSound() const { return m_pSound.get(); }
    bool HasSound() const { return m_pSound != nullptr; }
    void SetSound(std::unique_ptr<CSoundObject> sound);
    std::unique_ptr<CSoundObject> TakeSound();
    void PlaySound();
    // Play mode of the attached sound (0 once, 1 continuously); 0 and nothing without one.
    void SetSoundMode(int mode);
    int GetSoundMode() const;
    void SetSoundTrigger(int trigger) { m_nSoundTrigger = trigger; }
    int GetSoundTrigger() const { return m_nSoundTrigger; }

    // ---- Image map ----
    // The image map is a page object of its own class (CLinkMap), held by its base.

    CFolioObj* GetLinkMap() const { return m_pLinkMap.get(); }
    bool HasLinkMap() const { return m_pLinkMap != nullptr; }
    // Frees the old image map, keeps the new one and binds it to this object's page.
    void SetLinkMap(std::unique_ptr<CFolioObj> linkMap);
    // Adds a shape (or the hot spots of an image map) as hot spots of this object's image
    // map, making the map when there is none. A shape the map takes leaves `shape` empty.
    void CreateLinkMap(std::unique_ptr<CFolioObj>& shape);
    // A new unique name from the first characters of the old one; everything else, the
    // anchor included, stays.
    void TakeNewName();

    // ---- Colours and line ----

    COLORREF GetFillColor() const;
    void SetFillColor(COLORREF color);
    void ClearFillColor();
    bool HasFillColor() const { return m_pFillColor != nullptr; }
    // The fill colour, which is a text object's background; nullptr when none.
    CHTMLColor* GetBackgroundColor() const { return m_pFillColor.get(); }
    COLORREF GetLineColor() const;
    void SetLineColor(COLORREF color);
    void ClearLineColor();
    bool HasLineColor() const { return m_pLineColor != nullptr; }
    CPoint GetLineWidth() const { return m_lineWidth; }

    COLORREF GetTransparentColor() const { return m_crTransparent; }

    // ---- Texts ----

    const QString& GetWizardType() const { return m_strWizardType; }
    void SetWizardType(const QString& text) { m_strWizardType = text; }
    const QString& GetWizardPrompt() const { return m_strWizardPrompt; }
    void SetWizardPrompt(const QString& text) { m_strWizardPrompt = text; }
    const QString& GetGroupName() const { return m_strGroupName; }
    void SetGroupName(const QString& text) { m_strGroupName = text; }
    const QString& GetAltText() const { return m_strAltText; }
    void SetAltText(const QString& text) { m_strAltText = text; }
    const QString& GetRemoteFileName() const { return m_strRemoteFileName; }
    void SetRemoteFileName(const QString& name) { m_strRemoteFileName = name; }
    const CRect& GetRemoteFileRect() const { return m_rectRemoteFile; }
    void SetRemoteFileRect(const CRect& rect) { m_rectRemoteFile = rect; }
    QString GetHTMLBefore() const { return m_strHTMLBefore; }
    void SetHTMLBefore(const QString& text) { m_strHTMLBefore = text; }
    QString GetHTMLInside() const { return m_strHTMLInside; }
    void SetHTMLInside(const QString& text) { m_strHTMLInside = text; }
    QString GetHTMLAfter() const { return m_strHTMLAfter; }
    void SetHTMLAfter(const QString& text) { m_strHTMLAfter = text; }
    QString GetHTMLDivText() const { return m_strHTMLDiv; }
    void SetHTMLDivText(const QString& text) { m_strHTMLDiv = text; }

    // ---- Attached picture ----

    CDIBObject* GetDIB() const { return m_pDIB.get(); }
    bool HasDIB() const { return m_pDIB != nullptr; }
    // Keeps a copy of the picture; nullptr removes the attached picture.
    void SetDIB(CDIBObject* dib);
    void RemoveDIB();

    // ---- Locks ----

    bool IsPositionLocked() const { return m_bLockPosition != 0; }
    void SetPositionLocked(int locked) { m_bLockPosition = locked; }
    bool IsSizeLocked() const { return m_bLockSize != 0; }
    void SetSizeLocked(int locked) { m_bLockSize = locked; }

    // ---- Moving ----

    const CRect& GetPosition() const { return m_position; }
    bool IsMoving() const { return m_bMoving != 0; }
    // The rectangle saved by the first MoveTo since BeginMove; empty when none.
    CRect GetMoveStartRect() const { return m_rectBeforeMove; }

    // ---- HTML 3.2 merge step ----

    void SetMergedPicture(std::unique_ptr<CFolioObj> picture);
    void ReleaseMergedPicture();
    CFolioObj* GetMergedPicture() const { return m_pMergedPicture.get(); }
    bool HasMergedPicture() const { return m_pMergedPicture != nullptr; }
    void SetMergedAway() { m_bMergedAway = 1; }
    void ClearMergedAway() { m_bMergedAway = 0; }
    bool IsMergedAway() const { return m_bMergedAway != 0; }
    void SetMergeMark() { m_nMergeMark = 1; }
    void ClearMergeMark() { m_nMergeMark = 0; }
    int GetMergeMark() const { return m_nMergeMark; }

    // ---- Drawing caches ----

    // The transparent-drawing cache (the picture with its key colour left out).
    CMaskedBitmap& GetDrawCache() { return m_drawCache; }
    bool HasDrawCache() const { return m_drawCache.HasCache(); }
    // Empties the transparent-drawing cache.
    void ResetDrawCache();
    // The copy of the picture reduced to the screen's depth, and that depth (0: none).
    CLeadBitmap* GetDrawObject() const { return m_pDrawObject.get(); }
    int GetDrawObjectDepth() const { return m_nDrawObjectDepth; }
    void SetDrawObject(std::unique_ptr<CLeadBitmap> copy, int depth);
    void ReleaseDrawObject();

    // ---- Handles, repainting, properties ----

    // The handle's hit square: 6 x 6 client pixels around the handle, in page coordinates.
    CRect GetHandleRect(int n, const IFolioView* view) const;
    // 1-5, 2-6, 3-7, 4-8; any other number gives 1.
    static int GetOppositeHandle(int n);
    // Adds the position to the page's pending update rectangle and tells the views
    // (hint 2, this object). Nothing without a page.
    void Invalidate();
    // Whether the frame of the highlight mode (0 none, 1 sounds, 2 links, 3 overlapping
    // objects, 4 text written as a picture) goes round this object. False without a page.
    bool NeedsHighlight(int whatToHighlight) const;
    void ShowProperties(QWidget* parent);

  protected:
    void SetName(const QString& name) { m_strName = name; }
    // Sets the position as MoveTo does but without the gesture bookkeeping: for a
    // subclass's own adjustments (a polygon's bounds, a picture fitted to its size), which
    // must not count as the rectangle from before the user's move.
    void SetPositionDirect(const CRect& rect);
    // The steps a Clone shares: this object is stored into memory with its page as the
    // archive's document and `copy` is read back from it with the same page, which holds
    // the current layout once it has been read.
    void CopyThroughMemoryInto(CFolioObj& copy);
    // A copy's new identity: a unique name from the first six characters of the old one
    // (and for the image map, when asked, the same from its own name). A copy with a new
    // identity carries no anchor: anchor names stay unique on a page.
    void TakeNewIdentity(bool renameLinkMap);
    // The AREA of a hot spot of that shape and those coordinates, with the link's HREF and
    // the sound's handlers; nothing without an active link or a sound.
    void WriteHotSpotArea(CHTMLStream& out, int mode, const QString& shape, const QString& coords);

  private:
    // The frame of a highlighted object: 2 pixels wide inside the normalised position.
    void DrawHighlightFrame(QPainter& painter) const;
    bool OverlapsAnotherObject() const;
    void ReadLinkMap(CArchive& ar);

    CRect m_position;
    int m_bLockPosition = 0;
    int m_bLockSize = 0;
    IObjectPage* m_pDocument = nullptr; // not owned
    CContentProps m_contentProps;
    std::unique_ptr<CHyperLink> m_pLink;
    std::unique_ptr<CHyperLink> m_pAnchor;
    int m_nLinkEnabled = 1;
    std::unique_ptr<CSoundObject> m_pSound;
    int m_nSoundTrigger = 0;
    int m_bMoving = 0;
    CRect m_rectBeforeMove;
    QString m_strName;
    QString m_strRemoteFileName;
    CRect m_rectRemoteFile;
    QString m_strWizardType;
    QString m_strAltText;
    QString m_strGroupName;
    QString m_strWizardPrompt;
    std::unique_ptr<CFolioObj> m_pLinkMap;
    std::unique_ptr<CHTMLColor> m_pFillColor;
    std::unique_ptr<CHTMLColor> m_pLineColor;
    CPoint m_lineWidth{1, 1};
    int m_nTransparencyMode = 1;
    COLORREF m_crTransparent = 0xFFFFFF;
    CMaskedBitmap m_drawCache;
    QString m_strHTMLInside;
    QString m_strHTMLBefore;
    QString m_strHTMLAfter;
    QString m_strHTMLDiv;
    std::unique_ptr<CDIBObject> m_pDIB;
    std::unique_ptr<CFolioObj> m_pMergedPicture;
    int m_bMergedAway = 0;
    int m_nMergeMark = 0;
    std::unique_ptr<CLeadBitmap> m_pDrawObject;
    int m_nDrawObjectDepth = 0;
};
