/*
 * Converts formatting between the text engine's character and paragraph structures and a masked
 * record with a state for each attribute, and folds several formats into one. Reading turns
 * whatever the engine doesn't report as uniform into a mixed state; writing emits just those
 * character attributes whose value is known, so the others stay untouched in the text. Merging
 * starts from unset states after Init, takes over the first value it meets and falls to mixed at
 * the first difference. Mixed is final until Init or a setter runs, so formats can be merged one
 * after another.
 */
#include "text/TextFormat.h"

#include "text/FontCatalog.h"
#include "text/RichTextEngine.h"

namespace {

// Folds one flag: uniform over what is merged (with its value) or not.
void MergeFlag(int& state, bool uniform, bool on)
{
    // Once two sources have differed, no later one can make the flag uniform again.
    if (state == CTextFormat::kMixed)
        return;
    if (!uniform)
        state = CTextFormat::kMixed;
    else if (state == CTextFormat::kUnset)
        state = on ? CTextFormat::kOn : CTextFormat::kOff;
    else if (state != (on ? CTextFormat::kOn : CTextFormat::kOff))
        state = CTextFormat::kMixed;
}

// The counterpart of MergeFlag for attributes with a value. The first uniform value is stored; a
// different or non-uniform one makes the state mixed and resets the value, so no stale colour or
// size remains. For sizes 12, 12, 14 the state goes known, known, mixed and the size ends as 0.
template <class T, class Equal>
void MergeValue(int& state, T& value, bool uniform, const T& other, Equal equal)
{
    if (state == CTextFormat::kMixed)
        return;
    if (!uniform || (state != CTextFormat::kUnset && !equal(value, other))) {
        state = CTextFormat::kMixed;
        value = T();
    } else if (state == CTextFormat::kUnset) {
        state = CTextFormat::kKnown;
        value = other;
    }
}

auto Same = [](const auto& a, const auto& b) { return a == b; };

} // namespace

// Sets the mask and forgets all values. With mask 0 the record speaks of no attribute, so
// conversions and merges on it have no effect on its values.
void CTextFormat::Init(DWORD mask)
{
    m_mask = mask;
    m_bold = m_italic = m_underline = kUnset;
    m_colorState = m_faceState = m_sizeState = m_alignmentState = kUnset;
    m_color = 0;
    m_face.clear();
    m_size = 0;
    m_alignment = 0;
    m_indentMode = kIndentUnset;
    m_startIndent = m_offset = 0;
}

// The value is kept just for kKnown; with any other state it becomes 0, so a caller that ignores
// the state reads a neutral value. SetSize, SetAlignment and SetFace follow the same rule.
void CTextFormat::SetColor(COLORREF color, int state)
{
    m_colorState = state;
    m_color = state == kKnown ? color : 0;
}

void CTextFormat::SetSize(int points, int state)
{
    m_sizeState = state;
    m_size = state == kKnown ? points : 0;
}

void CTextFormat::SetAlignment(int alignment, int state)
{
    m_alignmentState = state;
    m_alignment = state == kKnown ? alignment : 0;
}

void CTextFormat::SetFace(const QString& face, int state)
{
    m_faceState = state;
    m_face = state == kKnown ? face : QString();
}

void CTextFormat::SetIndentMode(int mode, bool toggle)
{
    m_startIndent = 0;
    m_offset = 0;
    // Toggling also gives absolute mode when the mode was unset; only from absolute mode does it
    // switch to the requested one. The indents are already 0 here, so toggling a step off removes
    // the indentation.
    m_indentMode = (toggle && m_indentMode != kIndentAbsolute) ? kIndentAbsolute : mode;
}

int CTextFormat::GetState(DWORD bit) const
{
    switch (bit) {
    case kBold:
        return m_bold;
    case kItalic:
        return m_italic;
    case kUnderline:
        return m_underline;
    case kColor:
        return m_colorState;
    case kFace:
        return m_faceState;
    case kSize:
        return m_sizeState;
    case kAlignment:
        return m_alignmentState;
    case kIndentation:
        return m_indentMode;
    default:
        return -1;
    }
}

bool CTextFormat::IsAllMixed() const
{
    // Walks the eight attribute bits from 0x01 to 0x80; the higher bits that kAll also sets are
    // not looked at.
    for (DWORD bit = kBold; bit <= kIndentation; bit <<= 1) {
        if (!(m_mask & bit))
            continue;
        // The indentation needs its own constant: its mixed value is 4, and 2, which means mixed
        // elsewhere, is the hanging step there.
        if (GetState(bit) != (bit == kIndentation ? int(kIndentMixed) : int(kMixed)))
            return false;
    }
    return true;
}

// Takes a selection's format as the engine reports it: a missing mask bit means the attribute
// varies and becomes mixed. Alignment and indentation stay unset and outside the mask.
void CTextFormat::FromCharFormat(const CHARFORMAT& cf)
{
    Init(0);
    m_mask = kBold | kItalic | kUnderline | kColor | kFace | kSize;
    auto flag = [&](DWORD maskBit, DWORD effect) {
        return (cf.dwMask & maskBit) ? ((cf.dwEffects & effect) ? int(kOn) : int(kOff)) : int(kMixed);
    };
    m_bold = flag(CFM_BOLD, CFE_BOLD);
    m_italic = flag(CFM_ITALIC, CFE_ITALIC);
    m_underline = flag(CFM_UNDERLINE, CFE_UNDERLINE);
    if (cf.dwMask & CFM_SIZE)
        SetSize(TwipsToPoints(cf.yHeight), kKnown);
    else
        SetSize(0, kMixed);
    if (cf.dwMask & CFM_COLOR)
        SetColor(cf.crTextColor, kKnown);
    else
        SetColor(0, kMixed);
    if (cf.dwMask & CFM_FACE)
        SetFace(cf.szFaceName, kKnown);
    else
        SetFace(QString(), kMixed);
}

// Sets mask bits only for attributes with a definite state, so applying the result leaves unset
// and mixed ones as they are in the text.
void CTextFormat::ToCharFormat(CHARFORMAT& cf) const
{
    cf = CHARFORMAT();
    auto flag = [&](DWORD maskBit, int state, DWORD cfm, DWORD effect) {
        if ((m_mask & maskBit) && (state == kOff || state == kOn)) {
            // The mask bit is set for off as well: with it and no effect bit, the engine switches
            // the attribute off.
            cf.dwMask |= cfm;
            if (state == kOn)
                cf.dwEffects |= effect;
        }
    };
    flag(kBold, m_bold, CFM_BOLD, CFE_BOLD);
    flag(kItalic, m_italic, CFM_ITALIC, CFE_ITALIC);
    flag(kUnderline, m_underline, CFM_UNDERLINE, CFE_UNDERLINE);
    if ((m_mask & kSize) && m_sizeState == kKnown) {
        cf.dwMask |= CFM_SIZE;
        cf.yHeight = PointsToTwips(m_size);
    }
    if ((m_mask & kColor) && m_colorState == kKnown) {
        cf.dwMask |= CFM_COLOR;
        cf.crTextColor = m_color;
    }
    if ((m_mask & kFace) && m_faceState == kKnown) {
        cf.dwMask |= CFM_FACE | CFM_CHARSET;
        cf.szFaceName = m_face;
        cf.bCharSet = DEFAULT_CHARSET;
        const CFontEntry* entry = CFontCatalog::Instance().FindFontByFace(m_face);
        // A face missing from the catalog gets its family from ListedFamily, shifted into the
        // upper four bits, where Windows font structures keep the family.
        cf.bPitchAndFamily = entry ? entry->GetPitchAndFamily() : BYTE(ListedFamily(m_face, 0) << 4);
    }
}

// Absolute indents come from the record, but the step modes build on the indents the engine has
// now, so their result depends on the current selection. Indents are points in the record and
// twips in the structure.
void CTextFormat::ToParaFormat(const CRichTextEngine& engine, PARAFORMAT& pf) const
{
    pf = PARAFORMAT();
    if ((m_mask & kAlignment) && m_alignmentState == kKnown) {
        pf.dwMask |= PFM_ALIGNMENT;
        pf.wAlignment = WORD(m_alignment);
    }
    if (!(m_mask & kIndentation))
        return;
    pf.dwMask |= PFM_STARTINDENT | PFM_OFFSET;
    PARAFORMAT cur;
    if (m_indentMode != kIndentAbsolute) {
        cur.dwMask = PFM_STARTINDENT | PFM_OFFSET;
        engine.GetParaFormat(cur);
    }
    switch (m_indentMode) {
    case kIndentAbsolute:
        pf.dxStartIndent = PointsToTwips(m_startIndent);
        pf.dxOffset = PointsToTwips(m_offset);
        break;
    case kFirstLineStep:
        // The offset counts from the first line, so lowering it by the same step keeps the later
        // lines in place: 360 and 0 become 720 and -360, and the later lines remain at 360.
        pf.dxStartIndent = cur.dxStartIndent + kIndentStep;
        pf.dxOffset = cur.dxOffset - kIndentStep;
        // Steps wrap round: a start of 1080 goes to 1440, which is still allowed, and the next
        // step would give 1800, so both indents return to 0.
        if (pf.dxStartIndent > kIndentCeiling)
            pf.dxStartIndent = pf.dxOffset = 0;
        break;
    case kHangingStep:
        pf.dxStartIndent = cur.dxStartIndent;
        pf.dxOffset = cur.dxOffset + kIndentStep;
        // Only the offset was stepped, so only the offset wraps; the start indent keeps its value.
        if (pf.dxOffset > kIndentCeiling)
            pf.dxOffset = 0;
        break;
    case kParagraphStep:
        pf.dxStartIndent = cur.dxStartIndent + kIndentStep;
        pf.dxOffset = cur.dxOffset;
        if (pf.dxStartIndent > kIndentCeiling || pf.dxOffset > kIndentCeiling)
            pf.dxStartIndent = pf.dxOffset = 0;
        break;
    default:
        // Unset and mixed modes hand back the indents just read, as the mask already announces
        // both fields.
        pf.dxStartIndent = cur.dxStartIndent;
        pf.dxOffset = cur.dxOffset;
        break;
    }
}

// Folds the engine's selection into this record; called for several objects in turn, it yields
// their common format. Only masked attributes that are not yet mixed are queried.
void CTextFormat::MergeFromSelection(const CRichTextEngine& engine)
{
    CHARFORMAT cf;
    auto wanted = [&](DWORD bit, int state, DWORD cfm) {
        return (m_mask & bit) && state != kMixed ? cfm : 0;
    };
    cf.dwMask = wanted(kBold, m_bold, CFM_BOLD) | wanted(kItalic, m_italic, CFM_ITALIC) |
                wanted(kUnderline, m_underline, CFM_UNDERLINE) | wanted(kSize, m_sizeState, CFM_SIZE) |
                wanted(kColor, m_colorState, CFM_COLOR) | wanted(kFace, m_faceState, CFM_FACE);
    if (cf.dwMask != 0) {
        // The engine overwrites the mask with the attributes that are uniform, so the request is
        // saved to tell "not uniform" from "not asked".
        const DWORD asked = cf.dwMask;
        engine.GetSelectionCharFormat(cf);
        const DWORD uniform = cf.dwMask & asked;
        if (asked & CFM_BOLD)
            MergeFlag(m_bold, uniform & CFM_BOLD, cf.dwEffects & CFE_BOLD);
        if (asked & CFM_ITALIC)
            MergeFlag(m_italic, uniform & CFM_ITALIC, cf.dwEffects & CFE_ITALIC);
        if (asked & CFM_UNDERLINE)
            MergeFlag(m_underline, uniform & CFM_UNDERLINE, cf.dwEffects & CFE_UNDERLINE);
        // Sizes are compared in whole points: 235 and 240 twips both give 12 and count as equal.
        if (asked & CFM_SIZE)
            MergeValue(m_sizeState, m_size, uniform & CFM_SIZE, TwipsToPoints(cf.yHeight), Same);
        if (asked & CFM_COLOR)
            MergeValue(m_colorState, m_color, uniform & CFM_COLOR, cf.crTextColor, Same);
        // Face names match regardless of case; the spelling met first is the one kept.
        if (asked & CFM_FACE)
            MergeValue(
                m_faceState, m_face, uniform & CFM_FACE, cf.szFaceName,
                [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; });
    }
    const bool alignment = (m_mask & kAlignment) && m_alignmentState != kMixed;
    const bool indentation = (m_mask & kIndentation) && m_indentMode != kIndentMixed;
    if (!alignment && !indentation)
        return;
    PARAFORMAT pf;
    pf.dwMask = (alignment ? PFM_ALIGNMENT : 0) | (indentation ? PFM_STARTINDENT | PFM_OFFSET : 0);
    engine.GetParaFormat(pf);
    if (alignment) {
        // An alignment that varies within the selection reads as 0. On the first merge it is
        // stored as it is; on a later one 0 counts as a difference, even against a stored 0, and
        // gives mixed.
        const int reported = (pf.dwMask & PFM_ALIGNMENT) ? pf.wAlignment : 0;
        if (m_alignmentState == kUnset) {
            m_alignmentState = kKnown;
            m_alignment = reported;
        } else if (reported == 0 || reported != m_alignment) {
            m_alignmentState = kMixed;
            m_alignment = 0;
        }
    }
    if (indentation) {
        const int start = TwipsToPoints(pf.dxStartIndent);
        const int offset = TwipsToPoints(pf.dxOffset);
        // The first indents read become absolute ones; a later difference in either, after
        // rounding to points, makes the mode mixed.
        if (m_indentMode == kIndentUnset) {
            m_indentMode = kIndentAbsolute;
            m_startIndent = start;
            m_offset = offset;
        } else if (start != m_startIndent || offset != m_offset) {
            m_indentMode = kIndentMixed;
            m_startIndent = m_offset = 0;
        }
    }
}

// Folds another record into this one, guided by this record's mask alone. An attribute that is
// unset or mixed in the other record counts as not uniform and makes this one mixed.
void CTextFormat::Merge(const CTextFormat& other)
{
    // Serves flags and values alike, because kKnown and kOn are both 1.
    auto uniform = [](int state) { return state == kOff || state == kOn; };
    if (m_mask & kBold)
        MergeFlag(m_bold, uniform(other.m_bold), other.m_bold == kOn);
    if (m_mask & kItalic)
        MergeFlag(m_italic, uniform(other.m_italic), other.m_italic == kOn);
    if (m_mask & kUnderline)
        MergeFlag(m_underline, uniform(other.m_underline), other.m_underline == kOn);
    if (m_mask & kSize)
        MergeValue(m_sizeState, m_size, uniform(other.m_sizeState), other.m_size, Same);
    if (m_mask & kColor)
        MergeValue(m_colorState, m_color, uniform(other.m_colorState), other.m_color, Same);
    if (m_mask & kFace)
        MergeValue(m_faceState, m_face, uniform(other.m_faceState), other.m_face,
                   [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; });
    // Alignment is compared by value, not by the other's state. A mixed record set up here carries
    // 0, so merging it into a known 2 gives mixed.
    if (m_mask & kAlignment) {
        if (m_alignmentState == kUnset) {
            m_alignmentState = kKnown;
            m_alignment = other.m_alignment;
        } else if (m_alignment != other.m_alignment) {
            m_alignmentState = kMixed;
            m_alignment = 0;
        }
    }
    if (m_mask & kIndentation) {
        if (m_indentMode == kIndentUnset) {
            m_indentMode = kIndentAbsolute;
            m_startIndent = other.m_startIndent;
            m_offset = other.m_offset;
        } else if (m_startIndent != other.m_startIndent || m_offset != other.m_offset) {
            m_indentMode = kIndentMixed;
            m_startIndent = m_offset = 0;
        }
    }
}
