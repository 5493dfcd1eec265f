// CFolioView: the window in which one page is shown and edited. It scrolls over the page
// in page units (one unit is one screen pixel, no scaling; a page point is a client point
// plus the scroll position) and draws through a back buffer: an image of the whole page
// into which only the page's pending update area is redrawn, so that a paint only copies
// pixels out of it. Only the active view keeps a back buffer; an inactive one draws the
// page straight into the window, as does a view whose page is too large for one.
//
// The selection and its rules live in CPageSelection, which the view owns and forwards to.
#pragma once

#include "documents/FolioDoc.h"
#include "editor/ActivePageView.h"
#include "editor/PageSelection.h"
#include "editor/TextActions.h"
#include "editor/TextCreation.h"
#include "objects/EditorServices.h"
#include "text/ui/TextEditControl.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class CGraphicObject;
class CPageTool;
class CTransferData;
class QMimeData;
class QPrinter;
class QAction;
class QPainter;

class CFolioView : public QAbstractScrollArea,
                   public IFolioDocView,
                   public IFolioDrawView,
                   public IFolioView,
                   public IActivePageView,
                   public IPageSelectionHost,
                   public ITextCreationView,
                   public ITextEditHost {
    Q_OBJECT
  public:
    // A back buffer larger than this is not made; the page is then drawn straight into
    // the window.
    static constexpr qint64 kMaxBackBufferBytes = qint64(256) << 20;

    // Shows the page (not owned; it must outlive the view or close first).
    explicit CFolioView(CFolioDoc* document, QWidget* parent = nullptr);
    ~CFolioView() override;
    CFolioView(const CFolioView&) = delete;
    CFolioView& operator=(const CFolioView&) = delete;

    CFolioDoc* GetDocument() const { return m_pDocument; }

    // Scroll sizes from the page; the base sends hint 0 to itself.
    void OnInitialUpdate();
    // The MDI frame tells the view when it becomes, or stops being, the active view.
    void OnActivateView(bool activate);
    bool IsActive() const override { return m_bActive; }

    // ---- Coordinates (page units = client pixels + scroll position) ----

    CPoint GetScrollPosition() const;
    // As far as the scroll range allows.
    void ScrollToPosition(CPoint position) override;
    CFolioDoc* GetPageDocument() const override { return m_pDocument; }
    bool IsPageRectVisible(const CRect& rect) const override;
    CSize GetClientSize() const override;
    void DocToClient(CPoint& point) const override;
    // Normalised afterwards.
    void DocToClient(CRect& rect) const;
    void ClientToDoc(CPoint& point) const;
    void ClientToDoc(CRect& rect) const override;

    // ---- Document notifications ----

    // Hints 0 to 4 (view_hint); the others do nothing.
    void OnUpdate(IFolioDocView* sender, long hint, CObject* hintObject) override;
    void OnDocumentClosing() override;

    // ---- Selection ----

    CPageSelection& Selection() { return m_selection; }
    const CPageSelection& Selection() const { return m_selection; }
    void Select(CFolioObj* object, bool add) { m_selection.Select(object, add); }
    void Deselect(CFolioObj* object) { m_selection.Deselect(object); }
    void RemoveFromSelection(CFolioObj* object) { m_selection.RemoveFromSelection(object); }
    bool IsSelected(const CFolioObj* object) const override { return m_selection.IsSelected(object); }
    // The rectangle in client coordinates.
    void SelectInRect(const CRect& clientRect, bool add);
    CRect GetSelectionExtent() const { return m_selection.GetSelectionExtent(); }
    void InvalidateObject(CFolioObj* object) { m_selection.InvalidateObject(object); }

    int DeselectAll() { return m_selection.DeselectAll(); }
    int SelectAllObjects() { return m_selection.SelectAllObjects(); }
    int SelectObjectAt(int index, bool add) { return m_selection.SelectObjectAt(index, add); }
    bool SelectLastObject() { return m_selection.SelectLastObject(); }
    int SelectByNamePrefix(const QString& prefix) { return m_selection.SelectByNamePrefix(prefix); }
    int SelectByGroup(const QString& group) { return m_selection.SelectByGroup(group); }
    int GetSelectedIndices(std::vector<DWORD>& indices) const
    {
        return m_selection.GetSelectedIndices(indices);
    }
    int GetSelectionRects(std::vector<CRect>& rects) const { return m_selection.GetSelectionRects(rects); }
    QString GetPagePrompt() const { return m_selection.GetPagePrompt(); }
    QString GetSelectionPrompt() const { return m_selection.GetSelectionPrompt(); }
    template <typename Array> int GetSelectionValues(int kind, Array& values) const
    {
        return m_selection.GetSelectionValues(kind, values);
    }
    template <typename Array> int ApplyToSelection(int kind, const Array& values)
    {
        return m_selection.ApplyToSelection(kind, values);
    }

    // ---- Drawing ----

    // Keeps the handles out of the next drawing pass into the back buffer.
    void SuppressHandlesOnce() { m_bSuppressHandles = true; }
    // Tests and clears that flag.
    bool CheckSuppressHandles() override;
    // Brings the back buffer up to date: re-made (the whole page pending) when the page
    // size changed, then the pending area drawn into it. With a window painter the old
    // page area is first filled white there. False when there is no back buffer (the
    // page is too large for one); then nothing was drawn.
    bool UpdateOffscreenBitmap(QPainter* window = nullptr);
    void DeleteOffscreenBitmap() { m_backBuffer = QImage(); }
    // The back buffer; null while there is none.
    const QImage& GetOffscreenBitmap() const { return m_backBuffer; }
    // The whole page, fitted into the target keeping its proportions and centred. An
    // inactive view drops its back buffer afterwards.
    void DrawPageImage(QPainter& painter, const CRect& target);
    // The part of the page under the selected objects (the whole page when nothing is
    // selected), fitted into the target and centred, without selection handles.
    void DrawPagePreview(QPainter& painter, const CRect& target);

    // ---- Edit > Undo and Edit > Redo ----

    // One step back or forward in the page's history; the selection is emptied without
    // repainting (the step repaints what it changed).
    void OnEditUndo();
    void OnEditRedo();
    // Menu text and enabled state.
    void OnUpdateEditUndo(QAction& action) const;
    void OnUpdateEditRedo(QAction& action) const;
    QString GetUndoMenuText() const;
    QString GetRedoMenuText() const;
    bool CanUndo() const;
    bool CanRedo() const;

    // ---- Insert > Picture / Background from File / Scan ----

    // Pictures chosen in the file dialog (several), cascaded from the scroll position.
    void OnInsertPictureFromFile();
    // One picture as the page background.
    void OnInsertBackgroundFromFile();
    // A scanned picture at (10, 10), or as the page background.
    void OnInsertPictureFromScan();
    void OnInsertBackgroundFromScan();

    // ---- Mouse, keys and context menus ----

    // The view's capture of a mouse gesture (taken by a tool's press).
    void SetCapture() { m_bCapture = true; }
    void ReleaseCapture();
    bool HasCapture() const { return m_bCapture; }
    void SetViewCursor(Qt::CursorShape shape);
    // The rubber band, in client coordinates, drawn over the page by the paint pass.
    void SetRubberBand(const CRect& clientRect);
    void ClearRubberBand();
    const CRect& GetRubberBand() const { return m_rectRubberBand; }
    bool HasRubberBand() const { return m_bRubberBand; }
    // Leaves a copy of every selected object behind, above all others ("&Copy Object",
    // or one "&Copy Objects" step for several); the selection keeps the originals.
    void CloneSelection();
    // Moves the selection's unlocked objects by page units as one "Move" step.
    void MoveSelectionBy(int dx, int dy);
    // One scroll step toward a cursor outside the client area (client coordinates).
    void AutoScroll(CPoint clientPoint);
    // Starts a drag of the selection out of the view.
    void DragSelection();
    // The mouse handlers of the tools (client coordinates, mouse_keys flags).
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    // Ends a gesture, activates the view's window, selects as a right click does and
    // gives the context menu's resource id (233 to 238) for the client point.
    UINT PrepareContextMenu(CPoint clientPoint);
    // Who shows the context menu of an id at a screen point; without one none is shown.
    void SetContextMenuHandler(std::function<void(UINT, const QPoint&)> handler)
    {
        m_contextMenuHandler = std::move(handler);
    }

    // ---- Edit > Clear and the Object menu's arrange commands ----

    // Deletes the selection as one step of that name (one action for one object, a group
    // for several); the other views drop the objects from their selection.
    void DeleteSelection(const QString& undoName);
    void OnEditClear();
    void OnUpdateEditClear(QAction& action) const;
    // Edit > Copy puts the selection on the clipboard; Cut also deletes it ("Cu&t").
    void OnEditCopy();
    void OnEditCut();
    // Edit > Paste: page objects first (where their originals were), else a picture at
    // the scroll position. The selection is emptied first and holds what was pasted.
    void OnEditPaste();
    void OnUpdateEditCopy(QAction& action) const;
    void OnUpdateEditCut(QAction& action) const;
    void OnUpdateEditPaste(QAction& action) const;
    // Edit > Paste as Background: the clipboard's picture becomes the page background as
    // one "Paste background" step; the selection stays. Enabled when there is a picture.
    void OnEditPasteAsBackground();
    void OnUpdateEditPasteAsBackground(QAction& action) const;
    // The objects of a transfer item become the page's as one step named by the string
    // id, each at the rectangle it carries, and are selected; an object whose name is on
    // the page already takes a new identity first. bounds (when given) receives their
    // union. False when the item carries no objects.
    bool PasteObjects(CTransferData& item, UINT nameId, CRect* bounds);
    void OnObjectAlignLeft();
    void OnObjectAlignRight();
    void OnObjectAlignTops();
    void OnObjectAlignBottoms();
    void OnObjectMakeEqualSize();
    void OnObjectSpaceAcross();
    void OnObjectSpaceDown();
    void OnObjectBringToFront();
    void OnObjectSendToBack();
    void OnObjectMoveForward();
    void OnObjectMoveBackward();
    void OnEditSelectAll();
    // Two or more selected.
    void OnUpdateArrange(QAction& action) const;
    // One or more selected.
    void OnUpdateZOrder(QAction& action) const;
    // The page holds an object.
    void OnUpdateEditSelectAll(QAction& action) const;

    // ---- Printing and Save Page as Graphic ----

    // File > Print Page: the print dialog, then the page (see PagePrinting.h). The choice
    // between one sheet and actual size stays the view's default for the next time.
    void OnFilePrint();
    bool PrintTo(QPrinter& printer);
    bool IsFitOnOneSheet() const { return m_bFitOnOneSheet; }
    // File > Save Page as Graphic: a file name from the shell, then a 24-bit BMP.
    void OnFileSaveAsGraphic();

    // ---- Dropping ----

    // Where a dropped item would land, answered as a drop effect (kDropEffectNone, Copy or
    // Move); keys are mouse_keys flags plus kAltKey. The frame of the item's size, or the
    // frame round the object that would take it, is drawn over the page.
    static constexpr UINT kAltKey = 0x20;
    DWORD OnDragEnter(const QMimeData* data, UINT keys, CPoint clientPoint);
    DWORD OnDragOver(const QMimeData* data, UINT keys, CPoint clientPoint);
    void OnDragLeave();
    // Hands the item to what fits its kind; true in every case. The view's window is
    // activated first when it is not the active one.
    bool OnDrop(const QMimeData* data, DWORD effect, CPoint clientPoint);
    // Makes the view's window the active one of its MDI area.
    void ActivateFrame();
    // Files from the file manager, cascaded from the point: text files wait for text
    // objects, any other file is inserted as a picture.
    void DropFiles(const QStringList& paths, CPoint clientPoint);
    // The feedback on screen, page coordinates: the item's frame (empty without one) and
    // the object that would take the item (nullptr without one).
    CRect GetDropFeedbackRect() const { return m_rectDrop; }
    CFolioObj* GetDropTarget() const { return m_pDropTarget; }

    // ---- Object property commands (FolioViewProperties.cpp) ----

    // Insert > Sound from File: a WAV file for the one selected object, or for the page
    // (looping) when nothing is selected; it plays at once.
    void OnInsertSoundFromFile();
    void OnUpdateInsertSoundFromFile(QAction& action) const;
    // Object > Remove Sound: of the selected objects, or of the page with no selection.
    void OnObjectRemoveSound();
    void OnUpdateObjectRemoveSound(QAction& action) const;
    // Object > Transparent toggles the selected pictures after the first one's state;
    // Transparent White keys them on white.
    void OnObjectTransparent();
    void OnUpdateObjectTransparent(QAction& action) const;
    void OnObjectTransparentWhite();
    void OnUpdateObjectTransparentWhite(QAction& action) const;
    // Object > Transparent Color > Choose Color: the transparency dialog on a working copy
    // of the first selected picture.
    void OnObjectChooseTransparentColor();
    void OnUpdateObjectChooseTransparentColor(QAction& action) const;
    // Object > Object Properties and Page Properties: the property sheets.
    void OnObjectProperties();
    void OnUpdateObjectProperties(QAction& action) const;
    void OnPageProperties();
    void OnUpdatePageProperties(QAction& action) const;
    // Object > Remove Background: a plain white page.
    void OnObjectRemoveBackground();
    void OnUpdateObjectRemoveBackground(QAction& action) const;
    // Object > Merge Selected Objects: one picture of the selection.
    void OnObjectMergeSelected();
    void OnUpdateObjectMergeSelected(QAction& action) const;
    // A link or a sound file dropped at a page point; true when something was recorded.
    bool DropLink(CTransferData& item, CPoint pagePoint);
    bool DropLinkAsNewText(const QString& title, const QString& url, const QString& description,
                           CPoint pagePoint);
    bool DropSoundFile(CTransferData& item, CPoint pagePoint);
    // A special gallery item (behaviour item) dropped at a page point (FolioViewSpecial.cpp).
    bool DropSpecialItem(CTransferData& item, CPoint pagePoint);
    // Runs Select Transparency Color on a working copy (true for OK); by default the
    // dialog, with this view as parent.
    using TransparencyChooser = std::function<bool(CGraphicObject& copy, QWidget* parent)>;
    void SetTransparencyChooser(TransparencyChooser chooser) { m_transparencyChooser = std::move(chooser); }
    // The status-bar hint for the mouse at a client point (the object a click selects);
    // UpdateStatusHint passes it to the shell.
    QString GetStatusHint(CPoint clientPoint) const;
    void UpdateStatusHint(CPoint clientPoint);
    // The hint over the text being edited: whether characters are selected in it.
    QString GetEditedTextStatusHint() const;

    // ---- Diagnostics ----

    // While on, every page area drawn into the back buffer is kept, in page coordinates.
    void SetRecordBufferDraws(bool record);
    const std::vector<CRect>& GetBufferDraws() const { return m_bufferDraws; }
    void ClearBufferDraws() { m_bufferDraws.clear(); }

    // ---- Editing text in place (FolioViewText.cpp) ----

    // Command ids of the text commands.
    enum TextCommand : UINT {
        kTextPlain = 32926,
        kTextUpperCase = 32929,
        kTextExtendLeft = 32938,
        kTextExtendRight = 32939,
        kTextPrevParagraph = 32940,
        kTextNextParagraph = 32941,
        kTextLineEnd = 32942,
        kTextLineStart = 32943,
        kTextHome = 32944,
        kTextEnd = 32945,
        kFormatTextBackColor = 32968,
        kFormatTextColor = 32969,
        kFormatLeftJustify = 32970,
        kFormatCenterJustify = 32971,
        kFormatRightJustify = 32972,
        kFormatFirstLineIndent = 32973,
        kFormatHangingIndent = 32974,
        kFormatParagraphIndent = 32975,
        kRemoveLink = 32984,
        kLinkInfo = 32985,
        kCheckSpelling = 32994,
        kFormatTransparentTextBack = 33000,
        kToolbarTextColor = 33029,
        kFormatFont = 57696,
    };

    // The text object being edited and its editor; nullptr when none is.
    CTextObject* GetEditingTextObject() const;
    CTextEditControl* GetEditCtrl() const;
    // Starts editing the object (its editor shown over it with the focus) and ends it
    // for every other text object of the page.
    void ActivateTextEdit(CTextObject* object) override;
    void EndTextEditing() override;
    bool EditSelectedTextObject();
    bool SetEditSel(int start, int end);
    // Scrolls so that the caret shows (a quarter of the client area inside) when it
    // left the visible area.
    void ScrollToCaret();
    void GetSelectionTextFormat(CTextFormat* format);
    int CountTextTargets() const;
    // The format to the edited text's selection, else to every selected text object as
    // one "Text Style Change" group.
    void ApplyTextFormatToSelection(const CTextFormat& format);
    void OnCheckSpelling();
    void OnRemoveLink();
    void OnLinkInfo();
    void OnTextPlain();
    void OnTextUpperCase();
    void OnFormatJustify(int alignment);
    void OnFormatIndent(int mode);
    void OnFormatFont();
    void OnFormatTextColor();
    void OnFormatTextBackColor();
    void OnFormatTransparentTextBack();
    void OnTextCaretCommand(UINT id);
    // Insert > Text from File: the chosen files cascade from the scroll position.
    void OnInsertTextFromFile();
    // The ids of the text commands, in menu order.
    static std::vector<UINT> TextCommandIds();
    // The view's text commands as actions (id in data(), keys, enabling).
    QAction* TextAction(UINT id) const;
    const std::vector<std::unique_ptr<QAction>>& TextActions() const { return m_textActions; }
    void UpdateTextActions();
    // Puts the editor over the edited object at the scroll position.
    void PlaceTextEditor();

    // ITextEditingView, ITextEditHost, ITextCreationView.
    CFolioDoc* GetTextPage() const override { return m_pDocument; }
    bool IsEditingText(const CTextObject* object) const override;
    bool OnEditorKey(QKeyEvent& event) override;
    void OnEditorTyped() override;
    void OnEditorContextMenu(const QPoint& globalPos) override;
    CPageSelection& TextSelection() override { return m_selection; }
    IFolioView* TextView() override { return this; }
    CPoint TextScrollPosition() const override { return GetScrollPosition(); }

  protected:
    // The status-bar hint while the mouse is over the edited text's editor.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void InvalidatePageArea(const CRect& area) override;
    // A picture from the data at the point, one "Paste graphic object" step, selected.
    bool PastePicture(const QMimeData* data, CPoint at);
    void SetScrollSizes();
    // The page drawn straight into the window over the clip area (page coordinates).
    void DrawDirect(QPainter& painter, const CRect& pageClip);
    // Draws the pending area into the back buffer.
    void DrawIntoBuffer();
    // The rubber band and the drop feedback, over what the paint drew.
    void DrawOverlays(QPainter& painter);

    CFolioDoc* m_pDocument; // not owned
    bool m_bActive = false;
    bool m_bSuppressHandles = false;
    CPageSelection m_selection;
    QImage m_backBuffer;
    bool m_bCapture = false;
    CPageTool* m_pGestureTool = nullptr; // the tool that took the press, to its release
    CRect m_rectRubberBand;
    bool m_bRubberBand = false;
    std::function<void(UINT, const QPoint&)> m_contextMenuHandler;
    bool m_bFitOnOneSheet = true;
    CRect m_rectDrop;                   // page coordinates
    DWORD m_nLastDropEffect = 0;        // also the sign that feedback is shown
    CFolioObj* m_pDropTarget = nullptr; // framed as the receiver
    void RepaintDropFeedback();
    // Object property commands.
    void SetTransparency(const COLORREF* color);
    TransparencyChooser m_transparencyChooser;
    bool m_bRecordDraws = false;
    std::vector<CRect> m_bufferDraws;

    // Editing text in place.
    void MakeTextActions();
    bool IsTextActionEnabled(UINT id);
    void RunTextAction(UINT id);
    bool EditTextClear();
    bool EditTextCopy(bool cut);
    bool EditTextPaste();
    // An object that came back to the page still marked as edited, without the editor
    // over it, leaves editing (it draws its text again).
    void DropStaleTextEditing();
    // While editing, characters are selected; else objects are.
    bool HasTextOrObjectSelection() const;
    std::unique_ptr<CTextEditControl> m_pTextEdit;
    std::vector<std::unique_ptr<QAction>> m_textActions;
};
