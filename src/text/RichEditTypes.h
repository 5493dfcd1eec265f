// The rich-edit control's records as the text code speaks them: character ranges,
// character formats and paragraph formats, with the control's bits and units (twips).
#pragma once

#include "platform/ColorRef.h"
#include "platform/Types.h"

#include <QString>
#include <array>

// Half-open: cpMin is the first character and cpMax the one after the last, so equal ends mean a
// caret. The engine lets cpMax reach the text length plus one, which takes in the final paragraph
// mark.
struct CHARRANGE {
    LONG cpMin = 0;
    LONG cpMax = 0;
    bool operator==(const CHARRANGE&) const = default;
};

// Character format mask bits.
constexpr DWORD CFM_BOLD = 0x00000001;
constexpr DWORD CFM_ITALIC = 0x00000002;
constexpr DWORD CFM_UNDERLINE = 0x00000004;
constexpr DWORD CFM_STRIKEOUT = 0x00000008;
constexpr DWORD CFM_PROTECTED = 0x00000010;
constexpr DWORD CFM_LINK = 0x00000020;
constexpr DWORD CFM_SIZE = 0x80000000;
constexpr DWORD CFM_COLOR = 0x40000000;
constexpr DWORD CFM_FACE = 0x20000000;
constexpr DWORD CFM_OFFSET = 0x10000000;
constexpr DWORD CFM_CHARSET = 0x08000000;
constexpr DWORD CFM_ALL = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_PROTECTED | CFM_LINK |
                          CFM_SIZE | CFM_COLOR | CFM_FACE | CFM_OFFSET | CFM_CHARSET;
// Character effects.
constexpr DWORD CFE_BOLD = 0x0001;
constexpr DWORD CFE_ITALIC = 0x0002;
constexpr DWORD CFE_UNDERLINE = 0x0004;
constexpr DWORD CFE_STRIKEOUT = 0x0008;
constexpr DWORD CFE_PROTECTED = 0x0010;
constexpr DWORD CFE_LINK = 0x0020;
// The effects above have the values of their mask bits, which lets the engine find differences
// with one exclusive or. This one has the value of CFM_COLOR and says that crTextColor does not
// count.
constexpr DWORD CFE_AUTOCOLOR = 0x40000000;

constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE ANSI_CHARSET = 0;

// dwMask says which members count. In a query a mask of 0 asks for everything, and the answer
// drops the bits of attributes that vary within the range.
struct CHARFORMAT {
    UINT cbSize = 60;
    DWORD dwMask = 0;
    DWORD dwEffects = 0;
    LONG yHeight = 0; // twips
    LONG yOffset = 0; // twips
    COLORREF crTextColor = 0;
    BYTE bCharSet = 0;
    BYTE bPitchAndFamily = 0;
    QString szFaceName;
};

// Paragraph format mask bits.
constexpr DWORD PFM_STARTINDENT = 0x00000001;
constexpr DWORD PFM_RIGHTINDENT = 0x00000002;
constexpr DWORD PFM_OFFSET = 0x00000004;
constexpr DWORD PFM_ALIGNMENT = 0x00000008;
constexpr DWORD PFM_TABSTOPS = 0x00000010;
constexpr DWORD PFM_NUMBERING = 0x00000020;
// Makes dxStartIndent a distance to add to the present indent; the engine then does not look at
// PFM_STARTINDENT or PFM_OFFSET.
constexpr DWORD PFM_OFFSETINDENT = 0x80000000;
constexpr DWORD PFM_ALL = PFM_STARTINDENT | PFM_RIGHTINDENT | PFM_OFFSET | PFM_ALIGNMENT | PFM_TABSTOPS |
                          PFM_NUMBERING | PFM_OFFSETINDENT;
constexpr WORD PFA_LEFT = 1;
constexpr WORD PFA_RIGHT = 2;
constexpr WORD PFA_CENTER = 3;
constexpr int MAX_TAB_STOPS = 32;

struct PARAFORMAT {
    UINT cbSize = 156;
    DWORD dwMask = 0;
    WORD wNumbering = 0;
    WORD wReserved = 0;
    LONG dxStartIndent = 0;
    LONG dxRightIndent = 0;
    LONG dxOffset = 0;
    WORD wAlignment = 0;
    // Entries of rgxTabs in use, held to 0 to MAX_TAB_STOPS when a format is applied.
    std::int16_t cTabCount = 0;
    std::array<LONG, MAX_TAB_STOPS> rgxTabs{};
};

// Selection types.
constexpr WORD SEL_EMPTY = 0x0000;
constexpr WORD SEL_TEXT = 0x0001;
constexpr WORD SEL_OBJECT = 0x0002;
constexpr WORD SEL_MULTICHAR = 0x0004;
constexpr WORD SEL_MULTIOBJECT = 0x0008;

// Event mask bits.
constexpr DWORD ENM_KEYEVENTS = 0x00010000;
constexpr DWORD ENM_REQUESTRESIZE = 0x00040000;
