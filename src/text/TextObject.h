// CTextObject: the page object of formatted text, a block of rich text at an absolute
// position on a page.
//
// The text lives in a rich-text engine (the object's edit control); between loading and
// first display it is held as the RTF bytes of the archive, which realising pours into a
// new engine. Beside the text the object keeps its links and anchors over character
// ranges (CTextLinkMgr), the container of embedded items (CMyRichTextDoc), the
// indentation records stored beside the RTF and a render mode.
//
// States of the text: fresh (neither engine nor RTF, a new object), stored (RTF and no
// engine, after loading or cloning), live (an engine holds the text). Loading always
// returns to stored; Realize makes it live.
//
// Record, after the page-object record:
//   render mode         32-bit (a stored 1 reads as 0)
//   RTF length n        32-bit unsigned
//   RTF                 n bytes, the engine's RTF, no terminator
//   indentation list    object list of CSaveIndentationObject
//   link manager        the CTextLinkMgr record (from page version 20)
//   selection           start, end, 32-bit each (from page version 25)
//
// The engine's formatting rectangle is (0, 0, width, height): the text's origin is the
// object's top-left corner wherever the object goes, so realising needs no view and
// drawing, measuring and height fitting need no offsets.
#pragma once

#include "objects/FolioObj.h"
#include "objects/HTMLWriter.h"
#include "text/RichEditTypes.h"
#include "text/TextFormat.h"
#include "text/TextRecords.h"

#include <QByteArray>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class CMyRichTextDoc;
class CRichTextEngine;
class CTextLinkMgr;
class QMimeData;

// The text part of a text object at one moment: its record without the page-object part
// and the selection (render mode, RTF, indentation list, links), the selection and the
// position. Undo records keep two of them; loading one back changes nothing else.
struct CTextSnapshot {
    QByteArray text;
    CHARRANGE selection;
    CRect position;
};

class CTextObject : public CFolioObj {
    DECLARE_SERIAL(CTextObject)
  public:
    static constexpr const char* kNamePrefix = "TXTOBJ";
    static constexpr UINT kPropertiesTitle = 67;
    static constexpr UINT kCannotReadFileType = 40;
    static constexpr UINT kCannotReadFile = 41;
    // Page versions from which links and the selection are stored.
    static constexpr int kVersionLinks = 20;
    static constexpr int kVersionSelection = 25;
    static constexpr int kDefaultWidth = 200;
    static constexpr int kDefaultHeight = 32;
    static constexpr int kDefaultSizeTwips = 200;
    static constexpr DWORD kEventMask = ENM_KEYEVENTS | ENM_REQUESTRESIZE;
    static constexpr int kTextLimit = 0xFFFFFF;
    static constexpr int kRenderAuto = 0;
    static constexpr int kRenderPicture = 2;

    CTextObject();
    explicit CTextObject(const CRect& position);
    ~CTextObject() override;

    void Serialize(CArchive& ar) override;

    // ---- Engine ----

    // Makes the engine and its companions: width 0 means 200 x 32; the default format
    // from the font spec's entry (the catalogue's default without one), 10 points, left
    // aligned, modified flag clear. The view is not needed. Returns 1.
    int CreateEditControl(IFolioView* view, int x, int y, int width, int height, const QString* fontSpec);
    CRichTextEngine* GetEditCtrl() const { return m_pEditCtrl.get(); }
    CTextLinkMgr* GetLinkMgr() const { return m_pLinkMgr.get(); }
    CMyRichTextDoc* GetRichTextDoc() const { return m_pRichTextDoc.get(); }
    // The engine's interface for embedded items, held once.
    bool GetRichEditOle();
    void ReleaseRichEditOle() { m_bOleHeld = false; }
    bool HoldsRichEditOle() const { return m_bOleHeld; }

    // ---- Storage and state ----

    // Pours the stored RTF into the engine (a new one unless controlExists) and lays the
    // text out.
    void Realize(bool controlExists);
    bool HasStoredText() const { return m_bHasRtfBlock; }
    const QByteArray& GetStoredRtf() const { return m_rtfBlock; }
    int GetRtfLength() const { return m_nRtfLength; }
    int GetRenderMode() const { return m_nRenderMode; }
    void SetRenderMode(int mode) { m_nRenderMode = mode; }
    CHARRANGE GetStoredSelection() const { return m_storedSel; }
    const std::vector<std::unique_ptr<CSaveIndentationObject>>& GetIndentations() const
    {
        return m_indentations;
    }

    // A .txt, .htm or .html file as plain text (UTF-8 when it is valid UTF-8, else
    // Windows-1252), an .rtf file as RTF. False after the error dialog (strings 41, 40).
    bool LoadTextFile(const QString& path, IFolioView* view);
    bool LoadFromFile(const QString& path, int flag, int extra) override;
    // Fills the object (making its control when it has none) with the text as plain text;
    // false for an empty text, which fills nothing: the caller discards a new object.
    bool SetPlainText(const QString& text, IFolioView* view);
    // True when the text is empty (a stored text is realised first).
    bool IsTextEmpty();

    // ---- Editing state (the editor shows the engine) ----

    bool IsEditing() const { return m_bEditing; }
    void StartEdit();
    void EndEdit();
    void FitHeightToText(CRect* out);
    void RequestResize();
    // The engine's size request, in page coordinates.
    void SetEditRect(const CRect& pageRect) { MoveEditControl(pageRect, true); }
    void MoveEditControl(const CRect& pageRect, bool sizeOnly);
    void SelectAll();

    // ---- Indentation records ----

    void BuildIndentations();
    void ApplyIndentations(bool controlExisted);
    void ClearIndentations() { m_indentations.clear(); }

    // ---- Measuring (object coordinates, pixels) ----

    void GetLineRange(int line, int& start, int& end) const;
    CSize GetCharExtent(int cp) const;
    CRect GetRangeRect(int start, int end) const;
    CRect GetLineRect(int line) const;
    int GetParagraphHeight(int firstLine) const;
    QString GetLeftPositionStyle(int cp) const;

    // ---- Formats and links ----

    void ShowSelectionAsLink();
    void ClearLinkLook();
    // Grows an empty range at the caret to the word around it.
    void ExtendRangeToWord(CHARRANGE& range) const;
    void GetFormatOfSelection(CTextFormat* format) const;
    void GetFormatOfWholeText(CTextFormat* format);
    CHTML32OpenTags& GetHTML32OpenTags() { return m_html32Tags; }

    // ---- Page-object slots ----

    int HasHyperlinks(bool countDisabled) const override;
    void BeginMove() override;
    void EndMove() override;
    void RestartMove() override;
    int GetTransparencyMode() const override;
    void Draw(QPainter& painter, const CRect* clip, bool keepCache) override;
    void DrawScaled(QPainter& painter, const CRect& target) override;
    void MoveTo(const CRect& rect) override;
    std::unique_ptr<CFolioObj> Clone(bool keepIdentity) override;
    void ReportAnchors() override;
    bool CanAcceptDrop(int transferKind) const override;
    UINT GetPropertiesTitleId() const override { return kPropertiesTitle; }
    // The pages of its property sheet, in tab order.
    void AddPropertyPages(PropertyPageArray& pages) override;
    bool IsTextObject() const override { return true; }

    // ---- Built pages (TextHTML32.cpp, TextHTML40.cpp, TextPicture.cpp) ----

    // The text line by line as the engine wrapped it: a table with one row per paragraph
    // and FONT, B, I, U tags, or the picture of the text where HTML 3.2 cannot show it.
    void WriteHTML32Content(CHTMLStream& out, const QString& mediaFolder, const QString& mediaAddress,
                            int objectNumber) override;
    // The same with one DIV per paragraph and the page's CSS classes.
    void WriteHTML40Content(CHTMLStream& out, const QString& mediaFolder, const QString& mediaAddress,
                            int objectNumber) override;
    // True when the text must be published as a picture: render mode 2, or a character
    // whose run is not representable (html40 false: on an HTML 3.2 page).
    bool NeedsGraphic(bool html40) const override;
    // The text drawn as it draws itself into a picture of the object's size on the
    // transparent colour, with its links as an image map; no view is needed. Null when
    // the picture cannot be made, a picture larger than any picture may be among them.
    std::unique_ptr<CFolioObj> GetAsGraphic() override;
    // The style text of a paragraph DIV: the run's full CSS and the paragraph's height.
    QString GetParagraphStyle40(int line, const CTextRunStyle& paragraph) const;
    // The line height of a character's font and the shift that puts its letters on the
    // engine's baseline, as CSS declarations; a SPAN placed after a tab shifts by margin.
    QString LineStyle40(int cp, bool placed) const;

    // ---- Undo records of edits (TextCommands.cpp) ----

    static constexpr UINT kTypingNameId = 195;
    static constexpr UINT kClearNameId = 135;
    static constexpr UINT kSetLinkNameId = 150;
    static constexpr UINT kPasteTextNameId = 183;
    static constexpr UINT kCutTextNameId = 184;
    static constexpr UINT kInsertHyperLinkNameId = 185;
    static constexpr UINT kUpperCaseNameId = 188;
    static constexpr UINT kTextStyleNameId = 190;
    static constexpr UINT kJustificationNameId = 191;

    CTextSnapshot TakeSnapshot();
    // Loads the text part back into the live engine and restores the position.
    void RestoreSnapshot(const CTextSnapshot& snapshot);
    // Id 0 opens a record (an open typing record is recorded as "Typing" first, any
    // other open record is dropped); another id closes the open record under that name,
    // into the group when one is given (an editor CActionGroup), else into the page's
    // history. With a group the selection range is selected while the "before" state is
    // taken. A record that changed nothing is dropped.
    void RecordTextChange(UINT nameId, const CHARRANGE* selection, CObject* group);
    bool IsRecordingChange() const { return m_pRecordBefore != nullptr; }
    bool IsTypingRecordOpen() const { return m_pRecordBefore && m_bTypingRecord; }
    // Every change of the edited text by the user opens the typing record first.
    void OpenTypingRecord();
    void CloseTypingRecord();
    // A character about to be typed: the typing record, and the links the selection
    // covers go with their look (8 is a backspace).
    void OnTypeChar(char16_t character);

    // ---- Formatting commands (TextCommands.cpp) ----

    // With a group the whole text of an object that is not being edited changes, inside
    // the group; without one the engine's selection changes and the page records the step.
    void ApplyTextFormat(CObject* group, const CTextFormat& format, bool wholeText);
    void MakeUpperCase(CObject* group, const CHARRANGE* selection);
    // Alignment 1 left, 2 right, 3 center; with record one "Justification Change" step.
    int SetJustification(int alignment, bool record, CObject* group, const CHARRANGE* selection);
    // One link over the whole text, replacing every link: one "Set Link" step.
    void SetLink(const CHyperLink* link);
    // A link (or the anchor for "#Anchor") from link data over the selection.
    void InsertHyperLink(const QString& linkText, const QString& title, const QString& description);
    // Removes the links in the selection (the link at the caret for none) as one step.
    void RemoveLinksInSelection(CObject* group);
    void ExtendSelectionLeft();
    void ExtendSelectionRight();
    void MoveToLineStart();
    void MoveToLineEnd();
    void MoveToTextStart();
    void MoveToTextEnd();
    void MoveToNextParagraph();
    void MoveToPreviousParagraph();
    // The colour put into the text: near-white is shown as the screen's dingy white so that
    // it stays visible and is not keyed out (CHTMLColor writes that dingy white as white).
    static COLORREF ClampToDingyWhite(COLORREF color);

    // ---- Transfer (TextTransfer.cpp) ----

    // Whether the data offers rich or plain text.
    static bool CanPasteFrom(const QMimeData* data);
    // The selection as text/rtf and text/plain.
    std::unique_ptr<QMimeData> CopySelection() const;
    // Cut and Paste of the edited text, one step each ("Cut Text", "Paste Text"). Cut
    // gives the data for the clipboard, nullptr for an empty selection.
    std::unique_ptr<QMimeData> Cut();
    void Paste(const QMimeData* data);
    // Puts data into the text at the selection, as Paste does without a record: RTF,
    // a picture as an embedded item, else plain text (HTML-only data as its text). False
    // when nothing in the data is text or a picture.
    bool InsertData(const QMimeData* data);
    // A new text object filled from data (RTF or plain text; a URL offered as well links
    // the whole text). False when the data has neither.
    bool LoadFromDataObject(const QMimeData* data, IFolioView* view);
    // Remembers the selection when a drag enters the edited text.
    void SaveSelection();
    // A font dropped into the edited text: the selection saved when the drag entered
    // (when the caret lies inside it), else the word at the caret, takes the face of the
    // font spec as one "Text Style" step. False when that range is empty.
    bool ApplyDroppedFont(const QString& fontSpec);

  private:
    // ---- Text writers ----
    // Realises a stored text and gives a fresh object an empty one; false without engine.
    bool PrepareTextForOutput();
    // The run style of a character of the current line (its paragraph format read once
    // per line by BeginOutputLine).
    void BeginOutputLine(int start);
    void ReadRunStyle(int cp, CTextRunStyle& style) const;
    // Whether the object is larger than any picture may be (an empty one is not).
    bool IsTooLargeForPicture() const;
    // The picture a built page shows for the text; a CMemoryException, which the build
    // reports, when the text is larger than any picture may be.
    std::unique_ptr<CFolioObj> GetOutputPicture();
    // Trims the line's white space (the line's paragraph format read first); true when the
    // line ends its paragraph. hardBlanksFrom: where the kept blanks at its end begin.
    bool TrimOutputLine(int& start, int& end, int& hardBlanksFrom) const;
    // The character at cp and how many positions it takes (2 for a surrogate pair); 0 for
    // one that writes nothing.
    char32_t OutputCharAt(int cp, int& positions) const;
    // A space among the blanks kept at the end of a centred or right-aligned line (from
    // hardBlanksFrom on) is written as a hard space; any other character as it is.
    static char32_t HardBlank(int cp, char32_t c, int hardBlanksFrom);
    bool WriteLine32(CHTMLStream& out, int start, int end);
    void CloseParagraph32(CHTMLStream& out);
    bool WriteLine40(CHTMLStream& out, int start, int end);
    void CloseParagraph40(CHTMLStream& out);
    // The inline anchor of the text link over the character (mode 0 HTML 3.2, 1 HTML 4.0).
    void WriteLinkStartAt(CHTMLStream& out, int cp, int mode);
    // A CSS class of the page for the style text (kind 0 paragraph, 1 inline text); the
    // style itself when the object is on no page.
    void StyleAttributes(const QString& style, int kind, OptionalText& cls, OptionalText& inlineStyle);
    void OpenSpan40(CHTMLStream& out, const QString& style);
    void CloseSpan40(CHTMLStream& out);

    void Init();
    void OnEngineChange(int position, int removed, int added);
    void SerializeTextPart(CArchive& ar);
    class CTextPartRecord;
    // Runs a command with the object put into editing for its length when a group asks
    // for the whole text of an object not being edited.
    template <class F> void WithCommandTarget(CObject* group, const CHARRANGE* selection, F&& change);

    std::unique_ptr<CRichTextEngine> m_pEditCtrl;
    std::unique_ptr<CTextLinkMgr> m_pLinkMgr;
    bool m_bOleHeld = false;
    std::unique_ptr<CMyRichTextDoc> m_pRichTextDoc;
    int m_nPasteType = 0;
    bool m_bPasting = false;
    CHTML32OpenTags m_html32Tags;
    int m_nRenderMode = kRenderAuto;
    CHARRANGE m_dragEnterSel;
    WORD m_dragEnterSelType = 0;
    bool m_bDragEnterSaved = false;
    bool m_bEditing = false;
    bool m_bTracking = false;
    bool m_bWasEditing = false;
    COLORREF m_crSavedBackground = 0xFFFFFF;
    CHARRANGE m_storedSel;
    std::vector<std::unique_ptr<CSaveIndentationObject>> m_indentations;
    CTextRunStyle m_paragraphStyle;
    CTextRunStyle m_previousRun;
    CTextRunStyle m_currentRun;
    CTextRunStyle m_linkStartRun;
    bool m_bSpanOpen = false;
    bool m_bAnchorOpen = false;
    bool m_bDivOpen = false;
    CTextFormat m_wholeTextFormat{0};
    // What the characters of the text say to NeedsGraphic on HTML 3.2 [0] and HTML 4.0 [1]
    // pages, while the engine is at the revision read with them.
    mutable std::array<std::optional<bool>, 2> m_graphicVerdicts;
    mutable std::uint64_t m_graphicVerdictRevision = 0;
    QByteArray m_rtfBlock;
    bool m_bHasRtfBlock = false;
    int m_nRtfLength = 0;
    IFolioView* m_pEditingView = nullptr; // not owned
    // Scratch of the text writers: the text and the current line's paragraph format.
    QString m_outputText;
    PARAFORMAT m_outputPara;

    std::unique_ptr<CTextSnapshot> m_pRecordBefore;
    bool m_bTypingRecord = false;
    bool m_bRecordWasEditing = false;
};
