// CTextFormat: the character and paragraph format that travels between the format
// toolbar, the font dialog and the page view's text commands on one side and text
// objects on the other. The mask says which attributes the record speaks of; each has a
// state: -1 unset, 0 off / 1 on (flags) or 1 known (values), 2 mixed. The indentation
// has a mode instead: -1 unset, 0 absolute indents, 1 first-line step, 2 hanging step,
// 3 paragraph step, 4 mixed. Sizes and indents are whole points.
#pragma once

#include "platform/ColorRef.h"
#include "platform/Types.h"
#include "text/RichEditTypes.h"

#include <QString>

class CRichTextEngine;

// points = (twips + 5) / 10 / 2, each division truncating toward zero.
constexpr int TwipsToPoints(int twips)
{
    return (twips + 5) / 10 / 2;
}
constexpr int PointsToTwips(int points)
{
    return points * 20;
}

class CTextFormat {
  public:
    enum Mask : DWORD {
        kBold = 0x01,
        kItalic = 0x02,
        kUnderline = 0x04,
        kColor = 0x08,
        kFace = 0x10,
        kSize = 0x20,
        kAlignment = 0x40,
        kIndentation = 0x80,
        kAll = 0xFFFFFFFF,
    };
    enum State { kUnset = -1, kOff = 0, kOn = 1, kKnown = 1, kMixed = 2 };
    enum IndentMode {
        kIndentUnset = -1,
        kIndentAbsolute = 0,
        kFirstLineStep = 1,
        kHangingStep = 2,
        kParagraphStep = 3,
        kIndentMixed = 4
    };
    // One indentation step and its ceiling, in twips.
    static constexpr int kIndentStep = 360;
    static constexpr int kIndentCeiling = 1440;

    explicit CTextFormat(DWORD mask = kAll) { Init(mask); }
    virtual ~CTextFormat() = default;

    void Init(DWORD mask);
    void Clear(bool all) { Init(all ? DWORD(kAll) : m_mask); }

    DWORD GetMask() const { return m_mask; }
    void SetMask(DWORD mask) { m_mask = mask; }

    void SetBold(int state) { m_bold = state; }
    void SetItalic(int state) { m_italic = state; }
    void SetUnderline(int state) { m_underline = state; }
    void SetColor(COLORREF color, int state);
    void SetSize(int points, int state);
    void SetAlignment(int alignment, int state);
    void SetFace(const QString& face, int state);
    // Both indents become 0; with toggle and a present mode other than 0 the mode becomes 0.
    void SetIndentMode(int mode, bool toggle);
    void SetIndents(int startPoints, int offsetPoints)
    {
        m_startIndent = startPoints;
        m_offset = offsetPoints;
    }

    int GetBold() const { return m_bold; }
    int GetItalic() const { return m_italic; }
    int GetUnderline() const { return m_underline; }
    int GetColorState() const { return m_colorState; }
    COLORREF GetColor() const { return m_color; }
    int GetFaceState() const { return m_faceState; }
    const QString& GetFace() const { return m_face; }
    int GetSizeState() const { return m_sizeState; }
    int GetSize() const { return m_size; }
    int GetAlignmentState() const { return m_alignmentState; }
    int GetAlignment() const { return m_alignment; }
    int GetIndentMode() const { return m_indentMode; }
    int GetStartIndent() const { return m_startIndent; }
    int GetOffset() const { return m_offset; }

    // The state of one attribute bit (0x80: the indent mode); -1 for any other value.
    int GetState(DWORD bit) const;
    // Every attribute in the mask mixed; true for an empty mask.
    bool IsAllMixed() const;

    void FromCharFormat(const CHARFORMAT& cf);
    void ToCharFormat(CHARFORMAT& cf) const;
    void ToParaFormat(const CRichTextEngine& engine, PARAFORMAT& pf) const;
    void MergeFromSelection(const CRichTextEngine& engine);
    void Merge(const CTextFormat& other);

  private:
    DWORD m_mask = kAll;
    int m_bold = kUnset;
    int m_italic = kUnset;
    int m_underline = kUnset;
    int m_colorState = kUnset;
    COLORREF m_color = 0;
    int m_faceState = kUnset;
    QString m_face;
    int m_sizeState = kUnset;
    int m_size = 0;
    int m_alignmentState = kUnset;
    int m_alignment = 0;
    int m_indentMode = kIndentUnset;
    int m_startIndent = 0;
    int m_offset = 0;
};
