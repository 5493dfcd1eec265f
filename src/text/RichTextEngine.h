// CRichTextEngine: the rich-edit control of a text object, without a window.
//
// One headless QTextDocument holds the text: margin 0, no undo of its own, laid out for
// a 96 dpi page whatever the screen. Text is drawn smoothed, as a browser draws it, or
// unsmoothed where it becomes a keyed picture, so that the key colour leaves no fringe. The editor shows the
// same document in a QTextEdit while the user types; everything else asks the engine.
//
// Positions are the control's: every character one position, a paragraph end one
// position (read back as '\r'), an embedded item one position; the text ends with a final
// paragraph mark at position GetTextLength(). Positions handed in are clamped to the
// text; a range (0, -1) is the whole text with the final mark.
//
// Formats are read and set as CHARFORMAT / PARAFORMAT records (twips, the control's
// bits). Reading the format of a range answers in its mask which attributes are the same
// over the whole range.
//
// Every edit of the text, by the engine's own calls or through a view of the document,
// reports once (position, removed, added) to the change callback, format changes never
// (the revision counts both); size requests (the height the text needs at the formatting
// rectangle's width) go to the resize callback while ENM_REQUESTRESIZE is in the event
// mask.
#pragma once

#include "platform/Geometry.h"
#include "text/RichEditTypes.h"
#include "text/RtfContent.h"

#include <QByteArray>
#include <QImage>
#include <QPointF>
#include <QString>
#include <QTextLayout>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class QPainter;
class QTextDocument;
class QTextCharFormat;
class QTextBlock;
class QFont;

class CRichTextEngine {
  public:
    // An item embedded in the text: the group it was read from, and its picture.
    struct Item {
        int id = 0;
        CRtfObject data;
    };

    using ChangeCallback = std::function<void(int position, int removed, int added)>;
    using ResizeCallback = std::function<void(const CRect& requested)>;

    CRichTextEngine();
    ~CRichTextEngine();
    CRichTextEngine(const CRichTextEngine&) = delete;
    CRichTextEngine& operator=(const CRichTextEngine&) = delete;

    // The document, for a view that shows and edits it.
    QTextDocument& Document() const { return *m_doc; }

    // ---- Streams ----

    // Replaces the whole text (or, with selectionOnly, the selection) by an RTF stream;
    // bytes that are not RTF are Windows-1252 text.
    void StreamInRtf(const QByteArray& bytes, bool selectionOnly = false);
    // Replaces the whole text (or the selection) by plain text: paragraphs at "\r\n", "\r"
    // and "\n", in the default character format.
    void StreamInText(const QString& text, bool selectionOnly = false);
    QByteArray StreamOutRtf() const;
    // The text with '\r' for each paragraph end and without the final mark.
    QString GetText() const;
    CRtfContent GetContent() const;
    void SetContent(const CRtfContent& content);

    // ---- Length, selection, text ----

    int GetTextLength() const;
    void SetSel(int cpMin, int cpMax);
    CHARRANGE GetSel() const { return m_sel; }
    // The selected text; the final mark is not part of it.
    QString GetSelText() const;
    QString GetTextRange(int cpMin, int cpMax) const;
    WORD GetSelectionType() const;
    void HideSelection(bool hide) { m_bSelectionHidden = hide; }
    bool IsSelectionHidden() const { return m_bSelectionHidden; }
    // Replaces the selection by the text ('\r' and '\n' end paragraphs) in the format of
    // the selection's start; the caret goes after it.
    void ReplaceSel(const QString& text);

    // ---- Formats ----

    // The format of the selection; the mask keeps the asked attributes that are uniform.
    // An empty selection answers the format new text at the caret would get.
    void GetSelectionCharFormat(CHARFORMAT& cf) const;
    void GetCharFormat(int cpMin, int cpMax, CHARFORMAT& cf) const;
    void SetSelectionCharFormat(const CHARFORMAT& cf);
    void SetCharFormat(int cpMin, int cpMax, const CHARFORMAT& cf);
    void SetAllCharFormat(const CHARFORMAT& cf) { SetCharFormat(0, -1, cf); }
    void SetDefaultCharFormat(const CHARFORMAT& cf);
    void GetDefaultCharFormat(CHARFORMAT& cf) const;
    // The paragraph format of the paragraphs the selection touches (uniform mask).
    void GetParaFormat(PARAFORMAT& pf) const;
    void SetParaFormat(const PARAFORMAT& pf);
    // Grows with every change of the text or of its formats, those the change callback
    // never hears of too: what a reader derived from the formats holds while it stays.
    std::uint64_t GetRevision() const { return m_revision; }

    // ---- Lines and positions (in the formatting rectangle's coordinates) ----

    int GetLineCount() const;
    int LineFromChar(int cp) const;
    // The first character of the line; -1 for a line that does not exist.
    int LineIndex(int line) const;
    // Top-left corner of the character's box (the final mark included).
    CPoint PosFromChar(int cp) const;
    // Width and height of the character's box.
    CSize CharExtent(int cp) const;
    // Top and bottom of the character's line.
    CRect LineBox(int line) const;
    // The height all the text needs at the formatting rectangle's width.
    int GetNeededHeight() const;
    // The exact height of the paragraph that holds the character, as laid out.
    double ParagraphHeight(int cp) const;

    // How the font of a character stands in its line: the line height it asks for, and
    // how far a browser, in a line box of that height, draws its baseline below where the
    // engine does (a page's CSS gives the one as "line-height" and moves the text back by
    // the other). A browser rounds the font's ascent and descent to whole pixels and shares
    // the leading out above and below; the engine keeps them exact and puts it below.
    struct LineFit {
        double height = 0;
        double raise = 0;
    };
    LineFit LineFitAt(int cp) const;

    // ---- Formatting rectangle, painting ----

    void SetRect(const CRect& rect);
    const CRect& GetRect() const { return m_rectFormat; }
    // Asks for the formatting rectangle with the needed height (resize callback).
    void RequestResize();
    // Draws the text with its top-left corner at origin, clipped to clip when not empty;
    // smoothed or not.
    void Paint(QPainter& painter, CPoint origin, const CRect& clip, bool smooth = false) const;
    void SetBackgroundColor(COLORREF color) { m_background = color; }
    COLORREF GetBackgroundColor() const { return m_background; }

    // ---- State, notifications ----

    bool GetModify() const { return m_bModified; }
    void SetModify(bool modified) { m_bModified = modified; }
    DWORD GetEventMask() const { return m_eventMask; }
    void SetEventMask(DWORD mask) { m_eventMask = mask; }
    void SetChangeCallback(ChangeCallback callback) { m_onChange = std::move(callback); }
    void SetResizeCallback(ResizeCallback callback) { m_onResize = std::move(callback); }
    int GetTextLimit() const { return m_textLimit; }
    void SetTextLimit(int limit) { m_textLimit = limit; }

    // ---- Embedded items ----

    int GetObjectCount() const;
    // The items in text order with their positions.
    std::vector<std::pair<int, const Item*>> GetObjects() const;
    // Inserts an item at the caret (replacing the selection).
    void InsertObject(const CRtfObject& data);

  private:
    class SilentEdit;

    int Clamp(int cp) const;
    void NormaliseRange(int& cpMin, int& cpMax) const;
    void OnContentsChange(int position, int removed, int added);
    void RefreshText();
    void InsertContent(const CRtfContent& content, int at);
    CRtfCharFormat FormatAt(int cp) const;
    QTextCharFormat ToQt(const CRtfCharFormat& f) const;
    CRtfCharFormat FromQt(const QTextCharFormat& f) const;
    void EnsureLines() const;
    // What a font's lines are: in the layout (its ascent, its height) and in a browser
    // (ascent, descent and "normal" height in whole pixels). Kept by the font's key.
    struct FontLines {
        double ascent = 0;
        double natural = 0;
        double browserAscent = 0;
        double browserDescent = 0;
        double browser = 0;
    };
    FontLines FontLinesOf(const QFont& font) const;
    // The font of a paragraph's first character (of its mark when it is empty).
    QFont BlockFont(const QTextBlock& block) const;
    // Gives each paragraph a browser's line pitch of its first font.
    void FitLinePitch() const;
    // How far the line's next line (or the paragraph's end) lies below its top.
    double LinePitch(const QTextBlock& block, const QTextLine& line) const;
    // How far the next paragraph (or the text's end) lies below the paragraph's top.
    double BlockPitch(const QTextBlock& block) const;
    // Where a character is laid out: its line and its place in the line's block.
    struct CharPlace {
        int cp = 0;
        int rel = 0;
        QTextLine line;
        QPointF origin;
    };
    bool PlaceOf(int cp, CharPlace& place) const;
    // The character format of every fragment, by its first position: per-character reads
    // look it up instead of walking the document. Rebuilt after any change.
    void EnsureRuns() const;
    // The slot in m_formats of a document format, converted on first use.
    int FormatSlot(int formatIndex, const QTextCharFormat& q) const;

    std::unique_ptr<QTextDocument> m_doc;
    QImage m_layoutDevice; // a 96 dpi paint device the layout measures with
    CHARRANGE m_sel;
    bool m_bSelectionHidden = false;
    bool m_bModified = false;
    DWORD m_eventMask = 0;
    int m_textLimit = 0xFFFFFF;
    CRect m_rectFormat;
    COLORREF m_background = 0xFFFFFF;
    CRtfCharFormat m_defaultFormat;
    ChangeCallback m_onChange;
    ResizeCallback m_onResize;
    int m_silent = 0;
    std::uint64_t m_revision = 0;
    // The text as the last change report left it, to tell text edits from format changes.
    QString m_text;
    std::vector<std::unique_ptr<Item>> m_items;
    int m_nextItemId = 1;
    // Lines: the first global line number of each block, rebuilt after layout changes.
    mutable std::vector<int> m_blockFirstLine;
    mutable int m_lineCount = -1;
    mutable std::vector<std::pair<int, int>> m_runs; // first position, format slot
    mutable bool m_bRunsValid = false;
    // The run the last read found: reads in text order look there first.
    mutable std::size_t m_runHint = 0;
    // Converted formats by the document's format index, valid while the document lives.
    mutable std::unordered_map<int, int> m_formatCache;
    mutable std::vector<CHARFORMAT> m_formats;
    mutable std::unordered_map<QString, FontLines> m_fontLines;
};
