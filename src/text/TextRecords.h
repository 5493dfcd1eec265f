// The small records that describe formatting outside the rich-text engine.
//
// CSaveIndentationObject: a paragraph's start indent, hanging offset (twips) and
// alignment from a character on. A text object stores a list of them beside its RTF and
// lays them over the text again after the RTF is read. Record (14 bytes): character,
// start indent, offset (32-bit each), alignment (16-bit).
//
// CTextRunStyle: one character's format reduced to what HTML can express, compared run by
// run by the HTML writers and the picture test. The bold, italic and underline fields
// hold the effect bits themselves (1, 2, 4).
#pragma once

#include "objects/HTMLColor.h"
#include "platform/Object.h"
#include "text/RichEditTypes.h"

#include <QString>

class CSaveIndentationObject : public CObject {
    DECLARE_SERIAL(CSaveIndentationObject)
  public:
    CSaveIndentationObject() = default;
    CSaveIndentationObject(int character, int startIndent, int offset, short alignment)
        : m_nCharacter(character), m_nStartIndent(startIndent), m_nOffset(offset), m_nAlignment(alignment)
    {
    }

    void Serialize(CArchive& ar) override;

    int GetCharacter() const { return m_nCharacter; }
    int GetStartIndent() const { return m_nStartIndent; }
    int GetOffset() const { return m_nOffset; }
    short GetAlignment() const { return m_nAlignment; }
    // Whether the paragraph values (not the character) are the same.
    bool SameValues(const CSaveIndentationObject& o) const
    {
        return m_nStartIndent == o.m_nStartIndent && m_nOffset == o.m_nOffset &&
               m_nAlignment == o.m_nAlignment;
    }

  private:
    int m_nCharacter = 0;
    int m_nStartIndent = 0;
    int m_nOffset = 0;
    short m_nAlignment = 1;
};

// Which of the HTML 3.2 text tags are open while a text is written.
struct CHTML32OpenTags {
    bool font = false;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

class CTextRunStyle {
  public:
    // Bits of Compare.
    static constexpr int kDiffersInCharacter = 1;
    static constexpr int kDiffersInParagraph = 2;
    static constexpr int kDiffersInLink = 4;

    CTextRunStyle() = default;
    CTextRunStyle(const CHARFORMAT& cf, const PARAFORMAT* pf, int link) { Set(cf, pf, link); }
    virtual ~CTextRunStyle() = default;
    CTextRunStyle(const CTextRunStyle&) = default;
    CTextRunStyle& operator=(const CTextRunStyle&) = default;

    void Reset() { *this = CTextRunStyle(); }
    void Set(const CHARFORMAT& cf, const PARAFORMAT* pf, int link);
    int Compare(const CTextRunStyle& other) const;

    // The face followed by its generic family's CSS name ("Arial,sans-serif"); empty
    // when there is neither.
    QString GetFaceText() const;
    // The HTML 3.2 tags that switch FONT, B, I and U from the previous run to this one.
    QString GetHTML32Start(CHTML32OpenTags& open, const CTextRunStyle* paragraph,
                           const CTextRunStyle* previous) const;
    // The declarations of the whole paragraph: alignment and indents.
    QString GetParagraphCSS() const;
    // Every declaration of the characters: face, weight, style, size, decoration, colour.
    QString GetCharacterCSS() const;

    // Whether the run can be shown as HTML text: it needs a generic family, and HTML 3.2
    // pages show no size above 36 points (size 7).
    bool IsHTMLRepresentable(bool html40) const;

    static int PointsToPixelsX(int points);
    static int PointsToPixelsY(int points);

    QString m_strFace;
    int m_nFamily = 0;
    int m_nBold = 0;
    int m_nItalic = 0;
    int m_nUnderline = 0;
    int m_nLink = 0;
    int m_nSize = 9;
    CHTMLColor m_color{CHTMLColor::StandardIndex{0}};
    QString m_strSpare;
    int m_nStartIndent = 0;
    int m_nOffset = 0;
    short m_nAlignment = 1;
};

// The HTML font size 1..7 of a size in points.
int PointsToHTMLFontSize(int points);
