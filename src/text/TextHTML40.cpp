// A text object on an HTML 4.0 page, inside the positioned DIV its frame writes: a
// one-cell borderless table with one DIV per paragraph, the paragraph's lines as the
// engine wrapped them, each ended by <BR>. The cell does not wrap, so lines break only
// where the engine broke them. Formats are CSS classes of the page: a paragraph's class
// holds what applies to the whole paragraph (alignment, indents, its height), and every
// run is a SPAN whose class holds the run's font, size, weight, decoration and colour, so
// that one large or underlined word changes nothing but itself. Text after a tab is placed absolutely at the
// x the engine gave it. As on HTML 3.2 pages, format changes inside a link are not written.
#include "text/TextObject.h"

#include "objects/HTMLStream.h"
#include "objects/HyperLink.h"
#include "text/HiddenSelection.h"
#include "text/RichTextEngine.h"

#include <cmath>

namespace {

constexpr int kAlignTop = 1;
constexpr int kAlignLeft = 2;
constexpr int kParagraphClass = 0;
constexpr int kInlineClass = 1;
// A length in CSS pixels, exact to the 64th of a pixel both the engine and browsers lay
// lines out in.
QString CssPixels(double pixels)
{
    return QString::number(std::round(pixels * 64) / 64, 'g', 12);
}

constexpr int kFormatBits = CTextRunStyle::kDiffersInCharacter | CTextRunStyle::kDiffersInParagraph;

} // namespace

QString CTextObject::GetParagraphStyle40(int line, const CTextRunStyle& paragraph) const
{
    // The paragraph's own font would stand in every line as its strut: a large first word
    // would raise every line. Its size is 0, and every run is a SPAN in its own font.
    int start = 0, end = 0;
    GetLineRange(line, start, end);
    return paragraph.GetParagraphCSS() + QStringLiteral("font-size:0px;height:") +
           CssPixels(m_pEditCtrl->ParagraphHeight(start)) + QStringLiteral("px;");
}

QString CTextObject::LineStyle40(int cp, bool placed) const
{
    const CRichTextEngine::LineFit fit = m_pEditCtrl->LineFitAt(cp);
    QString out = QStringLiteral("line-height:") + CssPixels(fit.height) + QStringLiteral("px;");
    // The letters go back to the engine's baseline, the lines stay where they are.
    if (std::round(fit.raise * 64) != 0)
        out += (placed ? QStringLiteral("margin-top:") : QStringLiteral("position:relative;top:")) +
               CssPixels(-fit.raise) + QStringLiteral("px;");
    return out;
}

void CTextObject::StyleAttributes(const QString& style, int kind, OptionalText& cls,
                                  OptionalText& inlineStyle)
{
    if (IObjectPage* page = GetPage()) {
        page->GetStyleClass(style, kind);
        cls = page->FindStyleClass(style);
        inlineStyle.reset();
    } else {
        cls.reset();
        inlineStyle = style;
    }
}

void CTextObject::OpenSpan40(CHTMLStream& out, const QString& style)
{
    OptionalText cls, inlineStyle;
    StyleAttributes(style, kInlineClass, cls, inlineStyle);
    WriteSpanStart(out, cls, inlineStyle);
    m_bSpanOpen = true;
}

void CTextObject::CloseSpan40(CHTMLStream& out)
{
    if (!m_bSpanOpen)
        return;
    WriteSpanEnd(out);
    m_bSpanOpen = false;
}

void CTextObject::WriteHTML40Content(CHTMLStream& out, const QString& mediaFolder,
                                     const QString& mediaAddress, int objectNumber)
{
    if (!PrepareTextForOutput())
        return;
    if (NeedsGraphic(true)) {
        if (std::unique_ptr<CFolioObj> picture = GetOutputPicture()) {
            picture->WriteHTML40Content(out, mediaFolder, mediaAddress, objectNumber);
            return;
        }
    }
    WriteTableStart(out, 0, 0, 0, GetBounds(false).Width(), HasFillColor() ? GetBackgroundColor() : nullptr);
    WriteRowStart(out, 0, 0);
    // NOWRAP: the browser breaks lines only at the written breaks.
    WriteCellStart(out, true, kAlignTop, kAlignLeft, 0, 0, 0, 0);
    m_bSpanOpen = false;
    m_bAnchorOpen = false;
    m_bDivOpen = false;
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
                OptionalText cls, inlineStyle;
                StyleAttributes(GetParagraphStyle40(line, m_paragraphStyle), kParagraphClass, cls,
                                inlineStyle);
                WriteDivStart(out, std::nullopt, cls, inlineStyle, std::nullopt);
                m_bDivOpen = true;
                WriteIndent(out);
                OpenSpan40(out, m_paragraphStyle.GetCharacterCSS() + LineStyle40(start, false));
                WriteNewlines(out, 1);
                if (m_paragraphStyle.m_nLink) {
                    WriteIndent(out);
                    WriteLinkStartAt(out, start, CHyperLink::kHtml40);
                    if (m_bAnchorOpen)
                        m_linkStartRun = m_paragraphStyle;
                    WriteNewlines(out, 1);
                }
                newParagraph = false;
            }
            newParagraph = WriteLine40(out, start, end);
            if (newParagraph)
                CloseParagraph40(out);
        }
        if (!newParagraph)
            CloseParagraph40(out);
    }
    WriteCellEnd(out);
    WriteRowEnd(out);
    WriteTableEnd(out);
}

bool CTextObject::WriteLine40(CHTMLStream& out, int start, int end)
{
    int hardBlanksFrom = 0;
    const bool endsParagraph = TrimOutputLine(start, end, hardBlanksFrom);
    WriteIndent(out);
    bool afterTab = false;
    // The run's SPAN: placed after a tab, in the run's own font.
    auto openRunSpan = [&](int cp) {
        CloseSpan40(out);
        QString style;
        if (afterTab)
            style = GetLeftPositionStyle(cp);
        OpenSpan40(out, style + m_currentRun.GetCharacterCSS() + LineStyle40(cp, afterTab));
    };
    for (int cp = start; cp < end;) {
        ReadRunStyle(cp, m_currentRun);
        int d = m_previousRun.Compare(m_currentRun);
        if (d & CTextRunStyle::kDiffersInLink) {
            if (m_bAnchorOpen) {
                WriteAnchorEnd(out, false);
                m_bAnchorOpen = false;
                m_previousRun = m_linkStartRun;
                d = m_previousRun.Compare(m_currentRun);
            }
            // The link word's own format goes before its anchor.
            if (d & kFormatBits)
                openRunSpan(cp);
            WriteLinkStartAt(out, cp, CHyperLink::kHtml40);
            if (m_bAnchorOpen)
                m_linkStartRun = m_currentRun;
        } else if (d != 0 && !m_bAnchorOpen && (d & kFormatBits)) {
            openRunSpan(cp);
        }
        if (d != 0)
            m_previousRun = m_currentRun;

        int positions = 1;
        const char32_t c = OutputCharAt(cp, positions);
        if (c == u'\t') {
            CloseSpan40(out);
            OpenSpan40(out, GetLeftPositionStyle(cp + 1) + m_previousRun.GetCharacterCSS() +
                                LineStyle40(cp, true));
            afterTab = true;
        } else if (c != 0) {
            WriteHTMLChar(out, HardBlank(cp, c, hardBlanksFrom));
        }
        cp += positions;
    }
    if (afterTab) {
        // The next line goes on in the run's format, in the flow again.
        CloseSpan40(out);
        OpenSpan40(out, m_previousRun.GetCharacterCSS() + LineStyle40(end > start ? end - 1 : start, false));
    }
    WriteBreak(out);
    return endsParagraph;
}

void CTextObject::CloseParagraph40(CHTMLStream& out)
{
    if (m_bSpanOpen) {
        WriteIndent(out);
        CloseSpan40(out);
        WriteNewlines(out, 1);
    }
    if (m_bAnchorOpen) {
        WriteIndent(out);
        WriteAnchorEnd(out, false);
        m_bAnchorOpen = false;
        WriteNewlines(out, 1);
    }
    if (m_bDivOpen) {
        WriteDivEnd(out);
        m_bDivOpen = false;
    }
}
