/*
 * Reduces the rich-text engine's formats to two small records: a paragraph's indents and
 * alignment, saved and loaded in twips, and a run style in whole points that turns itself into
 * HTML. Set fills a style from the engine's structures, Compare tells a caller which kind of
 * change separates two runs, and IsHTMLRepresentable says whether the run can stay text. For
 * output a style gives either HTML 3.2 tags, whose open state the caller carries from run to run,
 * or CSS declarations, which need no such state.
 */
#include "text/TextRecords.h"

#include "platform/Archive.h"
#include "text/FontCatalog.h"

#include <cmath>

IMPLEMENT_SERIAL(CSaveIndentationObject, CObject)

namespace {

// The page's resolution: pages are laid out at 96 dpi whatever the screen.
constexpr double kPageDpi = 96.0;
// The largest size in points an HTML 3.2 page shows (as SIZE=7).
constexpr int kLargestHTML32Size = 36;

// Half a pixel rounds away from zero, so that a hanging indent's negative first-line
// indent is as wide as the positive margin that takes it back.
int PointsToPixels(int points)
{
    return static_cast<int>(std::lround(points / 72.0 * kPageDpi));
}

} // namespace

void CSaveIndentationObject::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    // Both branches must keep the same order and widths, since nothing in the record marks its
    // fields. Loading goes through locals of the stored types before the members are assigned.
    if (ar.IsStoring()) {
        ar << LONG(m_nCharacter) << LONG(m_nStartIndent) << LONG(m_nOffset) << std::int16_t(m_nAlignment);
    } else {
        LONG character = 0, start = 0, offset = 0;
        std::int16_t alignment = 0;
        ar >> character >> start >> offset >> alignment;
        m_nCharacter = character;
        m_nStartIndent = start;
        m_nOffset = offset;
        m_nAlignment = alignment;
    }
}

// ---------------------------------------------------------------------------------------

void CTextRunStyle::Set(const CHARFORMAT& cf, const PARAFORMAT* pf, int link)
{
    // A field whose mask bit is absent below keeps its default, such as 9 points or alignment 1,
    // and never a value from an earlier Set.
    Reset();
    if (cf.dwMask & CFM_FACE)
        m_strFace = cf.szFaceName;
    m_nFamily = ListedFamily(m_strFace, FamilyFromPitchAndFamily(cf.bPitchAndFamily));
    if (cf.dwMask & CFM_BOLD)
        m_nBold = static_cast<int>(cf.dwEffects & CFE_BOLD);
    if (cf.dwMask & CFM_ITALIC)
        m_nItalic = static_cast<int>(cf.dwEffects & CFE_ITALIC);
    if (cf.dwMask & CFM_UNDERLINE)
        m_nUnderline = static_cast<int>(cf.dwEffects & CFE_UNDERLINE);
    // Twips become whole points and the remainder is dropped: 190 gives 9, and 730 gives 36, which
    // still passes the HTML 3.2 size limit.
    if (cf.dwMask & CFM_SIZE)
        m_nSize = cf.yHeight / 20;
    if (cf.dwMask & CFM_COLOR)
        m_color.SetColor(cf.crTextColor);
    m_nLink = link;
    // Without a paragraph format the indents and alignment stay at their defaults, so two styles
    // set this way never differ in the paragraph bit.
    if (pf) {
        if (pf->dwMask & PFM_STARTINDENT)
            m_nStartIndent = pf->dxStartIndent / 20;
        if (pf->dwMask & (PFM_OFFSET | PFM_OFFSETINDENT))
            m_nOffset = pf->dxOffset / 20;
        if (pf->dwMask & PFM_ALIGNMENT)
            m_nAlignment = static_cast<short>(pf->wAlignment);
    }
}

// Zero means equal; otherwise the bits of all differing groups are combined. Sizes are compared in
// points, so 12 and 13 differ here although GetHTML32Start gives both SIZE=3.
int CTextRunStyle::Compare(const CTextRunStyle& o) const
{
    int d = 0;
    if (m_strFace != o.m_strFace || m_nFamily != o.m_nFamily || m_nBold != o.m_nBold ||
        m_nItalic != o.m_nItalic || m_nUnderline != o.m_nUnderline || m_nSize != o.m_nSize ||
        m_color.GetColor() != o.m_color.GetColor() || m_strSpare != o.m_strSpare)
        d |= kDiffersInCharacter;
    if (m_nStartIndent != o.m_nStartIndent || m_nOffset != o.m_nOffset || m_nAlignment != o.m_nAlignment)
        d |= kDiffersInParagraph;
    if (m_nLink != o.m_nLink)
        d |= kDiffersInLink;
    return d;
}

bool CTextRunStyle::IsHTMLRepresentable(bool html40) const
{
    if (m_nFamily == 0)
        return false;
    return html40 || m_nSize <= kLargestHTML32Size;
}

int CTextRunStyle::PointsToPixelsX(int points)
{
    return PointsToPixels(points);
}

int CTextRunStyle::PointsToPixelsY(int points)
{
    return PointsToPixels(points);
}

// Each limit is the first size of the next step: 10 and 11 give 2, 12 and 13 give 3. Zero and
// negative sizes fall into 1.
int PointsToHTMLFontSize(int points)
{
    if (points < 10)
        return 1;
    if (points < 12)
        return 2;
    if (points < 14)
        return 3;
    if (points < 18)
        return 4;
    if (points < 24)
        return 5;
    if (points < 36)
        return 6;
    return 7;
}

QString CTextRunStyle::GetFaceText() const
{
    return CssFamilyList(m_strFace, m_nFamily);
}

QString CTextRunStyle::GetHTML32Start(CHTML32OpenTags& open, const CTextRunStyle* p,
                                      const CTextRunStyle* r) const
{
    auto fontTag = [&] {
        QString tag = QStringLiteral("<FONT");
        const QString face = GetFaceText();
        if (!face.isEmpty())
            tag += QStringLiteral(" FACE=\"") + face + u'"';
        tag += QStringLiteral(" SIZE=") + QString::number(PointsToHTMLFontSize(m_nSize));
        tag += QStringLiteral(" COLOR=") + m_color.GetHTMLText() + u'>';
        return tag;
    };
    QString out;
    // With no previous run, every tag the style needs is opened and the flags are overwritten
    // without closing anything, so no tag may still be open here.
    if (!r) {
        out += fontTag();
        open.font = true;
        open.bold = m_nBold != 0;
        if (open.bold)
            out += QStringLiteral("<B>");
        open.italic = m_nItalic != 0;
        if (open.italic)
            out += QStringLiteral("<I>");
        open.underline = m_nUnderline != 0;
        if (open.underline)
            out += QStringLiteral("<U>");
        return out;
    }
    if (!p)
        return out;
    auto sameFont = [&](const CTextRunStyle& o) {
        return m_strFace == o.m_strFace && m_nFamily == o.m_nFamily &&
               PointsToHTMLFontSize(m_nSize) == PointsToHTMLFontSize(o.m_nSize) &&
               m_color.GetColor() == o.m_color.GetColor();
    };
    // The tag is kept only if this run matches both the previous run and the paragraph; a run
    // unlike its paragraph gets a new one even after an equal run.
    if (!(sameFont(*r) && sameFont(*p))) {
        if (open.font)
            out += QStringLiteral("</FONT>");
        out += fontTag();
        open.font = true;
    }
    auto toggle = [&](int mine, int theirs, int para, bool& isOpen, const char* tag) {
        if (mine == theirs && mine == para)
            return;
        if (isOpen)
            out += QStringLiteral("</") + QLatin1String(tag) + u'>';
        isOpen = mine != 0;
        if (isOpen)
            out += u'<' + QLatin1String(tag) + u'>';
    };
    toggle(m_nBold, r->m_nBold, p->m_nBold, open.bold, "B");
    toggle(m_nItalic, r->m_nItalic, p->m_nItalic, open.italic, "I");
    toggle(m_nUnderline, r->m_nUnderline, p->m_nUnderline, open.underline, "U");
    return out;
}

QString CTextRunStyle::GetParagraphCSS() const
{
    QString out = QStringLiteral("text-align:");
    out += QLatin1String(m_nAlignment == 2 ? "right;" : m_nAlignment == 3 ? "center;" : "left;");
    // The margin places the hanging lines and the negative indent pulls the first line back: start
    // 18 and offset 18 give 48px and -24px, so the first line begins at 24px.
    out += QStringLiteral("margin-left:") + QString::number(PointsToPixelsX(m_nStartIndent + m_nOffset)) +
           QLatin1String("px;");
    out +=
        QStringLiteral("text-indent:") + QString::number(PointsToPixelsX(-m_nOffset)) + QLatin1String("px;");
    return out;
}

QString CTextRunStyle::GetCharacterCSS() const
{
    const QString face = GetFaceText();
    QString out;
    // An empty face leaves font-family to the surrounding element; the other properties are
    // written even when normal, so none of them is inherited.
    if (!face.isEmpty())
        out += QStringLiteral("font-family:") + face + u';';
    out += QStringLiteral("font-weight:") + QLatin1String(m_nBold ? "bold" : "normal") + u';';
    out += QStringLiteral("font-style:") + QLatin1String(m_nItalic ? "italic" : "normal") + u';';
    out += QStringLiteral("font-size:") + QString::number(PointsToPixelsY(m_nSize)) + QLatin1String("px;");
    out += QStringLiteral("text-decoration:") + QLatin1String(m_nUnderline ? "underline" : "none") + u';';
    return out + QStringLiteral("color:") + m_color.GetHTMLText() + u';';
}
