/*
 * Carries formatted text between an archive record, a block of stored RTF and a live engine, and
 * keeps the object's rectangle in step with the laid-out text. Loading only fills the stored RTF;
 * Draw or IsTextEmpty later calls Realize, which builds an engine through CreateEditControl, pours
 * the bytes in and reapplies the indentation records. The engine reports back through two
 * callbacks: text changes reach OnEngineChange, size requests reach MoveEditControl. StartEdit and
 * EndEdit bracket editing and both refit the height. Most functions do nothing or return an empty
 * result while there is no engine.
 */
#include "text/TextObject.h"

#include "common/ShellUtils.h"
#include "platform/Codec1252.h"
#include "platform/PainterSave.h"
#include "platform/StringTable.h"
#include "text/FontCatalog.h"
#include "text/HiddenSelection.h"
#include "text/RichTextDoc.h"
#include "text/RichTextEngine.h"
#include "text/TextLinkMgr.h"
#include "text/TextServices.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QStringDecoder>
#include <algorithm>

IMPLEMENT_SERIAL(CTextObject, CFolioObj)

namespace {

constexpr int kContentKindText = 10;
// Transfer kinds a text object takes when dropped on it.
constexpr int kDropKinds[] = {3, 4, 5, 7};

} // namespace

CTextObject::CTextObject()
{
    Init();
}

CTextObject::CTextObject(const CRect& position) : CFolioObj(position)
{
    Init();
}

void CTextObject::Init()
{
    SetName(MakeUniqueName(QString::fromLatin1(kNamePrefix)));
    GetContentProps().Set(kContentKindText, 0);
    SetTransparentColor(0xFFFFFF);
}

CTextObject::~CTextObject()
{
    ReleaseRichEditOle();
    // The container and the link manager refer to the engine: they go first.
    m_pRichTextDoc.reset();
    m_pLinkMgr.reset();
    m_pEditCtrl.reset();
}

// ---------------------------------------------------------------------------------------
// Storage

void CTextObject::Serialize(CArchive& ar)
{
    CFolioObj::Serialize(ar);
    // Has to run before the selection is written: when an engine exists, it refreshes m_storedSel
    // from the engine's current selection.
    SerializeTextPart(ar);
    if (ar.IsStoring()) {
        ar << LONG(m_storedSel.cpMin) << LONG(m_storedSel.cpMax);
        return;
    }
    try {
        // Records below version 25 hold no selection, so nothing is read for them and the caret
        // starts at 0.
        if (ar.GetVersion() >= kVersionSelection) {
            LONG start = 0, end = 0;
            ar >> start >> end;
            m_storedSel = {start, end};
        } else {
            m_storedSel = {0, 0};
        }
    } catch (...) {
        // A damaged record leaves no text behind.
        m_rtfBlock.clear();
        // With the flag down, Draw does not try to realise the text. The exception still goes on
        // to the caller.
        m_bHasRtfBlock = false;
        m_nRtfLength = 0;
        throw;
    }
}

// Storing takes the text from the engine when there is one and otherwise passes the stored bytes
// through unchanged, so a loaded object can be saved without being realised. An object with
// neither writes a length of 0. Reading always ends with stored bytes and a new link manager.
void CTextObject::SerializeTextPart(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << LONG(m_nRenderMode);
        if (m_pEditCtrl) {
            const QByteArray rtf = m_pEditCtrl->StreamOutRtf();
            m_nRtfLength = static_cast<int>(rtf.size());
            ar << DWORD(rtf.size());
            ar.Write(rtf);
            // Rebuilds the list from the engine before it is counted and written below, since
            // ApplyIndentations emptied it when the text was realised. An object that was never
            // realised still has the list it loaded and writes that back.
            BuildIndentations();
            m_storedSel = m_pEditCtrl->GetSel();
        } else if (m_bHasRtfBlock) {
            ar << DWORD(m_rtfBlock.size());
            ar.Write(m_rtfBlock);
        } else {
            ar << DWORD(0);
        }
        ar.WriteCount(static_cast<DWORD>(m_indentations.size()));
        for (const auto& record : m_indentations)
            ar.WriteObject(record.get());
        // From version 20 on, reading runs the link manager's Serialize without a condition, so
        // something has to stand here even when there is no manager.
        if (m_pLinkMgr)
            m_pLinkMgr->Serialize(ar);
        else
            ar << DWORD(0);
        return;
    }

    const int version = ar.GetVersion();
    try {
        LONG mode = 0;
        ar >> mode;
        m_nRenderMode = mode == 1 ? kRenderAuto : mode;
        DWORD length = 0;
        ar >> length;
        // Bounded by what the archive holds: a length past its end is damage.
        m_rtfBlock = ar.ReadBytes(length);
        // Set for a length of 0 too, so an object saved without text still gets an engine at its
        // first Draw.
        m_bHasRtfBlock = true;
        m_nRtfLength = static_cast<int>(length);
        m_bEditing = false;
        m_indentations.clear();
        const DWORD count = ar.ReadCount(1);
        for (DWORD i = 0; i < count; ++i) {
            // A null record is dropped because ApplyIndentations dereferences each entry.
            std::unique_ptr<CSaveIndentationObject> record = ar.ReadObject<CSaveIndentationObject>();
            if (record)
                m_indentations.push_back(std::move(record));
        }
        // Made for pages below version 20 as well; those simply have no links to read into it.
        m_pLinkMgr = std::make_unique<CTextLinkMgr>();
        if (!m_pLinkMgr->Create(this))
            throw CMemoryException();
        if (version >= kVersionLinks) {
            m_pLinkMgr->Serialize(ar);
            IArchiveDocument* doc = ar.GetDocument();
            for (int i = 0; i < m_pLinkMgr->GetCount(); ++i)
                m_pLinkMgr->GetAt(i)->SetDocument(doc);
        }
        // Mask 0 marks the cached format as unread, so the next GetFormatOfWholeText reads the new
        // text.
        m_wholeTextFormat.Init(0);
    } catch (...) {
        // The handler in Serialize covers only the selection, which is read after this function,
        // so a failure here has to discard the bytes itself.
        m_rtfBlock.clear();
        m_bHasRtfBlock = false;
        m_nRtfLength = 0;
        throw;
    }
}

// Turns true once an engine exists and stays true until ReleaseRichEditOle clears it; further
// calls change nothing.
bool CTextObject::GetRichEditOle()
{
    if (m_pEditCtrl && !m_bOleHeld)
        m_bOleHeld = true;
    return m_bOleHeld;
}

int CTextObject::CreateEditControl(IFolioView* view, int x, int y, int width, int height,
                                   const QString* fontSpec)
{
    // A width of 0 replaces the height too, whatever height was passed.
    if (width == 0) {
        width = kDefaultWidth;
        height = kDefaultHeight;
    }
    // A null view leaves the earlier editing view in place.
    if (view)
        m_pEditingView = view;
    m_pEditCtrl = std::make_unique<CRichTextEngine>();
    // The verdicts are tied to an engine revision number, and a new engine could stand at the same
    // number as the old one, so they are dropped explicitly.
    m_graphicVerdicts = {};
    m_pRichTextDoc = std::make_unique<CMyRichTextDoc>(this);
    // A manager that already exists is kept: after loading it holds the links read from the
    // archive.
    if (!m_pLinkMgr) {
        m_pLinkMgr = std::make_unique<CTextLinkMgr>();
        m_pLinkMgr->Create(this);
    }
    using geometry_detail::WrapAdd;
    CRect rect(x, y, WrapAdd(x, width), WrapAdd(y, height));
    // Negative sizes turn into a proper rectangle: x 100 with width -40 gives left 60, right 100
    // and a width of 40 for the engine.
    rect.NormalizeRect();
    m_pEditCtrl->SetEventMask(kEventMask);
    m_pEditCtrl->SetTextLimit(kTextLimit);
    m_pEditCtrl->SetRect(CRect(0, 0, rect.Width(), rect.Height()));
    m_pEditCtrl->SetChangeCallback([this](int p, int r, int a) { OnEngineChange(p, r, a); });
    // The engine asks in its own coordinates, with the origin at (0, 0). For an object at (50,
    // 80), a request for (0, 0, 200, 46) becomes (50, 80, 250, 126) on the page.
    m_pEditCtrl->SetResizeCallback([this](const CRect& requested) {
        CRect page = requested;
        page.OffsetRect(GetPosition().TopLeft());
        SetEditRect(page);
    });
    GetRichEditOle();
    m_nPasteType = 0;

    const CFontEntry entry = fontSpec ? ParseFontSpec(*fontSpec) : ParseFontSpec();
    CHARFORMAT cf;
    cf.dwMask = CFM_SIZE | CFM_FACE | CFM_CHARSET | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT;
    cf.bCharSet = DEFAULT_CHARSET;
    cf.bPitchAndFamily = entry.GetPitchAndFamily();
    cf.szFaceName = entry.GetFace();
    cf.dwEffects = 0; // new text is neither bold, italic nor underlined
    cf.yHeight = kDefaultSizeTwips;
    m_pEditCtrl->SetDefaultCharFormat(cf);

    m_pEditCtrl->SetSel(0, -1);
    PARAFORMAT pf;
    pf.dwMask = PFM_ALIGNMENT;
    pf.wAlignment = PFA_LEFT;
    m_pEditCtrl->SetParaFormat(pf);
    const int end = m_pEditCtrl->GetTextLength();
    m_pEditCtrl->SetSel(end, end);
    // Comes after the set-up calls, so that they do not leave a new object marked as modified.
    m_pEditCtrl->SetModify(false);

    GetContentProps().Set(kContentKindText, 0);
    // The base version is called because the engine already has its rectangle; the override would
    // go through MoveEditControl and could set it again.
    CFolioObj::MoveTo(rect);
    return 1;
}

void CTextObject::Realize(bool controlExists)
{
    // The size is taken before the text is poured in, because the resize request and the height
    // fitting below can change it. It is put back near the end.
    CRect position = GetBounds(false);
    const int width = position.Width();
    const int height = position.Height();
    bool made = false;
    // controlExists counts only if there really is an engine; without one a new one is made in
    // either case.
    if (!m_pEditCtrl || !controlExists) {
        CreateEditControl(m_pEditingView, position.left, position.top, width, height, nullptr);
        made = true;
    }
    GetRichEditOle();
    if (m_bHasRtfBlock) {
        m_pEditCtrl->StreamInRtf(m_rtfBlock);
        m_rtfBlock.clear();
        // Lowered before the layout steps, so that a Draw during them does not realise the text a
        // second time.
        m_bHasRtfBlock = false;
        m_nRtfLength = 0;
        if (made) {
            // A new engine is sent once through the editing state, which fits the height and
            // resets the draw cache. EndEdit also clears m_pEditingView. With m_bEditing lowered
            // first, the pass starts from a known state.
            m_bEditing = false;
            RequestResize();
            StartEdit();
            EndEdit();
        }
        // Has to follow the RTF, since the records select by character position.
        ApplyIndentations(!made);
    }
    m_pEditCtrl->SetRect(CRect(0, 0, width, height));
    // Restores the height from before the layout. An object stored 120 high whose text needs only
    // 60 is fitted to 60 above and returns to 120 here.
    CRect restored = GetPosition();
    restored.bottom = geometry_detail::WrapAdd(restored.top, height);
    SetPositionDirect(restored);
    // Comes last because the steps above may move the engine's selection.
    m_pEditCtrl->SetSel(m_storedSel.cpMin, m_storedSel.cpMax);
}

bool CTextObject::LoadTextFile(const QString& path, IFolioView* view)
{
    // The new engine is made before the file is opened, so any earlier text is replaced, and a
    // failed load leaves an empty text of the default size.
    CreateEditControl(view, GetPosition().left, GetPosition().top, 0, 0, nullptr);
    const QString name = QFileInfo(path).fileName();
    // The last dot decides: "Notes.v2.TXT" gives "txt", while "README" gives an empty extension
    // and ends in the file type error. That check follows the opening, so an unreadable file
    // reports the read error whatever its type.
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString extension = dot < 0 ? QString() : name.mid(dot + 1).toLower();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        text_services::Shell().ShowError(LoadString(kCannotReadFile));
        return false;
    }
    if (extension == u"txt" || extension == u"htm" || extension == u"html") {
        m_pEditCtrl->StreamInText(codec1252::DecodeUtf8Or1252(file.readAll()));
    } else if (extension == u"rtf") {
        m_pEditCtrl->StreamInRtf(file.readAll());
    } else {
        text_services::Shell().ShowError(LoadString(kCannotReadFileType));
        return false;
    }
    file.close();
    RequestResize();
    return true;
}

bool CTextObject::LoadFromFile(const QString& path, int, int)
{
    return LoadTextFile(path, m_pEditingView);
}

bool CTextObject::SetPlainText(const QString& text, IFolioView* view)
{
    // Nothing to fill a new text object with: the caller discards it.
    if (text.isEmpty())
        return false;
    // An existing engine keeps its size and only its text is replaced. A position without width
    // gets the default size.
    if (!m_pEditCtrl)
        CreateEditControl(view, GetPosition().left, GetPosition().top, GetPosition().Width(),
                          GetPosition().Height(), nullptr);
    m_pEditCtrl->StreamInText(text);
    return true;
}

bool CTextObject::IsTextEmpty()
{
    if (!m_pEditCtrl) {
        if (!m_bHasRtfBlock)
            return true;
        Realize(false);
    }
    const CHARRANGE saved = m_pEditCtrl->GetSel();
    m_pEditCtrl->SetSel(0, -1);
    const int end = m_pEditCtrl->GetSel().cpMax;
    // A very short text can also end at 1 or 2, so the position alone is not enough and the
    // selected text must be empty too.
    const bool empty = (end == 1 || end == 2) && m_pEditCtrl->GetSelText().isEmpty();
    m_pEditCtrl->SetSel(saved.cpMin, saved.cpMax);
    return empty;
}

// ---------------------------------------------------------------------------------------
// Editing state

void CTextObject::StartEdit()
{
    if (!m_pEditCtrl)
        return;
    m_bEditing = true;
    const COLORREF background = HasFillColor() ? GetFillColor() : 0xFFFFFF;
    // Kept before the editing colour is set, so that EndEdit can put it back.
    m_crSavedBackground = m_pEditCtrl->GetBackgroundColor();
    m_pEditCtrl->SetBackgroundColor(background);
    RequestResize();
    FitHeightToText(nullptr);
    m_bDragEnterSaved = false;
}

void CTextObject::EndEdit()
{
    // Makes the call harmless outside editing; BeginMove and EndMove rely on that.
    if (!m_bEditing)
        return;
    // Typing is recorded when editing ends; a command's own record stays open for it.
    CloseTypingRecord();
    m_bEditing = false;
    if (m_pEditCtrl)
        m_pEditCtrl->SetBackgroundColor(m_crSavedBackground);
    // Invalidated before and after the fit, because the fit can change the rectangle and both the
    // old and the new area need repainting.
    Invalidate();
    FitHeightToText(nullptr);
    m_pEditingView = nullptr;
    ResetDrawCache();
    m_bDragEnterSaved = false;
    Invalidate();
    m_wholeTextFormat.Init(0);
}

// Measures only the last line, whose bottom is the bottom of the text, and changes the object's
// bottom edge to match; top, left and width stay. The page is marked modified only when the height
// really changes. Without an engine, out still receives the current position.
void CTextObject::FitHeightToText(CRect* out)
{
    if (m_pEditCtrl) {
        const int lines = m_pEditCtrl->GetLineCount();
        const int last = std::max(lines - 1, 0);
        const int first = std::max(m_pEditCtrl->LineIndex(last), 0);
        // The extra position past the end lets an empty last line be measured too. A bottom of 45
        // gives a needed height of 46, so an object with its top at 100 ends at 146. A bottom of 0
        // means nothing was measured, and the height is left alone.
        const CRect range = GetRangeRect(first, m_pEditCtrl->GetTextLength() + 1);
        const int needed = range.bottom != 0 ? range.bottom + 1 : 0;
        if (needed != 0 && needed != GetPosition().Height()) {
            CRect position = GetPosition();
            position.bottom = geometry_detail::WrapAdd(position.top, needed);
            MoveTo(position);
            if (GetPage())
                GetPage()->SetModifiedFlag(true);
        }
    }
    if (out)
        *out = GetPosition();
}

// The answer arrives through the resize callback installed by CreateEditControl, which moves the
// object by way of MoveEditControl.
void CTextObject::RequestResize()
{
    GetBounds(false);
    if (m_pEditCtrl)
        m_pEditCtrl->RequestResize();
}

void CTextObject::MoveEditControl(const CRect& pageRect, bool)
{
    CRect rect = pageRect;
    rect.NormalizeRect();
    Invalidate();
    const CRect old = GetPosition();
    const bool sizeChanged = rect.Width() != old.Width() || rect.Height() != old.Height();
    if (m_pEditCtrl) {
        const DWORD mask = m_pEditCtrl->GetEventMask();
        // Events are off while the rectangle is set, so that the engine does not answer with a
        // resize request that would lead back into this function.
        m_pEditCtrl->SetEventMask(0);
        if (sizeChanged)
            m_pEditCtrl->SetRect(CRect(0, 0, rect.Width(), rect.Height()));
        m_pEditCtrl->SetEventMask(mask);
    }
    // Must be the base version: the override calls this function, and the two would call each
    // other without end.
    CFolioObj::MoveTo(rect);
    // A plain move leaves the layout as it was, so the draw cache stays valid.
    if (sizeChanged)
        ResetDrawCache();
    Invalidate();
}

void CTextObject::MoveTo(const CRect& rect)
{
    CRect normal = rect;
    normal.NormalizeRect();
    if (normal == GetPosition())
        return;
    MoveEditControl(normal, false);
}

void CTextObject::SelectAll()
{
    if (m_pEditCtrl)
        m_pEditCtrl->SetSel(0, -1);
}

// The engine passes the position and the numbers of characters removed and added, from which the
// link manager can keep its character ranges in step. The null checks cover the destructor, where
// both helpers are gone before the engine.
void CTextObject::OnEngineChange(int position, int removed, int added)
{
    if (m_pLinkMgr)
        m_pLinkMgr->OnTextChanged(position, removed, added);
    if (m_pRichTextDoc)
        m_pRichTextDoc->InvalidateObjectCache();
    m_wholeTextFormat.Init(0);
}

// ---------------------------------------------------------------------------------------
// Indentation records

void CTextObject::BuildIndentations()
{
    if (!m_pEditCtrl)
        return;
    CHiddenSelection keep(*m_pEditCtrl);
    m_indentations.clear();
    const int lines = m_pEditCtrl->GetLineCount();
    for (int line = 0; line < lines; ++line) {
        int start = 0, end = 0;
        GetLineRange(line, start, end);
        // One character is enough, since the values read are those of its paragraph.
        m_pEditCtrl->SetSel(start, start + 1);
        PARAFORMAT pf;
        pf.dwMask = PFM_STARTINDENT | PFM_OFFSET | PFM_ALIGNMENT;
        m_pEditCtrl->GetParaFormat(pf);
        auto record = std::make_unique<CSaveIndentationObject>(start, pf.dxStartIndent, pf.dxOffset,
                                                               static_cast<short>(pf.wAlignment));
        if (m_indentations.empty() || !m_indentations.back()->SameValues(*record))
            m_indentations.push_back(std::move(record));
    }
}

void CTextObject::ApplyIndentations(bool controlExisted)
{
    if (!m_pEditCtrl)
        return;
    const bool any = !m_indentations.empty();
    {
        // The inner block ends the life of the hidden selection before the resize request below.
        CHiddenSelection keep(*m_pEditCtrl);
        for (const auto& record : m_indentations) {
            // Each record is applied from its character to the end of the text, and the next one
            // overrides the rest. This works only because the records are in ascending order.
            m_pEditCtrl->SetSel(record->GetCharacter(), -1);
            PARAFORMAT pf;
            m_pEditCtrl->GetParaFormat(pf);
            pf.dwMask = PFM_STARTINDENT | PFM_OFFSET | PFM_ALIGNMENT;
            pf.dxStartIndent = record->GetStartIndent();
            pf.dxOffset = record->GetOffset();
            pf.wAlignment = static_cast<WORD>(record->GetAlignment());
            m_pEditCtrl->SetParaFormat(pf);
        }
    }
    if (any && !controlExisted)
        RequestResize();
    // The engine now holds the values; the next store builds the list afresh.
    m_indentations.clear();
}

// ---------------------------------------------------------------------------------------
// Measuring

void CTextObject::GetLineRange(int line, int& start, int& end) const
{
    start = m_pEditCtrl ? std::max(m_pEditCtrl->LineIndex(line), 0) : 0;
    const int next = m_pEditCtrl ? m_pEditCtrl->LineIndex(line + 1) : -1;
    end = next >= 0 ? next : (m_pEditCtrl ? m_pEditCtrl->GetTextLength() : 0);
}

CSize CTextObject::GetCharExtent(int cp) const
{
    return m_pEditCtrl ? m_pEditCtrl->CharExtent(cp) : CSize();
}

// Joins the boxes of the characters from start up to but not including end, asking the engine
// about each one. An empty range gives a null rectangle, which GetParagraphHeight uses to
// recognise an empty line.
CRect CTextObject::GetRangeRect(int start, int end) const
{
    CRect result;
    if (!m_pEditCtrl)
        return result;
    const CPoint origin = m_pEditCtrl->GetRect().TopLeft();
    for (int cp = start; cp < end; ++cp) {
        CPoint p = m_pEditCtrl->PosFromChar(cp);
        p.Offset(origin.x, origin.y);
        const CRect box(p, m_pEditCtrl->CharExtent(cp));
        if (result.IsRectNull())
            result = box;
        else
            result.UnionRect(result, box);
    }
    return result;
}

CRect CTextObject::GetLineRect(int line) const
{
    int start = 0, end = 0;
    GetLineRange(line, start, end);
    return GetRangeRect(start, end);
}

// Adds up lines from firstLine through the one holding the paragraph's carriage return, or to the
// last line. Lines of 18, 18 and 22 with the return in the third give 58. Starting in
// mid-paragraph gives the height of the remainder.
int CTextObject::GetParagraphHeight(int firstLine) const
{
    if (!m_pEditCtrl)
        return 0;
    int height = 0;
    const int lines = m_pEditCtrl->GetLineCount();
    for (int line = firstLine; line < lines; ++line) {
        // A last empty line holds no character, yet shows as tall as its line.
        const CRect rect = GetLineRect(line);
        height += rect.IsRectNull() ? m_pEditCtrl->LineBox(line).Height() : rect.Height();
        int start = 0, end = 0;
        GetLineRange(line, start, end);
        if (m_pEditCtrl->GetTextRange(start, end).contains(u'\r'))
            break;
    }
    return height;
}

QString CTextObject::GetLeftPositionStyle(int cp) const
{
    const int x = m_pEditCtrl ? m_pEditCtrl->PosFromChar(cp).x : 0;
    // With its unit: pages in standards mode drop a unitless length.
    return QStringLiteral("position:absolute; left:%1px;").arg(x);
}

// ---------------------------------------------------------------------------------------
// Formats and links

void CTextObject::ShowSelectionAsLink()
{
    if (!m_pEditCtrl)
        return;
    CHARFORMAT cf;
    cf.dwMask = CFM_UNDERLINE | CFM_LINK;
    cf.dwEffects = CFE_UNDERLINE | CFE_LINK;
    m_pEditCtrl->SetSelectionCharFormat(cf);
    CHARFORMAT color;
    color.dwMask = CFM_COLOR;
    // An object on no page falls back to the default link colour.
    color.crTextColor = GetPage() ? GetPage()->GetLinkColor().GetColor() : IObjectPage::kDefaultLinkColor;
    m_pEditCtrl->SetSelectionCharFormat(color);
}

void CTextObject::ClearLinkLook()
{
    if (!m_pEditCtrl)
        return;
    CHARFORMAT cf;
    cf.dwMask = CFM_UNDERLINE | CFM_LINK;
    cf.dwEffects = 0;
    m_pEditCtrl->SetSelectionCharFormat(cf);
    const CHARRANGE sel = m_pEditCtrl->GetSel();
    CHARFORMAT color;
    // The text takes the colour of the character before it, so that it blends in again. The
    // automatic-colour flag is carried along; otherwise text in the automatic colour would be
    // fixed to one value.
    if (sel.cpMin > 0) {
        CHARFORMAT before;
        before.dwMask = CFM_COLOR;
        m_pEditCtrl->GetCharFormat(sel.cpMin - 1, sel.cpMin, before);
        color.dwEffects = before.dwEffects & CFE_AUTOCOLOR;
        color.crTextColor = before.crTextColor;
    }
    color.dwMask = CFM_COLOR;
    m_pEditCtrl->SetSelectionCharFormat(color);
}

// Only cpMin is used, clamped to the text; cpMax is ignored. In "one two," position 5 grows to 4
// through 7, leaving out the space and the comma. Between two spaces the result is an empty range.
void CTextObject::ExtendRangeToWord(CHARRANGE& range) const
{
    if (!m_pEditCtrl)
        return;
    const QString text = m_pEditCtrl->GetText();
    auto inWord = [&](int i) {
        if (i < 0 || i >= text.size())
            return false;
        const QChar c = text[i];
        // U+FFFC is the object replacement character, so an embedded item ends a word as a space
        // does.
        return !(c.isSpace() || c.isPunct() || c.category() == QChar::Other_Control || c.isSymbol() ||
                 c.unicode() == 0xFFFC);
    };
    int start = std::clamp<int>(range.cpMin, 0, static_cast<int>(text.size()));
    int end = start;
    while (inWord(start - 1))
        --start;
    while (inWord(end))
        ++end;
    range = {start, end};
}

void CTextObject::GetFormatOfSelection(CTextFormat* format) const
{
    if (format && m_pEditCtrl)
        format->MergeFromSelection(*m_pEditCtrl);
}

void CTextObject::GetFormatOfWholeText(CTextFormat* format)
{
    if (!format || !m_pEditCtrl)
        return;
    // Mask 0 means not read yet. OnEngineChange, EndEdit and loading set it back to 0; in between,
    // repeated calls use the cached result and leave the engine's selection alone.
    if (m_wholeTextFormat.GetMask() == 0) {
        m_wholeTextFormat.Init(CTextFormat::kAll);
        CHiddenSelection keep(*m_pEditCtrl);
        m_pEditCtrl->SetSel(0, -1);
        m_wholeTextFormat.MergeFromSelection(*m_pEditCtrl);
    }
    format->Merge(m_wholeTextFormat);
}

// ---------------------------------------------------------------------------------------
// Page-object slots

int CTextObject::HasHyperlinks(bool) const
{
    return m_pLinkMgr ? m_pLinkMgr->GetCount() : 0;
}

void CTextObject::BeginMove()
{
    CFolioObj::BeginMove();
    m_bTracking = true;
    // Has to be noted before EndEdit clears the flag; EndMove uses it to return to the earlier
    // state.
    m_bWasEditing = m_bEditing;
    EndEdit();
}

void CTextObject::EndMove()
{
    const CRect before = GetMoveStartRect();
    // A move that changed the size goes through StartEdit so that the height is fitted to the new
    // width. If the object was not being edited before, the EndEdit below closes it again.
    if (!before.IsRectNull() &&
        (before.Width() != GetPosition().Width() || before.Height() != GetPosition().Height()))
        StartEdit();
    CFolioObj::EndMove();
    if (m_bWasEditing)
        StartEdit();
    else
        EndEdit();
    m_bTracking = false;
    m_bWasEditing = false;
}

void CTextObject::RestartMove()
{
    CFolioObj::RestartMove();
    StartEdit();
    // Makes the following EndMove leave the object in editing, whatever its state was before.
    m_bWasEditing = true;
}

// Gives 0 only when the base gives 0 and the object is being edited; otherwise the result is 1.
int CTextObject::GetTransparencyMode() const
{
    return CFolioObj::GetTransparencyMode() == 0 && m_bEditing ? 0 : 1;
}

void CTextObject::Draw(QPainter& painter, const CRect* clip, bool keepCache)
{
    // Comes before the clip test, so an object outside the clip is realised as well, and the test
    // then uses the rectangle left by the layout.
    if (m_bHasRtfBlock)
        Realize(m_pEditCtrl != nullptr);
    if (clip && !Intersects(*clip, false))
        return;
    // During editing neither background nor text is painted here, because the editor shows the
    // engine.
    if (m_pEditCtrl && !m_bEditing) {
        CRect text = m_pEditCtrl->GetRect();
        text.NormalizeRect();
        text.OffsetRect(GetPosition().TopLeft());
        if (HasFillColor()) {
            CPainterSave save(painter);
            painter.setPen(Qt::NoPen);
            painter.fillRect(QRect(text.left, text.top, text.Width(), text.Height()),
                             ToQColor(GetFillColor()));
        }
        // The text is drawn over what lies below: nothing but its ink covers the page,
        // which is what drawing through the key colour's mask gives. HTML text is smoothed
        // as a browser draws it; text the build of its page makes a keyed picture is drawn
        // as that picture will be, unsmoothed.
        const bool html32 = GetPage() && GetPage()->SiteBuildsHTML32();
        m_pEditCtrl->Paint(painter, text.TopLeft(), text, !NeedsGraphic(!html32));
    }
    CFolioObj::Draw(painter, clip, keepCache);
}

void CTextObject::DrawScaled(QPainter& painter, const CRect& target)
{
    if (!m_pEditCtrl)
        return;
    CRect rect = target;
    rect.NormalizeRect();
    m_pEditCtrl->Paint(painter, rect.TopLeft(), rect);
}

// The copy is filled through memory, so it starts with stored RTF and no engine and is realised
// when first needed. Unless keepIdentity is set, it then takes an identity of its own.
std::unique_ptr<CFolioObj> CTextObject::Clone(bool keepIdentity)
{
    auto copy = std::make_unique<CTextObject>(GetPosition());
    CopyThroughMemoryInto(*copy);
    if (!keepIdentity)
        copy->TakeNewIdentity(false);
    return copy;
}

void CTextObject::ReportAnchors()
{
    if (m_pLinkMgr)
        m_pLinkMgr->ReportAnchors();
    CFolioObj::ReportAnchors();
}

// Depends on the transfer kind alone; whether the text is stored, live or being edited makes no
// difference.
bool CTextObject::CanAcceptDrop(int transferKind) const
{
    return std::find(std::begin(kDropKinds), std::end(kDropKinds), transferKind) != std::end(kDropKinds);
}
