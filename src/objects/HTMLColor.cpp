#include "objects/HTMLColor.h"

#include "platform/services.h"

IMPLEMENT_SERIAL(CHTMLColor, CObject)

namespace {

struct NamedColor {
    const char* name;
    COLORREF color;
};

// In the order the names are looked up and the standard indexes count.
constexpr NamedColor kStandardColors[CHTMLColor::kStandardColorCount] = {
    {"black", 0x000000},  {"navy", 0x800000},   {"silver", 0xC0C0C0}, {"blue", 0xFF0000},
    {"maroon", 0x000080}, {"purple", 0x800080}, {"red", 0x0000FF},    {"fuchsia", 0xFF00FF},
    {"green", 0x008000},  {"teal", 0x808000},   {"lime", 0x00FF00},   {"aqua", 0xFFFF00},
    {"olive", 0x008080},  {"gray", 0x808080},   {"yellow", 0x00FFFF}, {"white", 0xFFFFFF},
};

constexpr int kWhiteIndex = 15;
// Index 8 has always given lime, which pages store as their visited-link colour.
constexpr int kGreenIndex = 8;
constexpr int kLimeIndex = 10;

} // namespace

CHTMLColor::CHTMLColor() : m_color(kStandardColors[kWhiteIndex].color) {}

CHTMLColor::CHTMLColor(StandardIndex index) : CHTMLColor()
{
    SetStandardColor(index.value);
}

CHTMLColor::CHTMLColor(COLORREF color) : m_color(color) {}

void CHTMLColor::SetStandardColor(int index)
{
    if (index < 0 || index >= kStandardColorCount)
        return;
    m_color = kStandardColors[index == kGreenIndex ? kLimeIndex : index].color;
}

QString CHTMLColor::GetHTMLText() const
{
    for (int i = 0; i < kWhiteIndex; ++i)
        if (kStandardColors[i].color == m_color)
            return QString::fromLatin1(kStandardColors[i].name);
    // What the text writer shows as white is written as white.
    const COLORREF white = kStandardColors[kWhiteIndex].color;
    if (m_color == white || m_color == services::Display().DingyWhite())
        return QString::fromLatin1(kStandardColors[kWhiteIndex].name);
    return GetHexText();
}

QString CHTMLColor::GetHexText() const
{
    return QString::asprintf("#%02x%02x%02x", GetRValue(m_color), GetGValue(m_color), GetBValue(m_color));
}

void CHTMLColor::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        ar << static_cast<DWORD>(m_color);
    else
        ar >> m_color;
}

std::unique_ptr<CHTMLColor> CHTMLColor::Clone() const
{
    // Storing reads the colour only, so the source is not changed.
    return CloneThroughMemory(const_cast<CHTMLColor&>(*this));
}
