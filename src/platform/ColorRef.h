// Colours as 0x00BBGGRR, red in the low byte. A value with bit 24 set names an entry
// of a picture's palette by its low bits instead of a colour.
#pragma once

#include <QColor>
#include <cstdint>

using COLORREF = std::uint32_t;

constexpr COLORREF kPaletteIndexFlag = 0x01000000u;

constexpr COLORREF RGB(int r, int g, int b)
{
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GetRValue(COLORREF c) { return static_cast<int>(c & 0xFF); }
constexpr int GetGValue(COLORREF c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int GetBValue(COLORREF c) { return static_cast<int>((c >> 16) & 0xFF); }

constexpr COLORREF PALETTEINDEX(int index) { return kPaletteIndexFlag | static_cast<COLORREF>(index & 0xFFFF); }
constexpr bool IsPaletteIndex(COLORREF c) { return (c & 0xFF000000u) == kPaletteIndexFlag; }
constexpr int GetPaletteIndex(COLORREF c) { return static_cast<int>(c & 0x00FFFFFFu); }

inline QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
inline COLORREF FromQColor(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }
inline QRgb ToQRgb(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }
inline COLORREF FromQRgb(QRgb c) { return RGB(qRed(c), qGreen(c), qBlue(c)); }
