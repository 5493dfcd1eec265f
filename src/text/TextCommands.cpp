// The edits a text object records as undo steps, and the commands that change or read its
// formatting: format records, upper case, alignment, links, the caret keys and the
// near-white rule.
//
// A record brackets one edit with two snapshots of the text part. Typing keeps one record
// open from the first change the user makes until editing ends, Undo or Redo runs, or a
// command opens its own record; every change of the edited text (keys, input methods,
// drags inside the text, Clear) opens it first, so no change escapes the history.
#include "text/TextObject.h"

#include "objects/HyperLink.h"
#include "platform/Archive.h"
#include "platform/StringTable.h"
#include "platform/services.h"
#include "text/RichTextEngine.h"
#include "text/TextLinkMgr.h"
#include "text/TextServices.h"

#include <algorithm>

// The text part of the record, as a CObject the memory archive can store and load.
class CTextObject::CTextPartRecord : public CObject {
  public:
    explicit CTextPartRecord(CTextObject& object) : m_object(object) {}
    // One method serves both directions: TakeSnapshot passes the record to StoreToMemory and
    // RestoreSnapshot passes it to LoadFromMemory, so both go through SerializeTextPart and share
    // one layout.
    void Serialize(CArchive& ar) override { m_object.SerializeTextPart(ar); }

  private:
    CTextObject& m_object;
};

namespace {

// Goes to LoadString as the name of the undo step. Such an id must not be 0, because
// RecordTextChange takes 0 as the request to open a record.
constexpr UINT kRemoveLinksNameId = 220;
constexpr char16_t kBackspace = 8;

} // namespace

// ---------------------------------------------------------------------------------------
// Snapshots and records

CTextSnapshot CTextObject::TakeSnapshot()
{
    CTextSnapshot snapshot;
    CTextPartRecord record(*this);
    snapshot.text = StoreToMemory(record, GetPage());
    // Without an edit control the selection last stored in the object stands in for the live one.
    snapshot.selection = m_pEditCtrl ? m_pEditCtrl->GetSel() : m_storedSel;
    snapshot.position = GetPosition();
    return snapshot;
}

// Puts text, selection and position back, then rebuilds what depends on them. The editing flag is
// kept across the load, so restoring a step in the middle of editing leaves the object in the
// state it was in. The first Invalidate covers the old place and look, the last one the new.
void CTextObject::RestoreSnapshot(const CTextSnapshot& snapshot)
{
    const bool editing = m_bEditing;
    Invalidate();
    CTextPartRecord record(*this);
    LoadFromMemory(record, snapshot.text, GetPage());
    m_bEditing = editing;
    // Set before Realize, with the text and position, so that the control is rebuilt from restored
    // values only.
    m_storedSel = snapshot.selection;
    SetPositionDirect(snapshot.position);
    Realize(m_pEditCtrl != nullptr);
    if (m_pEditCtrl)
        m_pEditCtrl->SetBackgroundColor(m_bEditing ? (HasFillColor() ? GetFillColor() : 0xFFFFFF)
                                                   : m_crSavedBackground);
    ResetDrawCache();
    // The cached format described the replaced text; an empty mask marks it as holding nothing.
    m_wholeTextFormat.Init(0);
    Invalidate();
}

// Called in pairs around an edit: nameId 0 takes the "before" snapshot, any other id takes the
// "after" one and hands both to the recorder. A closing call without an open record does nothing,
// so it can't produce half a step.
void CTextObject::RecordTextChange(UINT nameId, const CHARRANGE* selection, CObject* group)
{
    if (m_bHasRtfBlock || !m_pEditCtrl)
        Realize(m_pEditCtrl != nullptr);
    // A typing record still open is closed first and becomes its own step. This re-enters the
    // method with kTypingNameId, which empties m_pRecordBefore before the new snapshot is taken.
    // An opening left behind by a command that never closed is dropped instead.
    if (nameId == 0) {
        if (m_pRecordBefore) {
            // Typing not yet recorded is a step of its own, not lost to the command.
            if (m_bTypingRecord)
                CloseTypingRecord();
            else
                m_pRecordBefore.reset();
        }
        // For a group the snapshot has to hold the caller's selection, not the one the control has
        // now, so it is set just for the snapshot and the present one is put back.
        const CHARRANGE keep = m_pEditCtrl->GetSel();
        if (group && selection)
            m_pEditCtrl->SetSel(selection->cpMin, selection->cpMax);
        m_pRecordBefore = std::make_unique<CTextSnapshot>(TakeSnapshot());
        m_pEditCtrl->SetSel(keep.cpMin, keep.cpMax);
        m_bTypingRecord = false;
        // Remembered at the opening, since m_bEditing may have changed by the time the record is
        // closed.
        m_bRecordWasEditing = m_bEditing && !group;
        return;
    }
    if (!m_pRecordBefore)
        return;
    // Moving the snapshot out marks the record as closed before anything else runs; without a
    // recorder both snapshots are simply freed at the end.
    std::unique_ptr<CTextSnapshot> before = std::move(m_pRecordBefore);
    const bool typing = m_bTypingRecord;
    m_bTypingRecord = false;
    auto after = std::make_unique<CTextSnapshot>(TakeSnapshot());
    if (m_bEditing)
        StartEdit();
    // Keys that only looked like changes (a backspace at the start) make no step.
    if (typing && before->text == after->text && before->position == after->position)
        return;
    if (text_services::ITextChangeRecorder* recorder = text_services::ChangeRecorder())
        recorder->RecordTextChange(*this, LoadString(nameId), std::move(before), std::move(after),
                                   m_bRecordWasEditing, group);
}

// Further changes keep the first "before" snapshot, so a whole run of typing is undone at once.
// The flag is set last because RecordTextChange clears it while opening.
void CTextObject::OpenTypingRecord()
{
    if (m_pRecordBefore)
        return;
    RecordTextChange(0, nullptr, nullptr);
    m_bTypingRecord = true;
}

void CTextObject::CloseTypingRecord()
{
    if (IsTypingRecordOpen())
        RecordTextChange(kTypingNameId, nullptr, nullptr);
}

// The record is opened before the link manager hears of the character, so the "before" snapshot
// still has the old link ranges.
void CTextObject::OnTypeChar(char16_t character)
{
    OpenTypingRecord();
    if (!m_pLinkMgr)
        return;
    if (character == kBackspace)
        m_pLinkMgr->OnBackspace();
    else
        m_pLinkMgr->OnCharTyped(character);
}

// ---------------------------------------------------------------------------------------
// Formatting commands

template <class F> void CTextObject::WithCommandTarget(CObject* group, const CHARRANGE* selection, F&& change)
{
    // Commands also reach objects that are not being edited, so the control may have to be
    // created, or a pending RTF block loaded, before GetSel can be used.
    if (m_bHasRtfBlock || !m_pEditCtrl)
        Realize(m_pEditCtrl != nullptr);
    // A group command on an object that is not edited acts on its whole text; otherwise the change
    // applies to the current selection.
    const bool whole = group && !m_bEditing;
    const CHARRANGE keep = m_pEditCtrl->GetSel();
    if (whole)
        SelectAll();
    change();
    // Size and height follow the change, as new formatting can alter the line breaks; the
    // selection is put back only after that.
    RequestResize();
    FitHeightToText(nullptr);
    if (whole) {
        const CHARRANGE back = selection ? *selection : keep;
        m_pEditCtrl->SetSel(back.cpMin, back.cpMax);
    }
    if (!m_bEditing)
        ResetDrawCache();
    Invalidate();
    m_wholeTextFormat.Init(0);
}

// Formats either the selection or the whole text as one undo step. With wholeText but no group,
// WithCommandTarget gets a null group and selects nothing, so the lambda selects all and restores
// the selection itself.
void CTextObject::ApplyTextFormat(CObject* group, const CTextFormat& format, bool wholeText)
{
    if (m_bHasRtfBlock || !m_pEditCtrl)
        Realize(m_pEditCtrl != nullptr);
    const CHARRANGE remembered = m_pEditCtrl->GetSel();
    RecordTextChange(0, &remembered, group);
    WithCommandTarget(wholeText ? group : nullptr, &remembered, [&] {
        if (wholeText && !group)
            SelectAll();
        CHARFORMAT cf;
        format.ToCharFormat(cf);
        // A record that sets no character attribute leaves this mask 0 and the call is skipped;
        // the paragraph part below works the same way.
        if (cf.dwMask != 0) {
            if (cf.dwMask & CFM_COLOR)
                cf.crTextColor = ClampToDingyWhite(cf.crTextColor);
            m_pEditCtrl->SetSelectionCharFormat(cf);
        }
        PARAFORMAT pf;
        format.ToParaFormat(*m_pEditCtrl, pf);
        if (pf.dwMask != 0)
            m_pEditCtrl->SetParaFormat(pf);
        if (wholeText && !group)
            m_pEditCtrl->SetSel(remembered.cpMin, remembered.cpMax);
    });
    RecordTextChange(kTextStyleNameId, &remembered, group);
    m_wholeTextFormat.Init(0);
}

void CTextObject::MakeUpperCase(CObject* group, const CHARRANGE* selection)
{
    if (m_bHasRtfBlock || !m_pEditCtrl)
        Realize(m_pEditCtrl != nullptr);
    // Both early returns come before the record is opened, so a command with nothing to change
    // leaves no step behind.
    const bool whole = group && !m_bEditing;
    // The whole text of an object that is not edited is upper-cased whatever its stored
    // selection; the edited text's empty selection changes nothing.
    if (!whole && m_pEditCtrl->GetSelectionType() == SEL_EMPTY)
        return;
    if (whole && m_pEditCtrl->GetTextLength() == 0)
        return;
    RecordTextChange(0, selection, group);
    WithCommandTarget(group, selection, [&] {
        // Each replacement keeps the length: the links keep their ranges.
        std::vector<std::pair<int, int>> ranges;
        for (int i = 0; m_pLinkMgr && i < m_pLinkMgr->GetCount(); ++i)
            ranges.emplace_back(m_pLinkMgr->GetAt(i)->m_cpMin, m_pLinkMgr->GetAt(i)->m_cpMax);
        // Read inside the lambda, after WithCommandTarget may have selected everything. The end is
        // cut to the text length because a selection can reach past the last character.
        const CHARRANGE range = m_pEditCtrl->GetSel();
        const int end = std::min<int>(range.cpMax, m_pEditCtrl->GetTextLength());
        const QString text = m_pEditCtrl->GetText();
        for (int i = range.cpMin; i < end && i < text.size(); ++i) {
            // Only a to z are changed: 'b' is 98 - 97 + 65 = 66, 'B', while an accented letter
            // stays as it is.
            const char16_t code = text[i].unicode();
            if (code < 32 || code > 127 || code < u'a' || code > u'z')
                continue;
            // One character at a time keeps each character's format.
            m_pEditCtrl->SetSel(i, i + 1);
            m_pEditCtrl->ReplaceSel(QString(QChar(code - u'a' + u'A')));
        }
        // ReplaceSel may shift or shrink link ranges while characters are swapped, so the saved
        // ones are written back by index, as far as both lists reach.
        for (int i = 0; m_pLinkMgr && i < m_pLinkMgr->GetCount() && i < static_cast<int>(ranges.size());
             ++i) {
            m_pLinkMgr->GetAt(i)->m_cpMin = ranges[static_cast<std::size_t>(i)].first;
            m_pLinkMgr->GetAt(i)->m_cpMax = ranges[static_cast<std::size_t>(i)].second;
        }
        m_pEditCtrl->SetSel(range.cpMin, range.cpMax);
    });
    RecordTextChange(kUpperCaseNameId, selection, group);
}

// With record false the alignment goes straight to the control's current selection, with no undo
// step, refit or redraw from here; group and selection are then ignored. The result is 1 on both
// paths.
int CTextObject::SetJustification(int alignment, bool record, CObject* group, const CHARRANGE* selection)
{
    if (m_bHasRtfBlock || !m_pEditCtrl)
        Realize(m_pEditCtrl != nullptr);
    PARAFORMAT pf;
    pf.dwMask = PFM_ALIGNMENT;
    pf.wAlignment = static_cast<WORD>(alignment);
    if (!record) {
        m_pEditCtrl->SetParaFormat(pf);
        return 1;
    }
    RecordTextChange(0, selection, group);
    WithCommandTarget(group, selection, [&] { m_pEditCtrl->SetParaFormat(pf); });
    RecordTextChange(kJustificationNameId, selection, group);
    return 1;
}

// Replaces all links by one over the entire text. The link is cloned, so the caller keeps its own
// object.
void CTextObject::SetLink(const CHyperLink* link)
{
    if (!link)
        return;
    if (m_bHasRtfBlock || !m_pEditCtrl)
        Realize(m_pEditCtrl != nullptr);
    RecordTextChange(0, nullptr, nullptr);
    m_pLinkMgr->RemoveAllLinks();
    const CHARRANGE keep = m_pEditCtrl->GetSel();
    // AddLink is given no range, so the text it should cover is selected first and the user's
    // selection restored afterwards.
    m_pEditCtrl->SetSel(0, m_pEditCtrl->GetTextLength());
    m_pLinkMgr->AddLink(link->Clone(), false);
    m_pEditCtrl->SetSel(keep.cpMin, keep.cpMax);
    RecordTextChange(kSetLinkNameId, nullptr, nullptr);
}

void CTextObject::InsertHyperLink(const QString& linkText, const QString& title, const QString& description)
{
    if (!m_pEditCtrl)
        return;
    const CHARRANGE sel = m_pEditCtrl->GetSel();
    // A drop leaves only a caret. If it lies within the selection saved at drag enter, ends
    // included, that selection returns and the link applies to it: saved 3 to 8 with the caret at
    // 5 selects 3 to 8 again.
    if (m_bDragEnterSaved && m_dragEnterSelType != 0 && sel.cpMin == sel.cpMax &&
        m_dragEnterSel.cpMin <= sel.cpMin && sel.cpMin <= m_dragEnterSel.cpMax)
        m_pEditCtrl->SetSel(m_dragEnterSel.cpMin, m_dragEnterSel.cpMax);
    // Cleared before the early returns, so a saved selection serves one insertion at most.
    m_bDragEnterSaved = false;
    if (linkText.isEmpty())
        return;
    // The dialog runs before the record is opened; a null result then leaves no record open.
    std::unique_ptr<CHyperLink> link = EditHyperlink(GetPage(), this, linkText, title, description, true);
    if (!link)
        return;
    RecordTextChange(0, nullptr, nullptr);
    m_pLinkMgr->AddLink(std::move(link), linkText == QStringLiteral("#Anchor"));
    RecordTextChange(kInsertHyperLinkNameId, nullptr, nullptr);
}

void CTextObject::RemoveLinksInSelection(CObject* group)
{
    if (m_bHasRtfBlock || !m_pEditCtrl)
        Realize(m_pEditCtrl != nullptr);
    if (!m_pLinkMgr || m_pLinkMgr->GetCount() == 0)
        return;
    RecordTextChange(0, nullptr, group);
    // A group command on an object that is not edited drops all its links; in other cases the
    // current selection sets the range.
    if (group && !m_bEditing) {
        m_pLinkMgr->RemoveAllLinks();
    } else {
        const CHARRANGE sel = m_pEditCtrl->GetSel();
        m_pLinkMgr->RemoveLinksInRange(sel.cpMin, sel.cpMax);
    }
    ResetDrawCache();
    Invalidate();
    RecordTextChange(kRemoveLinksNameId, nullptr, group);
}

// ---------------------------------------------------------------------------------------
// Caret keys

void CTextObject::ExtendSelectionLeft()
{
    if (!m_pEditCtrl)
        return;
    const CHARRANGE sel = m_pEditCtrl->GetSel();
    if (sel.cpMin > 0)
        m_pEditCtrl->SetSel(sel.cpMin - 1, sel.cpMax);
}

void CTextObject::ExtendSelectionRight()
{
    if (!m_pEditCtrl)
        return;
    const CHARRANGE sel = m_pEditCtrl->GetSel();
    // Up to and including the last character.
    if (sel.cpMax < m_pEditCtrl->GetTextLength())
        m_pEditCtrl->SetSel(sel.cpMin, sel.cpMax + 1);
}

void CTextObject::MoveToLineStart()
{
    if (!m_pEditCtrl)
        return;
    const int line = m_pEditCtrl->LineFromChar(m_pEditCtrl->GetSel().cpMin);
    // A negative answer from LineIndex is raised to 0, so the selection can't start before the
    // text.
    const int start = std::max(m_pEditCtrl->LineIndex(line), 0);
    m_pEditCtrl->SetSel(start, start);
}

void CTextObject::MoveToLineEnd()
{
    if (!m_pEditCtrl)
        return;
    const int line = m_pEditCtrl->LineFromChar(m_pEditCtrl->GetSel().cpMin);
    const int next = m_pEditCtrl->LineIndex(line + 1);
    if (next < 0) {
        const int end = m_pEditCtrl->GetTextLength();
        m_pEditCtrl->SetSel(end, end);
    } else if (next - 1 > 0) {
        m_pEditCtrl->SetSel(next - 1, next - 1);
    }
}

void CTextObject::MoveToTextStart()
{
    if (m_pEditCtrl)
        m_pEditCtrl->SetSel(0, 0);
}

void CTextObject::MoveToTextEnd()
{
    if (!m_pEditCtrl)
        return;
    const int end = m_pEditCtrl->GetTextLength();
    m_pEditCtrl->SetSel(end, end);
}

void CTextObject::MoveToNextParagraph()
{
    if (!m_pEditCtrl)
        return;
    const int start = m_pEditCtrl->GetSel().cpMin;
    // The caret goes to the break that ends its paragraph: from 1 in "abc\rdef" to 3. In the last
    // paragraph indexOf gives -1 and the caret stays.
    const int found = static_cast<int>(m_pEditCtrl->GetText().indexOf(u'\r', start));
    if (found > start)
        m_pEditCtrl->SetSel(found, found);
}

void CTextObject::MoveToPreviousParagraph()
{
    if (!m_pEditCtrl)
        return;
    const QString text = m_pEditCtrl->GetText();
    const int caret = m_pEditCtrl->GetSel().cpMin;
    // Keeps caret - 1 from becoming -1, which lastIndexOf would read as "from the last character";
    // the test on p protects the second search in the same way.
    if (caret <= 0)
        return;
    const int p = static_cast<int>(text.lastIndexOf(u'\r', caret - 1));
    if (p <= 0)
        return;
    // p is the break before the caret and q the one before that, so q + 1 starts the previous
    // paragraph. In "ab\rcd\ref" with the caret at 7, p is 5, q is 2 and the caret goes to 3.
    const int q = static_cast<int>(text.lastIndexOf(u'\r', p - 1));
    const int to = q >= 0 ? q + 1 : 0;
    m_pEditCtrl->SetSel(to, to);
}

// ---------------------------------------------------------------------------------------
// The near-white rule

COLORREF CTextObject::ClampToDingyWhite(COLORREF color)
{
    // All three channels must be strictly brighter. If the limit were 240 in each, 250,250,250
    // would become the limit, while pure yellow 255,255,0 would stay because its blue is lower.
    const COLORREF dingy = services::Display().DingyWhite();
    if (GetRValue(color) > GetRValue(dingy) && GetGValue(color) > GetGValue(dingy) &&
        GetBValue(color) > GetBValue(dingy))
        return dingy;
    return color;
}
