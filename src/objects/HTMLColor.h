// The colour of everything that ends up in HTML: one COLORREF, written as one of the
// sixteen HTML colour names when it is exactly one of them, otherwise as "#rrggbb".
#pragma once

#include "platform/Archive.h"
#include "platform/ColorRef.h"

#include <QString>
#include <memory>

class CHTMLColor : public CObject {
    DECLARE_SERIAL(CHTMLColor)
  public:
    // An index of the sixteen standard colours, kept apart from a COLORREF so that the
    // two constructors cannot be confused.
    struct StandardIndex {
        int value;
    };
    static constexpr int kStandardColorCount = 16;

    CHTMLColor(); // white
    explicit CHTMLColor(StandardIndex index);
    explicit CHTMLColor(COLORREF color);
    // A bare int could mean either an index or a colour.
    CHTMLColor(int) = delete;

    void SetColor(COLORREF color) { m_color = color; }
    COLORREF GetColor() const { return m_color; }

    // The colour of that row of the standard table, except that 8 gives lime; an index
    // outside 0-15 leaves the colour as it is.
    void SetStandardColor(int index);

    // The colour's name, "white" also for the screen's near-white, else GetHexText().
    QString GetHTMLText() const;
    // Always "#rrggbb" in lower-case hexadecimal.
    QString GetHexText() const;

    void Serialize(CArchive& ar) override;
    virtual std::unique_ptr<CHTMLColor> Clone() const;

  private:
    COLORREF m_color;
};
