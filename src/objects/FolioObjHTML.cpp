// The HTML frame every page object writes itself in: the positioned DIV block of the
// HTML 4.0 page, the layout-cell content of the HTML 3.2 page, the A element of the link,
// anchor or sound around the content, the user's texts before and after it, and the AREA
// of an object that is a hot spot of an image map.
#include "objects/FolioObj.h"

#include "objects/HTMLStream.h"
#include "objects/HTMLWriter.h"
#include "objects/HyperLink.h"
#include "objects/LinkServices.h"

QString CFolioObj::GetSoundHandlers() const
{
    // The object's name is the audio clip's key. It comes from files, so it is written as
    // a script string that neither the quotes of the attribute nor of the string can end.
    const QString key = EscapeScriptString(GetName());
    if (m_nSoundTrigger == 0)
        return QStringLiteral(" onclick=\"return playAudioClip('%1')\"").arg(key);
    return QStringLiteral(
               " onmouseover=\"return playAudioClip('%1')\" onmouseout=\"return stopAudioClip('%1')\"")
        .arg(key);
}

bool CFolioObj::CarriesAnchorElement() const
{
    // An active link beside an image map is carried by the map's areas.
    return (HasActiveLink() && !HasLinkMap()) || HasAnchor() || HasSound();
}

void CFolioObj::WriteLinkStart(CHTMLStream& out, int mode)
{
    if (!CarriesAnchorElement())
        return;
    QString href = GetLinkHref(mode);
    QString handlers;
    if (HasSound()) {
        if (href.isEmpty())
            href = QString::fromLatin1(kScriptHref);
        handlers = GetSoundHandlers();
    }
    WriteAnchorStart(out, true, UnlessEmpty(href), UnlessEmpty(GetAnchorName()), UnlessEmpty(handlers));
}

void CFolioObj::WriteLinkEnd(CHTMLStream& out)
{
    if (CarriesAnchorElement())
        WriteAnchorEnd(out, true);
}

void CFolioObj::WriteMapArea(CHTMLStream& out, int mode)
{
    // The stored position, as drawn on the image map's page (which is the picture's).
    const CRect& r = m_position;
    WriteHotSpotArea(out, mode, QStringLiteral("RECT"),
                     QStringLiteral("%1,%2,%3,%4").arg(r.left).arg(r.top).arg(r.right).arg(r.bottom));
}

void CFolioObj::WriteHotSpotArea(CHTMLStream& out, int mode, const QString& shape, const QString& coords)
{
    // An anchor alone makes no area.
    if (!HasActiveLink() && !HasSound())
        return;
    QString href = GetLinkHref(mode);
    OptionalText handlers;
    if (HasSound()) {
        if (href.isEmpty())
            href = QString::fromLatin1(kScriptHref);
        handlers = GetSoundHandlers();
    }
    WriteArea(out, shape, coords, href, handlers);
}

void CFolioObj::ReportAnchors()
{
    if (!m_pAnchor)
        return;
    const QString pageTitle = m_pDocument ? m_pDocument->GetTitleText() : QString();
    link_services::Notifier().NotifyLinkChange(pageTitle, m_pAnchor->GetTitle(),
                                               m_pAnchor->ResolveHref(CHyperLink::kDisplay),
                                               m_pAnchor->GetDescription());
}

void CFolioObj::WriteHTML40Content(CHTMLStream& out, const QString&, const QString&, int)
{
    WriteTextToHTML(out, m_strHTMLInside);
}

void CFolioObj::WriteHTML32Content(CHTMLStream& out, const QString&, const QString&, int)
{
    WriteTextToHTML(out, m_strHTMLInside);
}

void CFolioObj::WriteHTML40(CHTMLStream& out, const QString& mediaFolder, const QString& mediaAddress,
                            int objectNumber, int topOffset)
{
    const CRect bounds = GetBounds(false);
    const int index = m_pDocument ? m_pDocument->IndexOf(this) : -1;
    const unsigned zIndex = index < 0 ? 0u : static_cast<unsigned>(index);
    const qint64 top = qint64{bounds.top} + topOffset;
    const QString style = QStringLiteral("position:absolute; top:%1px; left:%2px; width:%3px; height:%4px; "
                                         "z-index:%5;")
                              .arg(top)
                              .arg(bounds.left)
                              .arg(static_cast<unsigned>(bounds.Width()))
                              .arg(static_cast<unsigned>(bounds.Height()))
                              .arg(zIndex);
    // The name comes from files: it must not end the attribute.
    WriteDivStart(out, EscapeAttributeValue(GetName()), std::nullopt, style, UnlessEmpty(m_strHTMLDiv));
    WriteLinkStart(out, CHyperLink::kHtml40);
    WriteTextToHTML(out, m_strHTMLBefore);
    WriteHTML40Content(out, mediaFolder, mediaAddress, objectNumber);
    WriteTextToHTML(out, m_strHTMLAfter);
    WriteLinkEnd(out);
    WriteDivEnd(out);
}

void CFolioObj::WriteHTML32(CHTMLStream& out, const QString& mediaFolder, const QString& mediaAddress,
                            int objectNumber)
{
    if (IsMergedAway())
        return;
    if (m_pMergedPicture) {
        m_pMergedPicture->WriteHTML32(out, mediaFolder, mediaAddress, objectNumber);
        return;
    }
    WriteLinkStart(out, CHyperLink::kHtml32);
    WriteTextToHTML(out, m_strHTMLBefore);
    WriteHTML32Content(out, mediaFolder, mediaAddress, objectNumber);
    WriteTextToHTML(out, m_strHTMLAfter);
    WriteLinkEnd(out);
}
