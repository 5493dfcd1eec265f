#include "app/ui/TextFormatSeam.h"

#include "editor/ui/FolioView.h"
#include "text/FontCatalog.h"
#include "text/TextFormat.h"
#include "text/TextObject.h"

// The toolbar's attribute bits are those of the text format record.
static_assert(SSelectionFormat::kBold == CTextFormat::kBold &&
              SSelectionFormat::kItalic == CTextFormat::kItalic &&
              SSelectionFormat::kUnderline == CTextFormat::kUnderline &&
              SSelectionFormat::kFace == CTextFormat::kFace && SSelectionFormat::kSize == CTextFormat::kSize);

bool CPageTextFormatSeam::GetSelectionFormat(SSelectionFormat& format)
{
    CFolioView* view = m_activeView ? m_activeView() : nullptr;
    if (!view || (!view->GetEditingTextObject() && view->CountTextTargets() == 0))
        return false;
    CTextFormat text(static_cast<DWORD>(format.mask));
    view->GetSelectionTextFormat(&text);
    format.bold = text.GetBold();
    format.italic = text.GetItalic();
    format.underline = text.GetUnderline();
    format.faceState = text.GetFaceState();
    format.face = text.GetFace();
    format.sizeState = text.GetSizeState();
    format.size = text.GetSize();
    return true;
}

void CPageTextFormatSeam::ApplyToSelection(const SSelectionFormat& format)
{
    CFolioView* view = m_activeView ? m_activeView() : nullptr;
    if (!view)
        return;
    CTextFormat text(static_cast<DWORD>(format.mask));
    text.SetBold(format.bold);
    text.SetItalic(format.italic);
    text.SetUnderline(format.underline);
    text.SetFace(format.face, format.faceState);
    text.SetSize(format.size, format.sizeState);
    view->ApplyTextFormatToSelection(text);
}

std::vector<SFontEntry> CPageTextFormatSeam::FontNames()
{
    std::vector<SFontEntry> names;
    const CFontCatalog& catalog = CFontCatalog::Instance();
    for (int i = 0; i < catalog.GetCount(); ++i) {
        const CFontEntry* entry = catalog.GetAt(i);
        if (!entry)
            continue;
        const COLORREF c = entry->GetGroupColor();
        names.push_back({entry->GetFace(), QColor(GetRValue(c), GetGValue(c), GetBValue(c))});
    }
    return names;
}
