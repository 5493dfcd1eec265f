// A text object on an HTML 3.2 page: a borderless table with one row and one cell per
// paragraph, holding the paragraph's lines as the engine wrapped them, each ended by
// <BR>. FONT, B, I and U tags are reopened only where a character's format differs from
// the run before it; links are inline anchors; indents and tabs are spacer pictures.
// Inside an anchor no format change is written: the link keeps the format it started
// with, and the run before it is the comparison base again after it. A format change at
// the link's first character is written before the anchor, so the link word shows in its
// own format.
//
// The pieces every text writer shares (the line walk, run styles, anchors) are here too.
#include "text/TextObject.h"

#include "objects/HTMLStream.h"
#include "objects/HyperLink.h"
#include "text/HiddenSelection.h"
#include "text/RichTextEngine.h"
#include "text/RtfContent.h"
#include "text/TextLinkMgr.h"

namespace {

// Alignment keywords of the tag writer.
constexpr int kAlignTop = 1;
constexpr int kAlignLeft = 2;
constexpr int kAlignCenter = 3;
constexpr int kAlignRight = 4;
constexpr int kFormatBits = CTextRunStyle::kDiffersInCharacter | CTextRunStyle::kDiffersInParagraph;

// White space that a line's start and end lose (the C library's isspace).
bool IsBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f';
}

} // namespace

// ---------------------------------------------------------------------------------------
// Shared by the text writers

bool CTextObject::PrepareTextForOutput()
{
    if (m_bHasRtfBlock)
        Realize(m_pEditCtrl != nullptr);
    if (!m_pEditCtrl) {
        const CRect p = GetPosition();
        CreateEditControl(m_pEditingView, p.left, p.top, p.Width(), p.Height(), nullptr);
        MoveTo(p);
    }
    m_outputText = m_pEditCtrl->GetText();
    return true;
}

void CTextObject::BeginOutputLine(int start)
{
    m_pEditCtrl->SetSel(start, start + 1);
    m_outputPara = PARAFORMAT();
    m_outputPara.dwMask = PFM_STARTINDENT | PFM_OFFSET | PFM_ALIGNMENT;
    m_pEditCtrl->GetParaFormat(m_outputPara);
}

void CTextObject::ReadRunStyle(int cp, CTextRunStyle& style) const
{
    CHARFORMAT cf;
    cf.dwMask = CFM_ALL;
    m_pEditCtrl->GetCharFormat(cp, cp + 1, cf);
    const bool link = m_pLinkMgr && m_pLinkMgr->FindLinkAt(cp);
    style.Set(cf, &m_outputPara, link ? 1 : 0);
}

bool CTextObject::TrimOutputLine(int& start, int& end, int& hardBlanksFrom) const
{
    const int length = static_cast<int>(m_outputText.size());
    end = std::min(end, length);
    // The last line of its paragraph: it holds the paragraph mark, or the text ends there.
    const bool endsParagraph = end >= length || m_outputText.mid(start, end - start).contains(u'\r');
    while (start < end && IsBlank(m_outputText[start]))
        ++start;
    while (end > start && IsBlank(m_outputText[end - 1]))
        --end;
    hardBlanksFrom = end;
    if (endsParagraph && end > start) {
        // The engine centres and right-aligns the last line of a paragraph with the blanks
        // before its mark, which a browser would drop: they are written as hard spaces.
        const WORD align = m_outputPara.wAlignment;
        if (align == PFA_RIGHT || align == PFA_CENTER)
            while (end < length && m_outputText[end] == u' ')
                ++end;
    }
    return endsParagraph;
}

char32_t CTextObject::HardBlank(int cp, char32_t c, int hardBlanksFrom)
{
    return c == u' ' && cp >= hardBlanksFrom ? char32_t(0xA0) : c;
}

char32_t CTextObject::OutputCharAt(int cp, int& positions) const
{
    positions = 1;
    const QChar c = m_outputText[cp];
    if (c.isHighSurrogate() && cp + 1 < m_outputText.size() && m_outputText[cp + 1].isLowSurrogate()) {
        positions = 2;
        return QChar::surrogateToUcs4(c, m_outputText[cp + 1]);
    }
    // A soft line break (read back as a vertical tab) ends a line the layout already ended;
    // an embedded item has no HTML form.
    if (c.unicode() == 0 || c == u'\v' || c.unicode() == rtf::kObjectChar || c.isSurrogate())
        return 0;
    return c.unicode();
}

void CTextObject::WriteLinkStartAt(CHTMLStream& out, int cp, int mode)
{
    const CTextHyperLink* link = m_pLinkMgr ? m_pLinkMgr->FindLinkAt(cp) : nullptr;
    if (!link)
        return;
    const OptionalText href = link->HasActiveLink() ? OptionalText(link->GetHref(mode)) : std::nullopt;
    const OptionalText name = link->HasAnchor() ? OptionalText(link->GetAnchorName()) : std::nullopt;
    WriteAnchorStart(out, false, href, name, std::nullopt);
    m_bAnchorOpen = true;
}

// ---------------------------------------------------------------------------------------
// HTML 3.2

void CTextObject::WriteHTML32Content(CHTMLStream& out, const QString& mediaFolder,
                                     const QString& mediaAddress, int objectNumber)
{
    if (!PrepareTextForOutput())
        return;
    if (NeedsGraphic(false)) {
        if (std::unique_ptr<CFolioObj> picture = GetOutputPicture()) {
            picture->WriteHTML32Content(out, mediaFolder, mediaAddress, objectNumber);
            return;
        }
    }
    WriteTableStart(out, 0, 0, 0, GetBounds(false).Width(), HasFillColor() ? GetBackgroundColor() : nullptr);
    m_html32Tags = CHTML32OpenTags();
    m_bAnchorOpen = false;
    CRichTextEngine& engine = *m_pEditCtrl;
    {
        CHiddenSelection keep(engine);
        bool newParagraph = true;
        const int lines = engine.GetLineCount();
        for (int line = 0; line < lines; ++line) {
            int start = 0, end = 0;
            GetLineRange(line, start, end);
            BeginOutputLine(start);
            if (newParagraph) {
                ReadRunStyle(start, m_paragraphStyle);
                m_previousRun = m_paragraphStyle;
                WriteRowStart(out, 0, 0);
                const int align = m_paragraphStyle.m_nAlignment == PFA_RIGHT    ? kAlignRight
                                  : m_paragraphStyle.m_nAlignment == PFA_CENTER ? kAlignCenter
                                                                                : kAlignLeft;
                WriteCellStart(out, true, kAlignTop, align, 0, GetParagraphHeight(line), 0, 0);
                WriteHTMLLine(out, m_paragraphStyle.GetHTML32Start(m_html32Tags, nullptr, nullptr));
                if (m_paragraphStyle.m_nLink) {
                    WriteIndent(out);
                    WriteLinkStartAt(out, start, CHyperLink::kHtml32);
                    if (m_bAnchorOpen)
                        m_linkStartRun = m_paragraphStyle;
                    WriteNewlines(out, 1);
                }
                newParagraph = false;
            }
            newParagraph = WriteLine32(out, start, end);
            if (newParagraph)
                CloseParagraph32(out);
        }
        if (!newParagraph)
            CloseParagraph32(out);
    }
    WriteTableEnd(out);
}

bool CTextObject::WriteLine32(CHTMLStream& out, int start, int end)
{
    int hardBlanksFrom = 0;
    const bool endsParagraph = TrimOutputLine(start, end, hardBlanksFrom);
    WriteIndent(out);
    CRichTextEngine& engine = *m_pEditCtrl;
    for (int cp = start; cp < end;) {
        ReadRunStyle(cp, m_currentRun);
        if (cp == start && m_currentRun.m_nAlignment == PFA_LEFT) {
            const int x = engine.PosFromChar(cp).x;
            if (x > 0)
                WriteSpacer(out, x, 1);
        }
        int d = m_previousRun.Compare(m_currentRun);
        if (d & CTextRunStyle::kDiffersInLink) {
            if (m_bAnchorOpen) {
                WriteAnchorEnd(out, false);
                m_bAnchorOpen = false;
                // What the anchor was written in, not its unwritten changes.
                m_previousRun = m_linkStartRun;
                d = m_previousRun.Compare(m_currentRun);
            }
            if (d & kFormatBits)
                out << m_currentRun.GetHTML32Start(m_html32Tags, &m_paragraphStyle, &m_previousRun);
            WriteLinkStartAt(out, cp, CHyperLink::kHtml32);
            if (m_bAnchorOpen)
                m_linkStartRun = m_currentRun;
        } else if (d != 0 && !m_bAnchorOpen && (d & kFormatBits)) {
            out << m_currentRun.GetHTML32Start(m_html32Tags, &m_paragraphStyle, &m_previousRun);
        }
        if (d != 0)
            m_previousRun = m_currentRun;

        int positions = 1;
        const char32_t c = OutputCharAt(cp, positions);
        if (c == u'\t')
            WriteSpacer(out, engine.PosFromChar(cp + 1).x - engine.PosFromChar(cp).x, 1);
        else if (c != 0)
            WriteHTMLChar(out, HardBlank(cp, c, hardBlanksFrom));
        cp += positions;
    }
    WriteBreak(out);
    return endsParagraph;
}

void CTextObject::CloseParagraph32(CHTMLStream& out)
{
    CHTML32OpenTags& t = m_html32Tags;
    if (t.underline || t.italic || t.bold || t.font || m_bAnchorOpen) {
        WriteIndent(out);
        if (t.underline)
            out << "</U>";
        if (t.italic)
            out << "</I>";
        if (t.bold)
            out << "</B>";
        if (t.font)
            out << "</FONT>";
        if (m_bAnchorOpen)
            WriteAnchorEnd(out, false);
        t = CHTML32OpenTags();
        m_bAnchorOpen = false;
        WriteNewlines(out, 1);
    }
    WriteCellEnd(out);
    WriteRowEnd(out);
}
