/*
 * Holds a rich text in a QTextDocument and serves it in a rich-edit control's terms: character
 * positions, twips, and one character per paragraph end. Formats enter through ToQt and ToQtBlock,
 * which store the control's exact values as user properties beside what Qt draws, and return
 * through FromQt and FromQtBlock. Edits under a SilentEdit refresh m_text and do their own
 * reporting; for other edits OnContentsChange works out what changed. A document change drops the
 * cached runs and line count, and EnsureLines fits the line pitch and lays the text out again
 * before a line or position is answered.
 */
#include "text/RichTextEngine.h"

#include "text/FontCatalog.h"
#include "text/RtfReader.h"
#include "text/RtfWriter.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QRawFont>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextLayout>
#include <QUrl>
#include <algorithm>
#include <cmath>

namespace {

// 96 dots per inch in dots per metre, as QImage holds it (0.0254 m per inch).
constexpr int kDotsPerMetre96 = 3780;
// An inch is 1440 twips and 96 pixels, so one pixel is 15 twips.
constexpr double kTwipsPerPixel = 15.0;
// The widest indent, in twips (22 inches).
constexpr int kMaxIndent = 31680;

// What the engine keeps in the document's formats beyond what Qt shows.
enum Property {
    kFace = QTextFormat::UserProperty + 1,
    kPitchAndFamily,
    kCharset,
    kAutoColor,
    kOffset,
    kLinkEffect,
    kProtected,
    kItemId,
    kStartIndent,
    kRightIndent,
    kParaOffset,
    kAlignment,
    kTabs,
    // The exact size. The pixel size Qt draws with is rounded, so the twips could not be recovered
    // from it.
    kSizeTwips,
};

// The whole pixel size a size in twips is shown at: the one the built pages' CSS gives
// the text (whole points at 96 dpi, half a pixel away from zero), so that the page and
// the browser measure the same glyphs.
int PixelSizeOf(LONG twips)
{
    // The integer division drops part points before the conversion: 200 twips are 10 points, 13.33
    // and so 13 pixels; 230 twips count as 11 points, 14.67 and so 15 pixels. Sizes under one
    // point, zero and negative ones included, come out as 1 pixel.
    const int points = static_cast<int>(std::max<LONG>(twips, 1) / 20);
    return std::max(1, static_cast<int>(std::lround(points * 96.0 / 72.0)));
}

void SetFontSize(QTextCharFormat& q, LONG twips)
{
    // A point size left beside the pixel size would give the format two sizes.
    q.clearProperty(QTextFormat::FontPointSize);
    q.setProperty(kSizeTwips, int(std::max<LONG>(twips, 1)));
    q.setProperty(QTextFormat::FontPixelSize, PixelSizeOf(twips));
}

QString ItemName(int id)
{
    // The picture is registered as a document resource under this name and the image format refers
    // to it by the same name, so both must be built here.
    return QStringLiteral("lattica-item:%1").arg(id);
}

// Keeps the twips as properties, because the margins are pixel values meant for drawing, and
// derives the margins from them. The start indent is where the first line begins and the offset is
// how much further in the following lines are: start 360 and offset 360 give a left margin of 48
// pixels and a text indent of -24, so the first line starts at 24 pixels and the others at 48.
QTextBlockFormat ToQtBlock(const CRtfParaFormat& p)
{
    QTextBlockFormat b;
    b.setProperty(kStartIndent, p.startIndent);
    b.setProperty(kRightIndent, p.rightIndent);
    b.setProperty(kParaOffset, p.offset);
    b.setProperty(kAlignment, int(p.alignment));
    b.setLeftMargin((double(p.startIndent) + p.offset) / kTwipsPerPixel);
    b.setTextIndent(-p.offset / kTwipsPerPixel);
    b.setRightMargin(p.rightIndent / kTwipsPerPixel);
    b.setAlignment(p.alignment == PFA_RIGHT    ? Qt::AlignRight
                   : p.alignment == PFA_CENTER ? Qt::AlignHCenter
                                               : Qt::AlignLeft);
    QList<QVariant> tabs;
    QList<QTextOption::Tab> qtTabs;
    for (int t : p.tabs) {
        tabs.append(t);
        qtTabs.append(QTextOption::Tab(t / kTwipsPerPixel, QTextOption::LeftTab));
    }
    b.setProperty(kTabs, tabs);
    b.setTabPositions(qtTabs);
    return b;
}

CRtfParaFormat FromQtBlock(const QTextBlockFormat& b)
{
    CRtfParaFormat p;
    p.startIndent = b.intProperty(kStartIndent);
    p.rightIndent = b.intProperty(kRightIndent);
    p.offset = b.intProperty(kParaOffset);
    const int a = b.intProperty(kAlignment);
    // A block format that did not come from ToQtBlock has no such property and reads as 0, which
    // becomes left.
    p.alignment = WORD(a >= PFA_LEFT && a <= PFA_CENTER ? a : PFA_LEFT);
    for (const QVariant& v : b.property(kTabs).toList())
        p.tabs.push_back(v.toInt());
    return p;
}

} // namespace

// Edits whose change report the engine makes itself (or none, for a whole new text).
class CRichTextEngine::SilentEdit {
  public:
    // A count instead of a flag, so an inner guard that goes does not end the outer one. While it
    // is above zero, OnContentsChange still drops the caches but leaves m_text, the modified flag
    // and the report to the code that holds the guard.
    explicit SilentEdit(CRichTextEngine& e) : m_e(e) { ++m_e.m_silent; }
    ~SilentEdit() { --m_e.m_silent; }
    SilentEdit(const SilentEdit&) = delete;
    SilentEdit& operator=(const SilentEdit&) = delete;

  private:
    CRichTextEngine& m_e;
};

CRichTextEngine::CRichTextEngine() : m_doc(std::make_unique<QTextDocument>())
{
    // One pixel is enough: the image is there to give layout and font metrics a fixed 96 dots per
    // inch, whatever screen or printer is in use.
    m_layoutDevice = QImage(1, 1, QImage::Format_RGB32);
    m_layoutDevice.setDotsPerMeterX(kDotsPerMetre96);
    m_layoutDevice.setDotsPerMeterY(kDotsPerMetre96);
    m_doc->setDocumentMargin(0);
    m_doc->setUndoRedoEnabled(false);
    m_doc->documentLayout()->setPaintDevice(&m_layoutDevice);
    QTextOption option = m_doc->defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // 720 twips are half an inch, 48 pixels. SetContent replaces this by the content's own default
    // tab.
    option.setTabStopDistance(720 / kTwipsPerPixel);
    m_doc->setDefaultTextOption(option);
    m_defaultFormat.face = QStringLiteral("Times New Roman");
    m_defaultFormat.pitchAndFamily = 0x12;
    m_defaultFormat.sizeTwips = 200;
    QFont font;
    font.setFamilies(EngineFamilies(m_defaultFormat.face));
    font.setPixelSize(PixelSizeOf(m_defaultFormat.sizeTwips));
    font.setHintingPreference(QFont::PreferVerticalHinting);
    m_doc->setDefaultFont(font);
    // Advances as the font designs them, as a browser lays text out: the font above is
    // hinted vertically only.
    m_doc->setUseDesignMetrics(true);
    // Connected before the first SetContent, so that its edits already pass through
    // OnContentsChange and invalidate the caches.
    QObject::connect(m_doc.get(), &QTextDocument::contentsChange, m_doc.get(),
                     [this](int p, int r, int a) { OnContentsChange(p, r, a); });
    SetContent(rtf::ContentFromPlainText(QString(), m_defaultFormat));
}

CRichTextEngine::~CRichTextEngine()
{
    // The lambda uses this engine's members, so it must be cut off before they are destroyed and
    // the document with them.
    QObject::disconnect(m_doc.get(), nullptr, m_doc.get(), nullptr);
}

// ---------------------------------------------------------------------------------------
// Formats

QTextCharFormat CRichTextEngine::ToQt(const CRtfCharFormat& f) const
{
    // Converts a character format so that FromQt can give the same one back. Link and protected
    // effects are not part of CRtfCharFormat's conversion: a format made here lacks both
    // properties, and they read as false until MergeInto sets them.
    QTextCharFormat q;
    // An empty face is drawn in the default face, while kFace below keeps the empty name, so
    // reading the format back does not turn it into an explicit choice.
    const QString face = f.face.isEmpty() ? m_defaultFormat.face : f.face;
    q.setFontFamilies(EngineFamilies(face));
    q.setProperty(kFace, f.face);
    q.setProperty(kPitchAndFamily, int(f.pitchAndFamily));
    q.setProperty(kCharset, int(f.charset));
    SetFontSize(q, f.sizeTwips);
    q.setFontHintingPreference(QFont::PreferVerticalHinting);
    q.setFontWeight(f.bold ? QFont::Bold : QFont::Normal);
    q.setFontItalic(f.italic);
    q.setFontUnderline(f.underline);
    q.setFontStrikeOut(f.strike);
    // Automatic colour is drawn as black. The property keeps it apart from a black that was
    // chosen.
    q.setProperty(kAutoColor, f.autoColor);
    q.setForeground(QColor(ToQColor(f.autoColor ? 0 : f.color)));
    if (f.hasHighlight)
        q.setBackground(QColor(ToQColor(f.highlight)));
    q.setProperty(kOffset, f.offsetTwips);
    return q;
}

CRtfCharFormat CRichTextEngine::FromQt(const QTextCharFormat& q) const
{
    CRtfCharFormat f;
    // The fallbacks here and below serve formats that lack the engine's properties, such as one
    // that other code set on the document directly. The face is then the first family in the list.
    f.face = q.hasProperty(kFace) ? q.stringProperty(kFace) : q.fontFamilies().toStringList().value(0);
    f.pitchAndFamily = BYTE(q.intProperty(kPitchAndFamily));
    f.charset = BYTE(q.intProperty(kCharset));
    // The exact twips win; next comes a point size, where 10.5 points give 210 twips; with neither
    // the size is 200 twips, 10 points.
    f.sizeTwips = q.hasProperty(kSizeTwips)                   ? q.intProperty(kSizeTwips)
                  : q.hasProperty(QTextFormat::FontPointSize) ? qRound(q.fontPointSize() * 20)
                                                              : 200;
    f.bold = q.fontWeight() >= QFont::DemiBold;
    f.italic = q.fontItalic();
    f.underline = q.fontUnderline();
    f.strike = q.fontStrikeOut();
    // A missing property counts as automatic, so a plain Qt format does not acquire an explicit
    // colour.
    f.autoColor = !q.hasProperty(kAutoColor) || q.boolProperty(kAutoColor);
    f.color = f.autoColor ? 0 : FromQColor(q.foreground().color());
    f.hasHighlight = q.hasProperty(QTextFormat::BackgroundBrush) && q.background().style() != Qt::NoBrush;
    f.highlight = f.hasHighlight ? FromQColor(q.background().color()) : 0;
    f.offsetTwips = q.intProperty(kOffset);
    return f;
}

namespace {

// Fills everything but dwMask, which each caller sets for its own purpose. Link and protected come
// as arguments because CRtfCharFormat does not supply them here.
void FillCharFormat(CHARFORMAT& cf, const CRtfCharFormat& f, bool link, bool isProtected)
{
    cf.dwEffects = (f.bold ? CFE_BOLD : 0) | (f.italic ? CFE_ITALIC : 0) | (f.underline ? CFE_UNDERLINE : 0) |
                   (f.strike ? CFE_STRIKEOUT : 0) | (link ? CFE_LINK : 0) |
                   (isProtected ? CFE_PROTECTED : 0) | (f.autoColor ? CFE_AUTOCOLOR : 0);
    cf.yHeight = f.sizeTwips;
    cf.yOffset = f.offsetTwips;
    cf.crTextColor = f.color;
    cf.bCharSet = f.charset;
    cf.bPitchAndFamily = f.pitchAndFamily;
    cf.szFaceName = f.face;
}

// The attributes in which two characters differ, as mask bits.
DWORD Differences(const CHARFORMAT& a, const CHARFORMAT& b)
{
    // Works on the raw bits because these effects have the same values as their masks: bold
    // against plain leaves bit 0x1, which is CFM_BOLD.
    DWORD d = (a.dwEffects ^ b.dwEffects) &
              (CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_PROTECTED | CFM_LINK);
    if (a.yHeight != b.yHeight)
        d |= CFM_SIZE;
    if (a.yOffset != b.yOffset)
        d |= CFM_OFFSET;
    // The automatic bit is compared too: automatic and chosen black both hold colour 0 and would
    // otherwise pass as equal.
    if (a.crTextColor != b.crTextColor || ((a.dwEffects ^ b.dwEffects) & CFE_AUTOCOLOR))
        d |= CFM_COLOR;
    if (a.szFaceName.compare(b.szFaceName, Qt::CaseInsensitive) != 0 ||
        a.bPitchAndFamily != b.bPitchAndFamily)
        d |= CFM_FACE;
    if (a.bCharSet != b.bCharSet)
        d |= CFM_CHARSET;
    return d;
}

} // namespace

CRtfCharFormat CRichTextEngine::FormatAt(int cp) const
{
    QTextCursor c(m_doc.get());
    // A text cursor gives the format of the character before it, so the character at cp is read
    // from cp + 1. The upper bound is the last position a cursor can take.
    c.setPosition(std::min(Clamp(cp) + 1, m_doc->characterCount() - 1));
    return FromQt(c.charFormat());
}

// Returns the index in m_formats of the converted form of a Qt format, converting it on first
// sight. Qt gives equal formats one index, so a long text needs few conversions. The indices hold
// until the document is cleared, which is why SetContent empties both the map and the vector.
int CRichTextEngine::FormatSlot(int formatIndex, const QTextCharFormat& q) const
{
    if (const auto it = m_formatCache.find(formatIndex); it != m_formatCache.end())
        return it->second;
    CHARFORMAT one;
    FillCharFormat(one, FromQt(q), q.boolProperty(kLinkEffect), q.boolProperty(kProtected));
    m_formats.push_back(one);
    const int slot = static_cast<int>(m_formats.size()) - 1;
    m_formatCache.emplace(formatIndex, slot);
    return slot;
}

// Lists the fragments as pairs of start position and format slot. Walking the blocks in order
// leaves the list sorted, which the binary search in GetCharFormat needs. Paragraph ends belong to
// no fragment and so have no run of their own.
void CRichTextEngine::EnsureRuns() const
{
    if (m_bRunsValid)
        return;
    m_runs.clear();
    m_runHint = 0;
    for (QTextBlock block = m_doc->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            m_runs.emplace_back(frag.position(), FormatSlot(frag.charFormatIndex(), frag.charFormat()));
        }
    m_bRunsValid = true;
}

void CRichTextEngine::GetSelectionCharFormat(CHARFORMAT& cf) const
{
    GetCharFormat(m_sel.cpMin, m_sel.cpMax, cf);
}

// Answers which attributes the whole range shares. On entry dwMask names the attributes asked for,
// with 0 meaning all; on return it keeps those with one value throughout. For bold "ab" followed
// by plain "cd" the bold bit is missing from the mask, though dwEffects still shows the first
// run's bold.
void CRichTextEngine::GetCharFormat(int cpMin, int cpMax, CHARFORMAT& cf) const
{
    NormaliseRange(cpMin, cpMax);
    const DWORD asked = cf.dwMask ? cf.dwMask : CFM_ALL;
    const int length = GetTextLength();
    auto formatOf = [&](const QTextCharFormat& q) {
        CHARFORMAT one;
        FillCharFormat(one, FromQt(q), q.boolProperty(kLinkEffect), q.boolProperty(kProtected));
        return one;
    };
    const int end = std::min(cpMax, length);
    if (cpMin >= end) {
        // No character: the format at the caret, that new text gets.
        QTextCursor c(m_doc.get());
        c.setPosition(std::min(cpMin, m_doc->characterCount() - 1));
        CHARFORMAT one = formatOf(c.charFormat());
        one.dwMask = asked;
        cf = one;
        return;
    }
    // The quick path for code that walks the text a character at a time. A paragraph separator
    // must not take it: no run covers it, and the lookup would return the run before it.
    if (end - cpMin == 1 && m_text.at(cpMin) != QChar::ParagraphSeparator) {
        EnsureRuns();
        auto holds = [&](std::size_t i) {
            return i < m_runs.size() && m_runs[i].first <= cpMin &&
                   (i + 1 == m_runs.size() || cpMin < m_runs[i + 1].first);
        };
        // The hint is the run found last time, so a forward walk hits it or its successor and
        // rarely needs the search. With runs starting at 0, 5 and 9, position 6 makes the search
        // stop at 9, and one step back gives run 1.
        if (!holds(m_runHint)) {
            if (holds(m_runHint + 1)) {
                ++m_runHint;
            } else {
                const auto it = std::upper_bound(m_runs.begin(), m_runs.end(), cpMin,
                                                 [](int cp, const auto& run) { return cp < run.first; });
                m_runHint =
                    it == m_runs.begin() ? m_runs.size() : static_cast<std::size_t>(it - m_runs.begin()) - 1;
            }
        }
        // A position before the first run has set the hint to the size of the list, and the
        // general loop below answers instead.
        if (m_runHint < m_runs.size()) {
            cf = m_formats[static_cast<std::size_t>(m_runs[m_runHint].second)];
            cf.dwMask = asked;
            return;
        }
    }
    bool first = true;
    DWORD differ = 0;
    CHARFORMAT result;
    // Each fragment is compared with the first one. That is enough, since two fragments that
    // differ from each other cannot both equal the first.
    for (QTextBlock block = m_doc->findBlock(cpMin); block.isValid() && block.position() < end;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const int fs = frag.position();
            const int fe = fs + frag.length();
            if (fe <= cpMin)
                continue;
            if (fs >= end)
                break;
            const CHARFORMAT one = formatOf(frag.charFormat());
            if (first) {
                result = one;
                first = false;
            } else {
                differ |= Differences(result, one);
            }
        }
    }
    if (first) {
        // Only paragraph ends: their format.
        QTextCursor c(m_doc.get());
        c.setPosition(std::min(cpMin + 1, m_doc->characterCount() - 1));
        result = formatOf(c.charFormat());
    }
    // A mixed attribute keeps the first fragment's value in its member, so callers must look at
    // the mask before they use it.
    result.dwMask = asked & ~differ;
    cf = result;
}

namespace {

// Writes the properties whose mask bit is set and no others. Applied to an empty format this gives
// a delta that can be merged over mixed text without flattening the attributes it does not name.
void MergeInto(QTextCharFormat& q, const CHARFORMAT& cf)
{
    if (cf.dwMask & CFM_BOLD)
        q.setFontWeight(cf.dwEffects & CFE_BOLD ? QFont::Bold : QFont::Normal);
    if (cf.dwMask & CFM_ITALIC)
        q.setFontItalic(cf.dwEffects & CFE_ITALIC);
    if (cf.dwMask & CFM_UNDERLINE)
        q.setFontUnderline(cf.dwEffects & CFE_UNDERLINE);
    if (cf.dwMask & CFM_STRIKEOUT)
        q.setFontStrikeOut(cf.dwEffects & CFE_STRIKEOUT);
    if (cf.dwMask & CFM_LINK)
        q.setProperty(kLinkEffect, bool(cf.dwEffects & CFE_LINK));
    if (cf.dwMask & CFM_PROTECTED)
        q.setProperty(kProtected, bool(cf.dwEffects & CFE_PROTECTED));
    if (cf.dwMask & CFM_SIZE)
        SetFontSize(q, cf.yHeight);
    if (cf.dwMask & CFM_OFFSET)
        q.setProperty(kOffset, int(cf.yOffset));
    // The flag and the brush change together, because FromQt reads the brush when the flag is off.
    if (cf.dwMask & CFM_COLOR) {
        const bool isAuto = cf.dwEffects & CFE_AUTOCOLOR;
        q.setProperty(kAutoColor, isAuto);
        q.setForeground(QColor(ToQColor(isAuto ? 0 : cf.crTextColor)));
    }
    if (cf.dwMask & CFM_FACE) {
        q.setProperty(kFace, cf.szFaceName);
        q.setFontFamilies(EngineFamilies(cf.szFaceName));
        q.setProperty(kPitchAndFamily, int(cf.bPitchAndFamily));
    }
    if (cf.dwMask & CFM_CHARSET)
        q.setProperty(kCharset, int(cf.bCharSet));
}

} // namespace

void CRichTextEngine::SetSelectionCharFormat(const CHARFORMAT& cf)
{
    SetCharFormat(m_sel.cpMin, m_sel.cpMax, cf);
}

void CRichTextEngine::SetCharFormat(int cpMin, int cpMax, const CHARFORMAT& cf)
{
    NormaliseRange(cpMin, cpMax);
    QTextCharFormat delta;
    MergeInto(delta, cf);
    QTextCursor c(m_doc.get());
    if (cpMin == cpMax) {
        // No characters: an empty paragraph's format, which text typed there takes.
        c.setPosition(cpMin);
        // A block's length counts its separator, so 1 means an empty paragraph. At a caret inside
        // a paragraph with text the call changes nothing, and in neither case is the text marked
        // modified.
        if (c.block().length() <= 1)
            c.mergeBlockCharFormat(delta);
        return;
    }
    c.setPosition(cpMin);
    c.setPosition(std::min(cpMax, m_doc->characterCount() - 1), QTextCursor::KeepAnchor);
    c.mergeCharFormat(delta);
    // A range that reaches length + 1 includes the final paragraph mark, which the cursor above
    // cannot select. For a text of 5 characters that is cpMax 6, while the cursor stops at 5.
    if (cpMax > GetTextLength()) {
        // The final mark too.
        QTextCursor last(m_doc->lastBlock());
        last.mergeBlockCharFormat(delta);
    }
    // Set here because OnContentsChange sees the same text before and after, takes the edit for a
    // format change and returns without setting the flag.
    m_bModified = true;
}

void CRichTextEngine::SetDefaultCharFormat(const CHARFORMAT& cf)
{
    // Goes through a Qt format and back so that the mask is applied by the same MergeInto as for
    // ordinary text; attributes without a mask bit keep their old default.
    QTextCharFormat q = ToQt(m_defaultFormat);
    q.setProperty(kLinkEffect, false);
    MergeInto(q, cf);
    m_defaultFormat = FromQt(q);
    // Counted by hand, since a new default need not touch a single character of the document.
    ++m_revision;
    QFont font = m_doc->defaultFont();
    font.setFamilies(EngineFamilies(m_defaultFormat.face.isEmpty() ? QStringLiteral("Times New Roman")
                                                                   : m_defaultFormat.face));
    font.setPixelSize(PixelSizeOf(m_defaultFormat.sizeTwips));
    m_doc->setDefaultFont(font);
    // An empty text takes it at once.
    if (GetTextLength() == 0) {
        QTextCursor c(m_doc.get());
        c.mergeBlockCharFormat(ToQt(m_defaultFormat));
    }
}

void CRichTextEngine::GetDefaultCharFormat(CHARFORMAT& cf) const
{
    FillCharFormat(cf, m_defaultFormat, false, false);
    cf.dwMask = CFM_ALL;
}

void CRichTextEngine::GetParaFormat(PARAFORMAT& pf) const
{
    const DWORD asked = pf.dwMask ? pf.dwMask : PFM_ALL;
    int cpMin = m_sel.cpMin, cpMax = m_sel.cpMax;
    NormaliseRange(cpMin, cpMax);
    // The last character inside the range, so a paragraph that merely starts where the range ends
    // is left out. With paragraphs at 0 and 6, a selection of 0 to 6 gives 5 and covers the first
    // alone, while 0 to 7 covers both. A caret gives its own position.
    const int last = std::max(cpMin, cpMax - 1);
    bool first = true;
    CRtfParaFormat ref;
    DWORD differ = 0;
    for (QTextBlock block = m_doc->findBlock(cpMin); block.isValid() && block.position() <= last;
         block = block.next()) {
        const CRtfParaFormat p = FromQtBlock(block.blockFormat());
        if (first) {
            ref = p;
            first = false;
            continue;
        }
        if (p.startIndent != ref.startIndent)
            differ |= PFM_STARTINDENT;
        if (p.rightIndent != ref.rightIndent)
            differ |= PFM_RIGHTINDENT;
        // Both bits go, since PFM_OFFSETINDENT also vouches for the offset.
        if (p.offset != ref.offset)
            differ |= PFM_OFFSET | PFM_OFFSETINDENT;
        if (p.alignment != ref.alignment)
            differ |= PFM_ALIGNMENT;
        if (p.tabs != ref.tabs)
            differ |= PFM_TABSTOPS;
    }
    PARAFORMAT out;
    // Numbering is not stored in the paragraph formats, so its bit is withdrawn even when it was
    // asked for.
    out.dwMask = asked & ~differ & ~PFM_NUMBERING;
    out.dxStartIndent = ref.startIndent;
    out.dxRightIndent = ref.rightIndent;
    out.dxOffset = ref.offset;
    out.wAlignment = ref.alignment;
    out.cTabCount = std::int16_t(std::min<std::size_t>(ref.tabs.size(), MAX_TAB_STOPS));
    for (int i = 0; i < out.cTabCount; ++i)
        out.rgxTabs[i] = ref.tabs[i];
    pf = out;
}

void CRichTextEngine::SetParaFormat(const PARAFORMAT& pf)
{
    int cpMin = m_sel.cpMin, cpMax = m_sel.cpMax;
    NormaliseRange(cpMin, cpMax);
    // The same end rule as in GetParaFormat, so reading a format and setting it again reach the
    // same paragraphs.
    const int last = std::max(cpMin, cpMax - 1);
    for (QTextBlock block = m_doc->findBlock(cpMin); block.isValid() && block.position() <= last;
         block = block.next()) {
        CRtfParaFormat p = FromQtBlock(block.blockFormat());
        // Here dxStartIndent is relative and dxOffset absolute: a start of 360 with a
        // dxStartIndent of 360 becomes 720. The sum is made in 64 bits, so that a huge distance is
        // clamped and does not overflow.
        if (pf.dwMask & PFM_OFFSETINDENT) {
            // Moves the start indent and keeps the following lines where they were.
            p.startIndent = static_cast<int>(
                std::clamp<qint64>(qint64(p.startIndent) + pf.dxStartIndent, -kMaxIndent, kMaxIndent));
            p.offset = pf.dxOffset;
        } else {
            if (pf.dwMask & PFM_STARTINDENT)
                p.startIndent = pf.dxStartIndent;
            if (pf.dwMask & PFM_OFFSET)
                p.offset = pf.dxOffset;
        }
        if (pf.dwMask & PFM_RIGHTINDENT)
            p.rightIndent = pf.dxRightIndent;
        // Within what the control and RTF hold: each edge at most 22 inches from the margin.
        p.offset = std::clamp(p.offset, -kMaxIndent, kMaxIndent);
        // The offset has to be clamped first, because the bounds of the start indent depend on it.
        // They hold the sum of the two within 31680 twips either way: with an offset of 720 the
        // start indent may run from -32400 to 30960.
        p.startIndent = std::clamp(p.startIndent, -kMaxIndent - p.offset, kMaxIndent - p.offset);
        p.rightIndent = std::clamp(p.rightIndent, -kMaxIndent, kMaxIndent);
        // An alignment outside 1 to 3 leaves the paragraph's own in place.
        if ((pf.dwMask & PFM_ALIGNMENT) && pf.wAlignment >= PFA_LEFT && pf.wAlignment <= PFA_CENTER)
            p.alignment = pf.wAlignment;
        if (pf.dwMask & PFM_TABSTOPS) {
            p.tabs.clear();
            for (int i = 0; i < std::clamp<int>(pf.cTabCount, 0, MAX_TAB_STOPS); ++i)
                p.tabs.push_back(pf.rgxTabs[i]);
        }
        // This replaces the whole block format, including the line distance FitLinePitch had set.
        // The change also invalidates the line count, so the next EnsureLines fits the pitch
        // again.
        QTextCursor(block).setBlockFormat(ToQtBlock(p));
    }
    m_bModified = true;
}

// ---------------------------------------------------------------------------------------
// Text

int CRichTextEngine::GetTextLength() const
{
    // The text as the last change left it: the document's own count walks its tree.
    return static_cast<int>(m_text.size());
}

// The result may equal the length, which is the position of the final paragraph mark and no index
// into m_text.
int CRichTextEngine::Clamp(int cp) const
{
    return std::clamp(cp, 0, GetTextLength());
}

// Orders a range and brings both ends into 0 to length + 1. For a text of 5 characters, (0, -1)
// and (0, 20) become (0, 6), (3, -1) becomes (3, 6) and (4, 2) becomes (2, 4). Callers that index
// m_text must still cap the end at the length.
void CRichTextEngine::NormaliseRange(int& cpMin, int& cpMax) const
{
    const int length = GetTextLength();
    if (cpMin == 0 && cpMax == -1) {
        cpMax = length + 1;
        return;
    }
    if (cpMax < 0 || cpMax > length + 1)
        cpMax = length + 1;
    cpMin = std::clamp(cpMin, 0, length + 1);
    if (cpMin > cpMax)
        std::swap(cpMin, cpMax);
}

void CRichTextEngine::SetSel(int cpMin, int cpMax)
{
    const int length = GetTextLength();
    if (cpMin == 0 && cpMax == -1) {
        m_sel = {0, length + 1};
        return;
    }
    if (cpMin < 0) {
        // A negative start removes the selection, leaving the caret at its end.
        m_sel = {m_sel.cpMax, m_sel.cpMax};
        return;
    }
    // Unlike in NormaliseRange, a negative end after a start above 0 stops before the final mark:
    // with 5 characters, (2, -1) selects 2 to 5, while (0, -1) selects 0 to 6.
    if (cpMax < 0)
        cpMax = length;
    cpMin = std::min(cpMin, length);
    cpMax = std::min(cpMax, length + 1);
    if (cpMin > cpMax)
        std::swap(cpMin, cpMax);
    m_sel = {cpMin, cpMax};
}

QString CRichTextEngine::GetTextRange(int cpMin, int cpMax) const
{
    NormaliseRange(cpMin, cpMax);
    // The final mark has no character in m_text, so a range that includes it yields no more than
    // the text itself. The two replacements below swap one character for one, which keeps offsets
    // into the result equal to positions in the document.
    QString text = m_text.mid(cpMin, std::max(0, std::min(cpMax, GetTextLength()) - cpMin));
    text.replace(QChar::ParagraphSeparator, u'\r');
    text.replace(QChar::LineSeparator, u'\v');
    return text;
}

QString CRichTextEngine::GetSelText() const
{
    return GetTextRange(m_sel.cpMin, m_sel.cpMax);
}

QString CRichTextEngine::GetText() const
{
    return GetTextRange(0, -1);
}

WORD CRichTextEngine::GetSelectionType() const
{
    // A selection of nothing but the final paragraph mark gives an empty string and so counts as
    // empty.
    const QString text = GetSelText();
    if (text.isEmpty())
        return SEL_EMPTY;
    const int objects = static_cast<int>(text.count(QChar(rtf::kObjectChar)));
    WORD type = 0;
    if (objects > 0)
        type |= objects > 1 ? SEL_MULTIOBJECT | SEL_OBJECT : SEL_OBJECT;
    // Paragraph ends and line breaks count as characters. Two letters and one object give
    // SEL_TEXT, SEL_MULTICHAR and SEL_OBJECT together.
    const int chars = static_cast<int>(text.size()) - objects;
    if (chars > 0)
        type |= chars > 1 ? SEL_MULTICHAR | SEL_TEXT : SEL_TEXT;
    return type;
}

void CRichTextEngine::ReplaceSel(const QString& text)
{
    int s = m_sel.cpMin, e = std::min<int>(m_sel.cpMax, GetTextLength());
    NormaliseRange(s, e);
    e = std::min(e, GetTextLength());
    // The limit applies to the length after the replaced part has gone: with a limit of 10, a text
    // of 8 and 3 characters selected there is room for 5. Whatever exceeds it is cut off, and with
    // no room the selection is still removed.
    const int room = m_textLimit - (GetTextLength() - (e - s));
    const QString insert = text.left(std::max(0, room));
    int added = 0;
    {
        SilentEdit silent(*this);
        QTextCursor c(m_doc.get());
        c.beginEditBlock();
        c.setPosition(s);
        c.setPosition(e, QTextCursor::KeepAnchor);
        c.removeSelectedText();
        // Taken once, after the removal, so that all inserted runs and paragraphs get the format
        // in force at the caret.
        const QTextCharFormat q = c.charFormat();
        QString run;
        // Plain characters are gathered and inserted in one go; a paragraph end needs a block of
        // its own, so the gathered run must go in before it to keep the order.
        auto flush = [&] {
            if (!run.isEmpty())
                c.insertText(run, q);
            added += static_cast<int>(run.size());
            run.clear();
        };
        for (qsizetype i = 0; i < insert.size(); ++i) {
            const QChar ch = insert[i];
            if (ch == u'\r' || ch == u'\n') {
                // A carriage return with its line feed is one paragraph end: "a\r\nb" adds 3
                // characters, not 4.
                if (ch == u'\r' && i + 1 < insert.size() && insert[i + 1] == u'\n')
                    ++i;
                flush();
                c.insertBlock(c.blockFormat(), q);
                ++added;
            } else if (ch == u'\v') {
                run.append(QChar::LineSeparator);
            } else if (ch.unicode() != rtf::kObjectChar && ch.unicode() != 0) {
                // Null and object characters do not get this far: an object character stands for
                // an item, and plain text brings none.
                run.append(ch);
            }
        }
        flush();
        c.endEditBlock();
    }
    // Comes after the guard's scope, so m_text is current and change reports are on again by the
    // time the callback runs and perhaps edits the text itself.
    RefreshText();
    m_sel = {s + added, s + added};
    m_bModified = true;
    // Replacing nothing by nothing is not reported, though it does mark the text modified.
    if ((e - s != 0 || added != 0) && m_onChange)
        m_onChange(s, e - s, added);
}

// Finds the real change behind Qt's report, whose ranges can be wider than the edit and also cover
// mere format changes. The old window from m_text and the new one from the document are stripped
// of their common start and end. If "abc" became "abXc", the prefix is 2 and the suffix 1, so the
// report is 0 removed and 1 added at position + 2.
void CRichTextEngine::OnContentsChange(int position, int removed, int added)
{
    // These three lines must run before the silent check: the engine's own edits also make the
    // runs and lines stale.
    ++m_revision;
    m_lineCount = -1;
    m_bRunsValid = false;
    if (m_silent > 0)
        return;
    const int oldLength = static_cast<int>(m_text.size());
    const QString oldWindow = m_text.mid(position, std::max(0, removed));
    const int newLength = m_doc->characterCount() - 1;
    QString newWindow;
    if (added > 0) {
        QTextCursor c(m_doc.get());
        // Both ends are capped because Qt's counts can include the final separator, which lies
        // beyond the last cursor position.
        c.setPosition(std::min(position, newLength));
        c.setPosition(std::min(position + added, newLength), QTextCursor::KeepAnchor);
        newWindow = c.selectedText();
    }
    int prefix = 0;
    while (prefix < oldWindow.size() && prefix < newWindow.size() && oldWindow[prefix] == newWindow[prefix])
        ++prefix;
    // The suffix may not reach into the prefix, or a repeated character would be counted twice.
    // Old "aa" and new "a" give prefix 1 and suffix 0, so one character was removed.
    int suffix = 0;
    while (suffix < oldWindow.size() - prefix && suffix < newWindow.size() - prefix &&
           oldWindow[oldWindow.size() - 1 - suffix] == newWindow[newWindow.size() - 1 - suffix])
        ++suffix;
    m_text.replace(position, oldWindow.size(), newWindow);
    // The patched text does not have the document's length, so the window did not describe the
    // edit. The text is read afresh and the net difference reported: from 10 to 7 characters means
    // 3 removed at the position.
    if (m_text.size() != newLength) {
        RefreshText();
        const int delta = newLength - oldLength;
        if (m_onChange)
            m_onChange(position, delta < 0 ? -delta : 0, delta > 0 ? delta : 0);
        m_bModified = true;
        return;
    }
    const int reportRemoved = static_cast<int>(oldWindow.size()) - prefix - suffix;
    const int reportAdded = static_cast<int>(newWindow.size()) - prefix - suffix;
    if (reportRemoved == 0 && reportAdded == 0)
        return; // a format change
    m_bModified = true;
    // Runs the selection through SetSel's limits, since the text may now be shorter than where it
    // ended.
    SetSel(m_sel.cpMin, m_sel.cpMax);
    if (m_onChange)
        m_onChange(position + prefix, reportRemoved, reportAdded);
}

void CRichTextEngine::RefreshText()
{
    QTextCursor c(m_doc.get());
    c.select(QTextCursor::Document);
    // Qt returns paragraph ends as U+2029 and line breaks as U+2028. m_text keeps them so, and the
    // code that looks for paragraph ends in it relies on that.
    m_text = c.selectedText();
    m_lineCount = -1;
}

// ---------------------------------------------------------------------------------------
// Streams and content

void CRichTextEngine::InsertContent(const CRtfContent& content, int at)
{
    QTextCursor c(m_doc.get());
    c.beginEditBlock();
    c.setPosition(at);
    // Counts the object characters met so far; the nth one takes the nth entry of content.objects.
    std::size_t item = 0;
    // Texts repeat few formats: each is made once.
    std::vector<std::pair<CRtfCharFormat, QTextCharFormat>> made;
    constexpr std::size_t kRecentFormats = 16;
    auto qtFormat = [&](const CRtfCharFormat& f) {
        for (const auto& [known, q] : made)
            if (known == f)
                return q;
        // The list stays short enough to search from the front; when it is full, the format made
        // longest ago gives way.
        if (made.size() == kRecentFormats)
            made.erase(made.begin());
        made.emplace_back(f, ToQt(f));
        return made.back().second;
    };
    for (std::size_t i = 0; i < content.paragraphs.size(); ++i) {
        const CRtfParagraph& p = content.paragraphs[i];
        if (i == 0) {
            // The first paragraph joins the block that is already at the position and gives it its
            // format. Callers that want the existing paragraph unchanged must pass that
            // paragraph's own format, as InsertObject does.
            c.setBlockFormat(ToQtBlock(p.format));
            // The end format is set just when the block is empty, so text already in the paragraph
            // keeps its own.
            if (c.block().length() <= 1)
                c.setBlockCharFormat(ToQt(p.endFormat));
        } else {
            c.insertBlock(ToQtBlock(p.format), ToQt(p.endFormat));
        }
        for (const CRtfRun& run : p.runs) {
            const QTextCharFormat q = qtFormat(run.format);
            QString text;
            auto flush = [&] {
                if (!text.isEmpty())
                    c.insertText(text, q);
                text.clear();
            };
            for (const QChar ch : run.text) {
                if (ch.unicode() == rtf::kObjectChar) {
                    flush();
                    // An object character without an entry left in content.objects is dropped, so
                    // each image in the text has an item behind it.
                    if (item < content.objects.size()) {
                        auto owned = std::make_unique<Item>();
                        owned->id = m_nextItemId++;
                        owned->data = content.objects[item];
                        QImage picture = owned->data.picture;
                        const CSize size = owned->data.size;
                        if (picture.isNull()) {
                            // An item without a picture shows as a white box of its size.
                            picture = QImage(1, 1, QImage::Format_RGB32);
                            picture.fill(Qt::white);
                        }
                        // Registered before the image is inserted, so that the layout finds the
                        // picture under its name.
                        m_doc->addResource(QTextDocument::ImageResource, QUrl(ItemName(owned->id)), picture);
                        QTextImageFormat image;
                        // Merged first, so the image carries the run's character formatting as
                        // well and a query at its position returns the run's face and size.
                        image.merge(q);
                        image.setName(ItemName(owned->id));
                        image.setWidth(size.cx);
                        image.setHeight(size.cy);
                        image.setProperty(kItemId, owned->id);
                        c.insertImage(image);
                        m_items.push_back(std::move(owned));
                    }
                    ++item;
                } else if (ch == u'\n') {
                    // Within a run a line feed is a break inside the paragraph; GetContent turns
                    // it back.
                    text.append(QChar::LineSeparator);
                } else {
                    text.append(ch);
                }
            }
            flush();
        }
    }
    c.endEditBlock();
}

void CRichTextEngine::SetContent(const CRtfContent& content)
{
    {
        SilentEdit silent(*this);
        // A whole new text is poured in without a layout, which would lay out every
        // fragment as it arrives; a new one lays the text out when it is first asked.
        // (Views follow the document's documentLayoutChanged signal.)
        m_doc->setDocumentLayout(nullptr);
        m_doc->clear();
        // Items and cached formats belong to the old document content: ids are looked up in
        // m_items, and Qt hands out format indices anew after a clear.
        m_items.clear();
        m_formatCache.clear();
        m_formats.clear();
        QTextOption option = m_doc->defaultTextOption();
        // The floor of 1 twip keeps the tab distance above zero when the content gives 0 or less.
        option.setTabStopDistance(std::max(content.defaultTab, 1) / kTwipsPerPixel);
        m_doc->setDefaultTextOption(option);
        InsertContent(content, 0);
        // Asking for the layout creates a new one, which has not been given the 96 dpi device.
        m_doc->documentLayout()->setPaintDevice(&m_layoutDevice);
    }
    RefreshText();
    // The selection survives a new text as far as the new length allows. The change callback is
    // not called and the text counts as unmodified.
    SetSel(m_sel.cpMin, m_sel.cpMax);
    m_bModified = false;
}

CRtfContent CRichTextEngine::GetContent() const
{
    CRtfContent content;
    content.defaultTab = qRound(m_doc->defaultTextOption().tabStopDistance() * kTwipsPerPixel);
    // Keyed by Qt's format index, so each distinct format is converted once however many fragments
    // use it.
    std::unordered_map<int, CRtfCharFormat> converted;
    auto formatOf = [&](int index, const QTextCharFormat& q) {
        auto it = converted.find(index);
        if (it == converted.end())
            it = converted.emplace(index, FromQt(q)).first;
        return it->second;
    };
    for (QTextBlock block = m_doc->begin(); block.isValid(); block = block.next()) {
        CRtfParagraph p;
        p.format = FromQtBlock(block.blockFormat());
        p.endFormat = FromQt(block.charFormat());
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const QTextCharFormat q = frag.charFormat();
            const CRtfCharFormat f = formatOf(frag.charFormatIndex(), q);
            QString text = frag.text();
            text.replace(QChar::LineSeparator, u'\n');
            if (q.isImageFormat()) {
                const int id = q.intProperty(kItemId);
                const auto found =
                    std::find_if(m_items.begin(), m_items.end(), [id](const auto& i) { return i->id == id; });
                text.clear();
                // A fragment can cover several neighbouring images of equal format, so each of its
                // characters adds an object and an object character. That keeps the two in step,
                // as InsertContent needs them.
                for (int n = 0; n < frag.length(); ++n) {
                    if (found == m_items.end())
                        continue; // an image that is no item of ours
                    content.objects.push_back((*found)->data);
                    text.append(QChar(rtf::kObjectChar));
                }
            } else {
                // A stray object character in ordinary text would shift the pairing of all later
                // objects.
                text.remove(QChar(rtf::kObjectChar));
            }
            if (text.isEmpty())
                continue;
            // Neighbouring fragments can differ in something CRtfCharFormat does not carry, such
            // as the link effect. They are joined into one run here.
            if (!p.runs.empty() && p.runs.back().format == f)
                p.runs.back().text += text;
            else
                p.runs.push_back(CRtfRun{text, f});
        }
        content.paragraphs.push_back(std::move(p));
    }
    return content;
}

void CRichTextEngine::StreamInRtf(const QByteArray& bytes, bool selectionOnly)
{
    const CRtfContent content = rtf::Read(bytes);
    if (!selectionOnly) {
        SetContent(content);
        return;
    }
    int s = m_sel.cpMin, e = m_sel.cpMax;
    NormaliseRange(s, e);
    e = std::min(e, GetTextLength());
    const int before = GetTextLength();
    {
        SilentEdit silent(*this);
        QTextCursor c(m_doc.get());
        c.setPosition(s);
        c.setPosition(e, QTextCursor::KeepAnchor);
        c.removeSelectedText();
        InsertContent(content, s);
    }
    RefreshText();
    // The inserted length is derived from the totals, as the content does not state it: 10
    // characters before, 3 of them replaced and 12 after give 12 - (10 - 3) = 5.
    const int added = GetTextLength() - (before - (e - s));
    m_sel = {s + added, s + added};
    m_bModified = true;
    if (m_onChange)
        m_onChange(s, e - s, added);
}

void CRichTextEngine::StreamInText(const QString& text, bool selectionOnly)
{
    if (!selectionOnly) {
        // Here the limit is applied to the whole text; for a selection ReplaceSel works out the
        // room itself.
        CRtfContent content = rtf::ContentFromPlainText(text.left(m_textLimit), m_defaultFormat);
        SetContent(content);
        return;
    }
    ReplaceSel(text);
}

QByteArray CRichTextEngine::StreamOutRtf() const
{
    return rtf::Write(GetContent());
}

// ---------------------------------------------------------------------------------------
// Lines and positions

void CRichTextEngine::EnsureLines() const
{
    if (m_lineCount >= 0)
        return;
    // Must come before the layout is measured, since it changes the paragraphs' line distance.
    FitLinePitch();
    (void)m_doc->documentLayout()->documentSize(); // lays the whole text out
    // Holds the number of each paragraph's first line. Paragraphs of 2, 1 and 3 lines give 0, 2
    // and 3, and a count of 6. A paragraph without laid-out lines counts as one, so the numbers
    // stay distinct.
    m_blockFirstLine.assign(static_cast<std::size_t>(m_doc->blockCount()), 0);
    int line = 0;
    for (QTextBlock block = m_doc->begin(); block.isValid(); block = block.next()) {
        m_blockFirstLine[static_cast<std::size_t>(block.blockNumber())] = line;
        line += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    }
    // Set last: the fitting changes block formats, and each such change resets the count to -1.
    m_lineCount = line;
}

int CRichTextEngine::GetLineCount() const
{
    EnsureLines();
    return m_lineCount;
}

int CRichTextEngine::LineFromChar(int cp) const
{
    EnsureLines();
    // A negative position asks for the line where the selection starts.
    if (cp < 0)
        cp = m_sel.cpMin;
    cp = Clamp(cp);
    const QTextBlock block = m_doc->findBlock(cp);
    if (!block.isValid())
        return m_lineCount - 1;
    const int first = m_blockFirstLine[static_cast<std::size_t>(block.blockNumber())];
    const QTextLayout* layout = block.layout();
    if (!layout || layout->lineCount() == 0)
        return first;
    const QTextLine line = layout->lineForTextPosition(cp - block.position());
    return first + (line.isValid() ? line.lineNumber() : layout->lineCount() - 1);
}

// Returns the position of a line's first character, the reverse of LineFromChar. A negative line
// means the one where the selection starts; a line past the end gives -1.
int CRichTextEngine::LineIndex(int line) const
{
    EnsureLines();
    if (line < 0)
        line = LineFromChar(m_sel.cpMin);
    if (line >= m_lineCount)
        return -1;
    const auto it = std::upper_bound(m_blockFirstLine.begin(), m_blockFirstLine.end(), line);
    const int blockNumber = static_cast<int>(it - m_blockFirstLine.begin()) - 1;
    const QTextBlock block = m_doc->findBlockByNumber(blockNumber);
    const QTextLayout* layout = block.layout();
    const int inBlock = line - m_blockFirstLine[static_cast<std::size_t>(blockNumber)];
    if (!layout || inBlock >= layout->lineCount())
        return block.position();
    return block.position() + layout->lineAt(inBlock).textStart();
}

// The lookup PosFromChar and CharExtent share: the clamped position, its line and the paragraph's
// origin. It returns false when the paragraph has no lines, and the place must then not be used.
bool CRichTextEngine::PlaceOf(int cp, CharPlace& place) const
{
    EnsureLines();
    place.cp = Clamp(cp);
    const QTextBlock block = m_doc->findBlock(place.cp);
    const QTextLayout* layout = block.layout();
    if (!layout || layout->lineCount() == 0)
        return false;
    place.rel = place.cp - block.position();
    place.line = layout->lineForTextPosition(place.rel);
    if (!place.line.isValid())
        place.line = layout->lineAt(layout->lineCount() - 1);
    place.origin = layout->position();
    return true;
}

// The result is relative to the document's top left corner; neither the format rectangle nor the
// origin given to Paint is added.
CPoint CRichTextEngine::PosFromChar(int cp) const
{
    CharPlace place;
    if (!PlaceOf(cp, place))
        return {};
    return {static_cast<int>(std::floor(place.origin.x() + place.line.cursorToX(place.rel))),
            static_cast<int>(std::floor(place.origin.y() + place.line.y()))};
}

CSize CRichTextEngine::CharExtent(int cp) const
{
    CharPlace place;
    if (!PlaceOf(cp, place))
        return {};
    cp = place.cp;
    const QTextLine& line = place.line;
    const int rel = place.rel;
    const int height = static_cast<int>(std::ceil(LinePitch(m_doc->findBlock(cp), line)));
    const bool isEnd = cp >= GetTextLength() || m_text.at(cp) == QChar::ParagraphSeparator;
    // An end of paragraph or text has no glyph to measure, so it gets the width of a space in the
    // font in force there.
    if (isEnd) {
        QTextCursor c(m_doc.get());
        c.setPosition(cp);
        QFont font = c.charFormat().font();
        return {static_cast<int>(std::ceil(QFontMetricsF(font, &m_layoutDevice).horizontalAdvance(u' '))),
                height};
    }
    const double x0 = line.cursorToX(rel);
    const double x1 = line.cursorToX(rel + 1);
    // In right-to-left text the next cursor position lies to the left, hence the absolute value.
    return {static_cast<int>(std::ceil(std::abs(x1 - x0))), height};
}

CRect CRichTextEngine::LineBox(int line) const
{
    EnsureLines();
    const int first = LineIndex(line);
    if (first < 0)
        return {};
    const QTextBlock block = m_doc->findBlock(first);
    const QTextLayout* layout = block.layout();
    if (!layout || layout->lineCount() == 0)
        return {};
    QTextLine l = layout->lineForTextPosition(first - block.position());
    if (!l.isValid())
        l = layout->lineAt(0);
    const QPointF origin = layout->position();
    // Where the line's text starts and ends, alignment included.
    const double left = l.cursorToX(l.textStart());
    const double right = l.cursorToX(l.textStart() + l.textLength());
    // The left and top are rounded down and the right and bottom up, so the box covers the line's
    // partial pixels. The lower two arguments use the pitch to the next line, not the glyph
    // height.
    return CRect(static_cast<int>(std::floor(origin.x() + std::min(left, right))),
                 static_cast<int>(std::floor(origin.y() + l.y())),
                 static_cast<int>(std::ceil(origin.x() + std::max(left, right))),
                 static_cast<int>(std::ceil(origin.y() + l.y() + LinePitch(block, l))));
}

int CRichTextEngine::GetNeededHeight() const
{
    EnsureLines(); // the paragraphs' line pitch first
    return static_cast<int>(std::ceil(m_doc->documentLayout()->documentSize().height()));
}

double CRichTextEngine::ParagraphHeight(int cp) const
{
    EnsureLines();
    const QTextBlock block = m_doc->findBlock(Clamp(cp));
    return block.isValid() && block.layout() ? BlockPitch(block) : 0;
}

// Measures a font twice, as Qt's layout spaces its lines and as a browser does, so that
// FitLinePitch can make up the difference. Results are kept by the font's key, because reading the
// font table for each paragraph would be slow.
CRichTextEngine::FontLines CRichTextEngine::FontLinesOf(const QFont& font) const
{
    const QString key = font.key();
    if (const auto it = m_fontLines.find(key); it != m_fontLines.end())
        return it->second;
    const QFontMetricsF metrics(font, &m_layoutDevice);
    FontLines f;
    f.ascent = metrics.ascent();
    // The layout's lines are whole pixels high: the height with its leading, rounded up.
    f.natural = std::ceil(metrics.ascent() + metrics.descent() + std::max(0.0, metrics.leading()));
    // A browser's: the horizontal header's ascent, descent and line gap, each rounded to
    // whole pixels.
    f.browserAscent = std::round(metrics.ascent());
    f.browserDescent = std::round(metrics.descent());
    double gap = std::round(std::max(0.0, metrics.leading()));
    const QRawFont raw = QRawFont::fromFont(font);
    const QByteArray hhea = raw.isValid() ? raw.fontTable("hhea") : QByteArray();
    // Without a usable table the values rounded from Qt's metrics above stand. Ten bytes are
    // needed because the line gap, the last value read, occupies bytes 8 and 9.
    if (hhea.size() >= 10 && raw.unitsPerEm() > 0) {
        // Font tables store numbers high byte first, and these are signed.
        auto s16 = [&](int at) {
            return static_cast<std::int16_t>((static_cast<unsigned char>(hhea[at]) << 8) |
                                             static_cast<unsigned char>(hhea[at + 1]));
        };
        // Turns font units into pixels. At 16 pixels and 2048 units per em, an ascender of 1800
        // gives 14.06 and so 14, a descender of -440 gives 3 and a gap of 90 gives 1: a browser
        // line of 18 pixels.
        const double scale = raw.pixelSize() / raw.unitsPerEm();
        f.browserAscent = std::round(s16(4) * scale);
        // The table holds the descender as a negative number below the baseline, whereas the sum
        // needs a positive depth.
        f.browserDescent = std::round(-s16(6) * scale);
        gap = std::round(std::max<int>(0, s16(8)) * scale);
    }
    f.browser = f.browserAscent + f.browserDescent + gap;
    m_fontLines.emplace(key, f);
    return f;
}

double CRichTextEngine::BlockPitch(const QTextBlock& block) const
{
    // Where the next paragraph starts; the last one ends where the text does.
    const QTextBlock next = block.next();
    const double end = next.isValid() && next.layout() ? next.layout()->position().y()
                                                       : m_doc->documentLayout()->documentSize().height();
    return end - block.layout()->position().y();
}

// The distance from a line's top to the next line's, which includes the fitted line distance. The
// last line has no successor in the paragraph and takes what is left of the paragraph's height:
// lines at 0 and 18 in a paragraph of 36 pixels get 18 each.
double CRichTextEngine::LinePitch(const QTextBlock& block, const QTextLine& line) const
{
    const QTextLayout* layout = block.layout();
    if (line.lineNumber() + 1 < layout->lineCount())
        return layout->lineAt(line.lineNumber() + 1).y() - line.y();
    return BlockPitch(block) - line.y();
}

QFont CRichTextEngine::BlockFont(const QTextBlock& block) const
{
    const QTextBlock::iterator first = block.begin();
    // An empty paragraph has no fragment, so the format its future text would take decides.
    return (first.atEnd() ? block.charFormat() : first.fragment().charFormat()).font();
}

void CRichTextEngine::FitLinePitch() const
{
    // Every line of a paragraph is as much taller or shorter than the layout's own height
    // as a browser's "normal" line of the paragraph's first font is: a paragraph in one
    // font has a browser's line pitch, in HTML 3.2 too.
    auto& self = const_cast<CRichTextEngine&>(*this);
    // The text stays the same, so the change reports are held back; the revision and the run cache
    // are still affected.
    SilentEdit silent(self);
    for (QTextBlock block = m_doc->begin(); block.isValid(); block = block.next()) {
        const FontLines f = FontLinesOf(BlockFont(block));
        // Negative when the browser's line is the tighter one. A browser line of 18 against a
        // natural 17 adds 1 pixel to each line of the paragraph.
        const double delta = f.browser - f.natural;
        const QTextBlockFormat b = block.blockFormat();
        const double now = b.lineHeightType() == QTextBlockFormat::LineDistanceHeight ? b.lineHeight() : 0;
        // Each merge is a document change that costs layout, so paragraphs that already fit are
        // passed over.
        if (now == delta)
            continue;
        QTextBlockFormat fit;
        fit.setLineHeight(delta, QTextBlockFormat::LineDistanceHeight);
        QTextCursor(block).mergeBlockFormat(fit);
    }
}

CRichTextEngine::LineFit CRichTextEngine::LineFitAt(int cp) const
{
    EnsureLines();
    QTextCursor c(m_doc.get());
    c.setPosition(std::min(Clamp(cp) + 1, m_doc->characterCount() - 1));
    const FontLines f = FontLinesOf(c.charFormat().font());
    const FontLines p = FontLinesOf(BlockFont(c.block()));
    LineFit fit;
    // The character's own natural line plus the adjustment its paragraph received. With a natural
    // height of 20 in a paragraph whose first font has browser 18 and natural 17, the height is
    // 21.
    fit.height = f.natural + (p.browser - p.natural);
    // The browser puts the baseline its ascent and half the leading (in whole pixels, rounded
    // down) below the box's top; the engine at its ascent.
    fit.raise =
        f.browserAscent + std::floor((fit.height - f.browserAscent - f.browserDescent) / 2) - f.ascent;
    // For a height of 21, a browser ascent of 16 and descent of 4, and an engine ascent of 15.5,
    // half the leading rounds down to 0 and the raise is 16 + 0 - 15.5 = 0.5.
    return fit;
}

// ---------------------------------------------------------------------------------------
// Rectangle and painting

void CRichTextEngine::SetRect(const CRect& rect)
{
    m_rectFormat = rect;
    m_rectFormat.NormalizeRect();
    // To Qt a text width of -1 means no wrapping, which is what an empty rectangle gets.
    const double width = m_rectFormat.Width() > 0 ? m_rectFormat.Width() : -1;
    // Line breaks depend on the width alone, so moving the rectangle or changing its height costs
    // no new layout.
    if (m_doc->textWidth() != width) {
        m_doc->setTextWidth(width);
        m_lineCount = -1;
    }
}

void CRichTextEngine::RequestResize()
{
    // Both are needed: the event bit that turns the notice on and a callback to receive it. The
    // rectangle passed on keeps its top and sides, and its bottom is set to the height the text
    // needs.
    if (!(m_eventMask & ENM_REQUESTRESIZE) || !m_onResize)
        return;
    m_onResize(
        CRect(m_rectFormat.left, m_rectFormat.top, m_rectFormat.right, m_rectFormat.top + GetNeededHeight()));
}

void CRichTextEngine::Paint(QPainter& painter, CPoint origin, const CRect& clip, bool smooth) const
{
    // The characters' fonts take their smoothing from the document's font; the painter's
    // hint alone does not turn it off.
    QFont font = m_doc->defaultFont();
    const QFont::StyleStrategy strategy = smooth ? QFont::PreferDefault : QFont::NoAntialias;
    // Setting the default font makes the document lay itself out again, so it is done just when
    // the smoothing changes.
    if (font.styleStrategy() != strategy) {
        font.setStyleStrategy(strategy);
        m_doc->setDefaultFont(font);
        m_lineCount = -1;
    }
    // Lines are drawn at the pitch fitted to the text as it is now.
    EnsureLines();
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing, smooth);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.translate(origin.x, origin.y);
    QRectF area;
    // The clip arrives in the painter's coordinates and is moved into the document's: a left edge
    // of 30 with an origin of 10 becomes 20. An empty clip leaves the area null, and the whole
    // text is drawn.
    if (!clip.IsRectEmpty())
        area = QRectF(clip.left - origin.x, clip.top - origin.y, clip.Width(), clip.Height());
    m_doc->drawContents(&painter, area);
    painter.restore();
}

// ---------------------------------------------------------------------------------------
// Items

std::vector<std::pair<int, const CRichTextEngine::Item*>> CRichTextEngine::GetObjects() const
{
    // Built from the document instead of m_items, since an item stays in that list after its
    // character has been deleted. The result is in text order, and its pointers belong to the
    // engine: they end when SetContent clears the items.
    std::vector<std::pair<int, const Item*>> out;
    for (QTextBlock block = m_doc->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.charFormat().isImageFormat())
                continue;
            const int id = frag.charFormat().intProperty(kItemId);
            for (const auto& item : m_items)
                if (item->id == id)
                    out.emplace_back(frag.position(), item.get());
        }
    }
    return out;
}

int CRichTextEngine::GetObjectCount() const
{
    return static_cast<int>(GetObjects().size());
}

void CRichTextEngine::InsertObject(const CRtfObject& data)
{
    CRtfContent content;
    CRtfParagraph p;
    // The format is read before the selection is removed, so the object takes that of the
    // character it replaces or stands before.
    p.runs.push_back(CRtfRun{QString(QChar(rtf::kObjectChar)), FormatAt(m_sel.cpMin)});
    content.paragraphs.push_back(p);
    content.objects.push_back(data);
    int s = m_sel.cpMin, e = m_sel.cpMax;
    NormaliseRange(s, e);
    e = std::min(e, GetTextLength());
    {
        SilentEdit silent(*this);
        QTextCursor c(m_doc.get());
        c.setPosition(s);
        c.setPosition(e, QTextCursor::KeepAnchor);
        c.removeSelectedText();
        // One run of one paragraph: inserted into the paragraph at the caret.
        const CRtfRun& run = content.paragraphs[0].runs[0];
        CRtfContent one;
        CRtfParagraph para;
        // InsertContent overwrites the format of the paragraph it starts in, so it is handed that
        // paragraph's present format and leaves it as it was.
        para.format = FromQtBlock(c.blockFormat());
        para.endFormat = FromQt(c.block().charFormat());
        para.runs.push_back(run);
        one.paragraphs.push_back(para);
        one.objects = content.objects;
        InsertContent(one, s);
    }
    RefreshText();
    // An object occupies one character, whatever its size.
    m_sel = {s + 1, s + 1};
    m_bModified = true;
    if (m_onChange)
        m_onChange(s, e - s, 1);
}
