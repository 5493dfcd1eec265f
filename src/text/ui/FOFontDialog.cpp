#include "text/ui/FOFontDialog.h"

#include "text/TextFormat.h"

#include <QFont>
#include <QFontDialog>

bool CFOFontDialog::Run(CTextFormat& format, QWidget* parent)
{
    QFont initial(format.GetFaceState() == CTextFormat::kKnown ? format.GetFace() : QString());
    if (format.GetSizeState() == CTextFormat::kKnown && format.GetSize() > 0)
        initial.setPointSize(format.GetSize());
    initial.setBold(format.GetBold() == CTextFormat::kOn);
    initial.setItalic(format.GetItalic() == CTextFormat::kOn);
    initial.setUnderline(format.GetUnderline() == CTextFormat::kOn);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, initial, parent, QStringLiteral("Font"));
    if (!ok)
        return false;
    format.Init(CTextFormat::kBold | CTextFormat::kItalic | CTextFormat::kUnderline | CTextFormat::kFace |
                CTextFormat::kSize);
    format.SetFace(chosen.family(), CTextFormat::kKnown);
    format.SetSize(chosen.pointSize() > 0 ? chosen.pointSize() : 10, CTextFormat::kKnown);
    format.SetBold(chosen.bold() ? CTextFormat::kOn : CTextFormat::kOff);
    format.SetItalic(chosen.italic() ? CTextFormat::kOn : CTextFormat::kOff);
    format.SetUnderline(chosen.underline() ? CTextFormat::kOn : CTextFormat::kOff);
    return true;
}
