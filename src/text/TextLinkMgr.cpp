/*
 * Keeps links and anchors attached to stretches of a text object's characters while the text is
 * edited, saved and exported. The add calls narrow down to AddLinkRange, which stores a record and
 * gives its characters the link look. An edit then works in two steps: a before-edit call removes
 * the links wholly inside the selection, and OnTextChanged later moves the boundaries of those
 * that stay. Text writers ask FindLinkAt for the link under a character, and image maps get
 * outlines computed from the engine's line layout. Create must come before loading or adding,
 * since both refuse to work without it.
 */
#include "text/TextLinkMgr.h"

#include "objects/DrawPoly.h"
#include "objects/DrawRect.h"
#include "objects/HyperLink.h"
#include "objects/LinkServices.h"
#include "platform/Archive.h"
#include "platform/StringTable.h"
#include "text/RichTextEngine.h"
#include "text/TextObject.h"
#include "text/TextServices.h"

#include <algorithm>

IMPLEMENT_SERIAL(CTextHyperLink, CObject)
IMPLEMENT_SERIAL(CTextLinkMgr, CObject)

namespace {

constexpr UINT kAnchorDescription = 173; // "This is an anchor on the page"

// Restores the engine's selection (and its visibility) when it goes.
class CSelectionKeeper {
  public:
    // A null engine is accepted and makes the whole object do nothing, so callers need not test
    // for an edit control first.
    explicit CSelectionKeeper(CRichTextEngine* engine) : m_engine(engine)
    {
        if (m_engine)
            m_sel = m_engine->GetSel();
    }
    ~CSelectionKeeper()
    {
        if (m_engine)
            m_engine->SetSel(m_sel.cpMin, m_sel.cpMax);
    }
    // A copy would restore the selection a second time, at a moment nobody chose.
    CSelectionKeeper(const CSelectionKeeper&) = delete;
    CSelectionKeeper& operator=(const CSelectionKeeper&) = delete;

  private:
    // Not owned; it must outlive the keeper, whose destructor calls it.
    CRichTextEngine* m_engine;
    CHARRANGE m_sel;
};

} // namespace

// ---------------------------------------------------------------------------------------

CTextHyperLink::CTextHyperLink() = default;

// Fills just one of the two slots; the other stays null and the link counts as enabled.
CTextHyperLink::CTextHyperLink(int cpMin, int cpMax, std::unique_ptr<CHyperLink> link, bool isAnchor)
    : m_cpMin(cpMin), m_cpMax(cpMax)
{
    (isAnchor ? m_pAnchor : m_pLink) = std::move(link);
}

// Defined here because the unique_ptr members need the complete CHyperLink type to delete it, and
// the header only declares that type.
CTextHyperLink::~CTextHyperLink() = default;

// Loading must read the fields in exactly the order storing writes them, because nothing in the
// record names a field. Every number goes through a 32-bit LONG, whatever the member's own type.
void CTextHyperLink::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar << LONG(m_pLink ? 1 : 0);
        if (m_pLink)
            m_pLink->Serialize(ar);
        ar << LONG(m_nLinkEnabled);
        ar << LONG(m_pAnchor ? 1 : 0);
        if (m_pAnchor)
            m_pAnchor->Serialize(ar);
        ar << LONG(m_cpMin) << LONG(m_cpMax);
        return;
    }
    // Both slots are emptied first, since a flag of 0 leaves its slot untouched and an old link
    // would survive the load.
    m_pLink.reset();
    m_pAnchor.reset();
    auto readLink = [&](std::unique_ptr<CHyperLink>& slot) {
        LONG present = 0;
        ar >> present;
        // Only 0 and 1 are valid. Another value means the reader is out of step with the data, so
        // it throws instead of taking the following bytes for a link.
        if (present == 1) {
            slot = std::make_unique<CHyperLink>();
            slot->Serialize(ar);
        } else if (present != 0) {
            throw CArchiveException(CArchiveException::badIndex, QStringLiteral("text link flag"));
        }
    };
    readLink(m_pLink);
    LONG enabled = 0;
    ar >> enabled;
    m_nLinkEnabled = enabled;
    readLink(m_pAnchor);
    LONG cpMin = 0, cpMax = 0;
    ar >> cpMin >> cpMax;
    m_cpMin = cpMin;
    m_cpMax = cpMax;
}

// Empty for a disabled link as well as for a missing one.
QString CTextHyperLink::GetHref(int mode) const
{
    return HasActiveLink() ? m_pLink->ResolveHref(mode) : QString();
}

QString CTextHyperLink::GetAnchorName() const
{
    return m_pAnchor ? m_pAnchor->GetAnchorName() : QString();
}

void CTextHyperLink::SetDocument(IArchiveDocument* document)
{
    if (m_pLink)
        m_pLink->SetDocument(document);
    if (m_pAnchor)
        m_pAnchor->SetDocument(document);
}

// ---------------------------------------------------------------------------------------

CTextLinkMgr::CTextLinkMgr() = default;
CTextLinkMgr::~CTextLinkMgr() = default;

// The owner may lack an edit control at this point; the methods ask for it each time they run.
bool CTextLinkMgr::Create(CTextObject* owner)
{
    m_bHasArray = true;
    m_pOwner = owner;
    return true;
}

void CTextLinkMgr::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar << DWORD(m_links.size());
        for (const auto& link : m_links)
            link->Serialize(ar);
        return;
    }
    if (!m_bHasArray)
        throw CMemoryException();
    DWORD count = 0;
    ar >> count;
    if (count == 0)
        return;
    // A count the remaining bytes cannot hold is damage, not a reason to allocate.
    ar.EnsureRemaining(quint64(count) * CTextHyperLink::kMinRecordBytes);
    // Records are read into a local list and moved over at the end, so an exception from a damaged
    // record leaves the present links as they were.
    std::vector<std::unique_ptr<CTextHyperLink>> links;
    links.reserve(count);
    for (DWORD i = 0; i < count; ++i) {
        auto link = std::make_unique<CTextHyperLink>();
        link->Serialize(ar);
        links.push_back(std::move(link));
    }
    m_links = std::move(links);
}

CTextHyperLink* CTextLinkMgr::GetAt(int index) const
{
    return index >= 0 && index < GetCount() ? m_links[static_cast<std::size_t>(index)].get() : nullptr;
}

// Takes ownership of the link, which is destroyed if the call returns false. Without an edit
// control the range is still recorded, just not given its look.
bool CTextLinkMgr::AddLinkRange(int cpMin, int cpMax, std::unique_ptr<CHyperLink> link, bool isAnchor)
{
    if (!m_bHasArray)
        return false;
    auto record = std::make_unique<CTextHyperLink>(cpMin, cpMax, std::move(link), isAnchor);
    std::size_t at = 0;
    for (; at < m_links.size(); ++at) {
        // A record holding the new start is dropped whole and the new one takes its slot: adding
        // [12, 20) to [0, 4), [10, 15) leaves [0, 4), [12, 20). Adding [6, 8) instead stops at
        // [10, 15), because 10 > 8, and goes in before it.
        if (m_links[at]->Contains(cpMin)) {
            m_links.erase(m_links.begin() + static_cast<std::ptrdiff_t>(at));
            break;
        }
        if (m_links[at]->m_cpMin > cpMax)
            break;
    }
    m_links.insert(m_links.begin() + static_cast<std::ptrdiff_t>(at), std::move(record));
    if (m_pOwner && m_pOwner->GetEditCtrl()) {
        CSelectionKeeper keep(m_pOwner->GetEditCtrl());
        m_pOwner->GetEditCtrl()->SetSel(cpMin, cpMax);
        m_pOwner->ShowSelectionAsLink();
    }
    return true;
}

// The word is sought from the start of the selection. If no characters are found there, nothing is
// added and the result is false.
bool CTextLinkMgr::AddLinkToWord(std::unique_ptr<CHyperLink> link, bool isAnchor)
{
    if (!m_pOwner || !m_pOwner->GetEditCtrl())
        return false;
    CRichTextEngine* engine = m_pOwner->GetEditCtrl();
    const CHARRANGE saved = engine->GetSel();
    CHARRANGE word{saved.cpMin, saved.cpMin};
    m_pOwner->ExtendRangeToWord(word);
    bool added = false;
    if (word.cpMax > word.cpMin)
        added = AddLinkRange(word.cpMin, word.cpMax, std::move(link), isAnchor);
    engine->SetSel(saved.cpMin, saved.cpMax);
    return added;
}

bool CTextLinkMgr::AddLink(std::unique_ptr<CHyperLink> link, bool isAnchor)
{
    if (!m_pOwner || !m_pOwner->GetEditCtrl())
        return false;
    const CHARRANGE sel = m_pOwner->GetEditCtrl()->GetSel();
    if (sel.cpMin == sel.cpMax)
        return AddLinkToWord(std::move(link), isAnchor);
    return AddLinkRange(sel.cpMin, sel.cpMax, std::move(link), isAnchor);
}

// Returns the first match in list order. The end is exclusive, so [3, 6) is found at 5 but not at
// 6. The manager keeps ownership, and the pointer dies with the record.
CTextHyperLink* CTextLinkMgr::FindLinkAt(int cp) const
{
    for (const auto& link : m_links)
        if (link->Contains(cp))
            return link.get();
    return nullptr;
}

// Counts only records lying wholly inside; a partly covered link does not count.
bool CTextLinkMgr::HasLinkInRange(int start, int end) const
{
    return std::any_of(m_links.begin(), m_links.end(),
                       [&](const auto& l) { return start <= l->m_cpMin && l->m_cpMax <= end; });
}

// An empty range stands for the link at that position, which is then removed entirely. Otherwise a
// link that reaches outside the range is kept whole.
void CTextLinkMgr::RemoveLinksInRange(int start, int end)
{
    if (start == end) {
        const CTextHyperLink* at = FindLinkAt(start);
        if (!at)
            return;
        start = at->m_cpMin;
        end = at->m_cpMax;
    }
    CRichTextEngine* engine = m_pOwner ? m_pOwner->GetEditCtrl() : nullptr;
    CSelectionKeeper keep(engine);
    for (auto it = m_links.begin(); it != m_links.end();) {
        if (start <= (*it)->m_cpMin && (*it)->m_cpMax <= end) {
            if (engine) {
                // ClearLinkLook takes no range, so the link's characters must be selected before
                // each call.
                engine->SetSel((*it)->m_cpMin, (*it)->m_cpMax);
                m_pOwner->ClearLinkLook();
            }
            it = m_links.erase(it);
        } else {
            ++it;
        }
    }
}

void CTextLinkMgr::RemoveAllLinks()
{
    CRichTextEngine* engine = m_pOwner ? m_pOwner->GetEditCtrl() : nullptr;
    {
        CSelectionKeeper keep(engine);
        for (const auto& link : m_links) {
            if (engine) {
                engine->SetSel(link->m_cpMin, link->m_cpMax);
                m_pOwner->ClearLinkLook();
            }
        }
    }
    m_links.clear();
}

void CTextLinkMgr::RemoveSelected()
{
    if (m_links.empty() || !m_pOwner || !m_pOwner->GetEditCtrl())
        return;
    const CHARRANGE sel = m_pOwner->GetEditCtrl()->GetSel();
    // The test matters: with an empty selection RemoveLinksInRange would take the link under the
    // caret, and typing inside a link would delete it.
    if (sel.cpMin != sel.cpMax)
        RemoveLinksInRange(sel.cpMin, sel.cpMax);
}

void CTextLinkMgr::OnCharTyped(char16_t character)
{
    if (character < 32 && character != 9 && character != 10 && character != 13)
        return; // a control character inserts nothing
    RemoveSelected();
}

void CTextLinkMgr::OnBackspace()
{
    RemoveSelected();
}

void CTextLinkMgr::BeforePaste()
{
    RemoveSelected();
}

void CTextLinkMgr::BeforeCut()
{
    RemoveSelected();
}

void CTextLinkMgr::BeforeInsert(int)
{
    RemoveSelected();
}

// The comparison is strict. For [5, 9) and a delta of 2, position 5 gives [5, 11), while position
// 9 changes nothing.
void CTextLinkMgr::ShiftLinks(int delta, int position)
{
    for (const auto& link : m_links) {
        if (link->m_cpMin > position)
            link->m_cpMin += delta;
        if (link->m_cpMax > position)
            link->m_cpMax += delta;
    }
}

void CTextLinkMgr::DropEmpty()
{
    std::erase_if(m_links, [](const auto& l) { return l->m_cpMin >= l->m_cpMax; });
}

void CTextLinkMgr::OnTextChanged(int position, int removed, int added)
{
    if (m_links.empty())
        return;
    // The removal is applied before the insertion, because the added text is placed in what
    // remains. Removing 8 characters at 5 from a link [10, 20) puts the end of the gap at 13: the
    // start falls inside and becomes 5, the end becomes 12.
    if (removed > 0) {
        const int end = position + removed;
        for (const auto& link : m_links) {
            for (int* b : {&link->m_cpMin, &link->m_cpMax}) {
                if (*b >= end)
                    *b -= removed;
                else if (*b > position)
                    *b = position;
            }
        }
        // A link that lost all its characters goes now, so replacement text does not leave an
        // empty record behind.
        DropEmpty();
    }
    if (added > 0)
        ShiftLinks(added, position);
}

// A link partly inside is cut short: deleting [5, 12) turns [3, 8) into [3, 5). No look is
// cleared, as the characters are gone.
void CTextLinkMgr::OnRangeDeleted(int start, int end)
{
    std::erase_if(m_links, [&](const auto& l) { return start <= l->m_cpMin && l->m_cpMax <= end; });
    OnTextChanged(start, end - start, 0);
    DropEmpty();
}

void CTextLinkMgr::ShowLinkInfo(int index) const
{
    const CTextHyperLink* link = GetAt(index);
    if (!link)
        return;
    // An anchor takes precedence over a link and shows its name instead of an address.
    if (link->HasAnchor()) {
        text_services::Shell().ShowLinkDescription(DefaultLinkTitle(), link->GetAnchorName(),
                                                   LoadString(kAnchorDescription));
        return;
    }
    const SLinkInfoTexts texts = LinkInfoTexts(link->GetLink());
    text_services::Shell().ShowLinkDescription(texts.title, link->GetHref(CHyperLink::kDisplay),
                                               texts.description);
}

void CTextLinkMgr::ShowLinkInfoAt(int cp) const
{
    for (int i = 0; i < GetCount(); ++i) {
        if (m_links[static_cast<std::size_t>(i)]->Contains(cp)) {
            ShowLinkInfo(i);
            return;
        }
    }
}

void CTextLinkMgr::ShowLinkInfoInRange(int start, int end) const
{
    for (int i = 0; i < GetCount(); ++i) {
        const CTextHyperLink& l = *m_links[static_cast<std::size_t>(i)];
        if (start <= l.m_cpMin && l.m_cpMax <= end) {
            ShowLinkInfo(i);
            return;
        }
    }
}

void CTextLinkMgr::ReportAnchors() const
{
    const IObjectPage* page = m_pOwner ? m_pOwner->GetPage() : nullptr;
    const QString pageTitle = page ? page->GetTitleText() : QString();
    for (const auto& link : m_links) {
        if (const CHyperLink* anchor = link->GetAnchor())
            link_services::Notifier().NotifyLinkChange(pageTitle, anchor->GetTitle(),
                                                       anchor->ResolveHref(CHyperLink::kDisplay),
                                                       anchor->GetDescription());
    }
}

std::vector<std::unique_ptr<CFolioObj>> CTextLinkMgr::CreateImageMapHotSpots(int dx, int dy) const
{
    std::vector<std::unique_ptr<CFolioObj>> spots;
    CRichTextEngine* engine = m_pOwner ? m_pOwner->GetEditCtrl() : nullptr;
    if (!engine)
        return spots;
    // Added to the x of PosFromChar to bring it into the same coordinates as the line rectangles.
    const int formatLeft = engine->GetRect().left;
    for (const auto& link : m_links) {
        if (!link->HasActiveLink() && !link->HasAnchor())
            continue;
        // An empty range has no last character, and cpMax - 1 would fall before its start.
        if (link->m_cpMax <= link->m_cpMin)
            continue;
        // The last line is the one holding the last character: a link that ends where a
        // wrapped line ends must not reach into the next line.
        const int firstLine = engine->LineFromChar(link->m_cpMin);
        const int lastLine = engine->LineFromChar(link->m_cpMax - 1);
        std::unique_ptr<CDrawRect> rect;
        std::unique_ptr<CDrawPoly> left, right;
        CRect previous;
        for (int line = firstLine; line <= lastLine; ++line) {
            CRect r = m_pOwner->GetLineRect(line);
            if (line == firstLine)
                r.left = engine->PosFromChar(link->m_cpMin).x + formatLeft;
            if (line == lastLine)
                r.right = engine->PosFromChar(link->m_cpMax - 1).x + formatLeft +
                          m_pOwner->GetCharExtent(link->m_cpMax - 1).cx;
            r.OffsetRect(dx, dy);
            if (line == firstLine) {
                rect = std::make_unique<CDrawRect>(r);
            } else {
                // A second line turns the rectangle into two chains of points, one down each side,
                // starting with the first line's corners.
                if (rect) {
                    left = std::make_unique<CDrawPoly>(CRect());
                    right = std::make_unique<CDrawPoly>(CRect());
                    left->AddPoint(CPoint(previous.left, previous.top));
                    left->AddPoint(CPoint(previous.left, previous.bottom));
                    right->AddPoint(CPoint(previous.right, previous.top));
                    right->AddPoint(CPoint(previous.right, previous.bottom));
                    rect.reset();
                }
                // Each line starts where the one above ended, so the outline has no gaps or
                // overlaps: after a bottom of 40, a top of 42 becomes 40.
                if (r.top != previous.bottom)
                    r.top = previous.bottom;
                left->AddPoint(CPoint(r.left, r.top));
                left->AddPoint(CPoint(r.left, r.bottom));
                right->AddPoint(CPoint(r.right, r.top));
                right->AddPoint(CPoint(r.right, r.bottom));
            }
            previous = r;
        }
        std::unique_ptr<CFolioObj> spot;
        if (rect) {
            spot = std::move(rect);
        } else if (right) {
            // The right chain runs downwards, so the left one is appended backwards to close the
            // outline without crossing itself. Two lines give eight points, from the first line's
            // top right round to its top left.
            const auto points = left->GetPoints();
            for (auto it = points.rbegin(); it != points.rend(); ++it)
                right->AddPoint(*it);
            // The polygon was built on an empty rectangle, so its bounds are worked out once all
            // points are in.
            right->RecalcBounds();
            spot = std::move(right);
        }
        if (!spot)
            continue;
        // The spot gets clones because the records keep their own objects. A disabled link with an
        // anchor yields a spot carrying the anchor alone.
        if (link->HasActiveLink())
            spot->SetLink(link->GetLink()->Clone());
        if (link->HasAnchor())
            spot->SetAnchor(link->GetAnchor()->Clone());
        spots.push_back(std::move(spot));
    }
    return spots;
}
