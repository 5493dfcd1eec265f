// Fakes for page-object tests: a page view that scales page coordinates, a view of the
// page that records what it is told, a text-like object, and a small byte builder.
#pragma once

#include "common/UserPreferences.h"
#include "documents/FolioDoc.h"
#include "documents/PageServices.h"
#include "objects/EditorServices.h"
#include "objects/FolioObj.h"
#include "platform/Codec1252.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace folio_test {

// Client pixels are `scale` times page units, shifted by the scroll offset.
class CScalingView : public IFolioView {
  public:
    CScalingView(int scale, CPoint scroll = {}) : m_scale(scale), m_scroll(scroll) {}
    void DocToClient(CPoint& p) const override
    {
        p.x = p.x * m_scale - m_scroll.x;
        p.y = p.y * m_scale - m_scroll.y;
    }
    void ClientToDoc(CRect& r) const override
    {
        r.left = (r.left + m_scroll.x) / m_scale;
        r.top = (r.top + m_scroll.y) / m_scale;
        r.right = (r.right + m_scroll.x) / m_scale;
        r.bottom = (r.bottom + m_scroll.y) / m_scale;
    }

  private:
    int m_scale;
    CPoint m_scroll;
};

// A site of pages named by their file names: "NAME_32.htm" for HTML 3.2, "NAME.htm" for
// HTML 4.0, "[ NAME ]" to show; it knows every page name but the empty one.
class CFakePageSite : public IPageSite {
  public:
    QString GetPageFileName(const QString& pageName, int mode) const override
    {
        if (pageName.isEmpty())
            return {};
        if (mode == 0)
            return pageName + QStringLiteral("_32.htm");
        if (mode == 1)
            return pageName + QStringLiteral(".htm");
        return QStringLiteral("[ ") + pageName + QStringLiteral(" ]");
    }
    bool GetBuildHTML32() const override { return html32; }
    bool GetBuildHTML40() const override { return html40; }
    bool GetUsePNG() const override { return png; }
    bool GetSuppressScriptErrors() const override { return false; }
    void SetPageModified(CFolioDoc*, bool) override {}
    bool IsPageModified(const CFolioDoc*) const override { return false; }
    bool ClosePageDocument(CFolioDoc*) override { return false; }

    bool html32 = true;
    bool html40 = true;
    bool png = false;
};

// Records every update the page sends.
class CRecordingDocView : public IFolioDocView {
  public:
    struct Call {
        long hint;
        CObject* object;
    };
    void OnUpdate(IFolioDocView*, long hint, CObject* object) override { calls.push_back({hint, object}); }
    std::vector<Call> calls;
};

// Stands for a text object where the rules treat text apart.
class CFakeTextObject : public CFolioObj {
  public:
    explicit CFakeTextObject(const CRect& r) : CFolioObj(r) {}
    bool IsTextObject() const override { return true; }
    bool NeedsGraphic(bool notBuildingHTML32) const override
    {
        askedNeedsGraphic = true;
        askedWithoutHTML32 = notBuildingHTML32;
        return needsGraphic;
    }
    bool needsGraphic = false;
    mutable bool askedNeedsGraphic = false;
    mutable bool askedWithoutHTML32 = false;
};

// Sets highlighting preferences for a test and puts the old ones back.
class CHighlightPrefs {
  public:
    CHighlightPrefs(int what, COLORREF color = RGB(255, 0, 0))
        : m_what(CUserPreferences::Instance().m_whatToHighlight),
          m_color(CUserPreferences::Instance().m_highlightColor)
    {
        CUserPreferences::Instance().m_whatToHighlight = what;
        CUserPreferences::Instance().m_highlightColor = color;
    }
    ~CHighlightPrefs()
    {
        CUserPreferences::Instance().m_whatToHighlight = m_what;
        CUserPreferences::Instance().m_highlightColor = m_color;
    }
    CHighlightPrefs(const CHighlightPrefs&) = delete;
    CHighlightPrefs& operator=(const CHighlightPrefs&) = delete;

  private:
    int m_what;
    COLORREF m_color;
};

// Little-endian bytes in the archive's forms.
class CBytes {
  public:
    CBytes& U16(WORD v)
    {
        m_bytes.append(static_cast<char>(v & 0xFF)).append(static_cast<char>(v >> 8));
        return *this;
    }
    CBytes& U32(DWORD v)
    {
        for (int i = 0; i < 4; ++i)
            m_bytes.append(static_cast<char>((v >> (8 * i)) & 0xFF));
        return *this;
    }
    CBytes& I32(LONG v) { return U32(static_cast<DWORD>(v)); }
    CBytes& Rect(const CRect& r) { return I32(r.left).I32(r.top).I32(r.right).I32(r.bottom); }
    // The short string form (below 255 characters), in Windows-1252.
    CBytes& Str(const QString& text)
    {
        const QByteArray encoded = codec1252::Encode(text);
        m_bytes.append(static_cast<char>(encoded.size()));
        m_bytes.append(encoded);
        return *this;
    }
    CBytes& Raw(const QByteArray& bytes)
    {
        m_bytes.append(bytes);
        return *this;
    }
    CBytes& Fill(int count, char value)
    {
        m_bytes.append(QByteArray(count, value));
        return *this;
    }
    const QByteArray& Get() const { return m_bytes; }

  private:
    QByteArray m_bytes;
};

} // namespace folio_test
