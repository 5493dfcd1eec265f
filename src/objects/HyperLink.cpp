/*
 * Keeps a link's target as names and turns it into an address only when asked, so a page whose
 * file name changes needs no change in the links to it. EditHyperlink builds a link from a text,
 * with IsAbsoluteURL telling an Internet address from a page name, and the setters keep URL and
 * page/anchor apart. ResolveHref and ContainsBrackets look the page up through the bound document,
 * so the link must be bound, by SetDocument or by loading, before they can find a file name.
 */
#include "objects/HyperLink.h"

#include "common/ShellUtils.h"
#include "objects/FolioObj.h"
#include "objects/LinkServices.h"
#include "platform/Archive.h"
#include "platform/StringTable.h"

IMPLEMENT_SERIAL(CHyperLink, CObject)

void CHyperLink::SetURL(const QString& text)
{
    if (text.isEmpty())
        return;
    m_url = text;
    m_page.clear();
    m_anchor.clear();
}

// Keeps the anchor, as SetAnchor keeps the page, so the two can be set in either order and
// together form one target.
void CHyperLink::SetPage(const QString& text)
{
    if (text.isEmpty())
        return;
    m_page = text;
    m_url.clear();
}

void CHyperLink::SetAnchor(const QString& text)
{
    if (text.isEmpty())
        return;
    m_anchor = text;
    m_url.clear();
}

const ILinkDocument* CHyperLink::LinkDocument() const
{
    return dynamic_cast<const ILinkDocument*>(m_pDocument);
}

// With page "P2" known to the site as "p2.html" and anchor "top", the result is "p2.html#top"; if
// the link's own document is "P2", the second step replaces that with "#top" alone. Without an
// anchor, a link to its own page still gets the file name.
QString CHyperLink::ResolveHref(int mode) const
{
    const ILinkDocument* document = LinkDocument();
    QString result;
    if (!m_page.isEmpty() && document)
        if (const ILinkSite* site = document->GetLinkSite())
            result = site->GetPageFileName(m_page, mode);
    if (!m_anchor.isEmpty()) {
        const QString fragment = QLatin1Char('#') + m_anchor;
        // A place on the link's own page needs no file name.
        if (document && document->GetPageName() == m_page)
            result = fragment;
        else
            result += fragment;
    }
    if (result.isEmpty())
        result = m_url;
    return result;
}

QString CHyperLink::GetAnchorName() const
{
    const qsizetype slash = m_url.indexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : m_url.mid(slash + 1);
}

bool CHyperLink::ContainsBrackets() const
{
    const ILinkDocument* document = LinkDocument();
    QString shown;
    if (!m_page.isEmpty() && document)
        if (const ILinkSite* site = document->GetLinkSite())
            shown = site->GetPageFileName(m_page, kDisplay);
    if (!m_anchor.isEmpty())
        shown += QLatin1Char('#') + m_anchor;
    return shown.contains(QLatin1Char('[')) || shown.contains(QLatin1Char(']'));
}

void CHyperLink::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_title << m_description << m_url << m_page << m_anchor;
        return;
    }
    // Read everything before changing anything, so a damaged record leaves the link whole.
    QString title, description, url, page, anchor;
    ar >> title >> description >> url >> page >> anchor;
    // Assigned directly, since the setters would skip empty strings and clear other fields;
    // loading into a used link must replace all five.
    m_title = std::move(title);
    m_description = std::move(description);
    m_url = std::move(url);
    m_page = std::move(page);
    m_anchor = std::move(anchor);
    if (IArchiveDocument* document = ar.GetDocument())
        m_pDocument = document;
}

std::unique_ptr<CHyperLink> CHyperLink::Clone() const
{
    // Storing only reads the fields, so the source is not changed; loading binds the copy.
    return CloneThroughMemory(const_cast<CHyperLink&>(*this), m_pDocument);
}

bool IsAbsoluteURL(const QString& text)
{
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    // One letter before the colon is a drive ("C:\..."), not a scheme.
    if (colon < 2)
        return false;
    auto isAlpha = [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
    auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    if (!isAlpha(text[0]))
        return false;
    // A page target such as "Home/a:b" has a colon too, but its "/" is no scheme character, so the
    // loop turns it down.
    for (qsizetype i = 1; i < colon; ++i) {
        const QChar c = text[i];
        if (!isAlpha(c) && !isDigit(c) && c != u'+' && c != u'-' && c != u'.')
            return false;
    }
    // For "mailto:" the colon is at 6 and the size is 7, so nothing follows it and the scheme's
    // name decides; a bare "http:" is therefore taken as a page name.
    if (colon + 1 < text.size())
        return true;
    // A bare "mailto:" is what the e-mail item makes of an empty address.
    return text.left(colon).compare(QLatin1String("mailto"), Qt::CaseInsensitive) == 0;
}

std::unique_ptr<CHyperLink> EditHyperlink(IArchiveDocument* doc, const CFolioObj* object,
                                          const QString& linkText, const QString& title,
                                          const QString& description, bool inText)
{
    if (linkText.compare(QLatin1String("#Anchor"), Qt::CaseInsensitive) == 0) {
        // An object's anchor is named after the object: without one there is nothing to name.
        if (!inText && !object)
            return nullptr;
        QString anchorTitle;
        QString anchorDescription;
        if (!link_services::AnchorDialog().RunAddAnchor(anchorTitle, anchorDescription))
            return nullptr;
        const QString name = inText ? MakeUniqueName(QStringLiteral("TXTANC")) : object->GetName();
        const auto* page = dynamic_cast<const ILinkDocument*>(doc);
        // The "/" is written even when there is no page name, because GetAnchorName finds the
        // anchor's name behind it.
        const QString anchorURL = (page ? page->GetPageName() : QString()) + QLatin1Char('/') + name;
        link_services::Notifier().NotifyLinkChange(page ? page->GetTitleText() : QString(), anchorTitle,
                                                   anchorURL, anchorDescription);
        auto anchor = std::make_unique<CHyperLink>();
        anchor->SetDocument(doc);
        anchor->SetTitle(anchorTitle);
        anchor->SetDescription(anchorDescription);
        anchor->SetURL(anchorURL);
        return anchor;
    }
    if (!object)
        return nullptr;

    auto link = std::make_unique<CHyperLink>();
    link->SetDocument(doc);
    if (IsAbsoluteURL(linkText)) {
        link->SetURL(linkText);
    } else {
        // "Home/top" splits at 4 into page "Home" and anchor "top". An empty half is ignored by
        // its setter, so "/top" becomes an anchor on the link's own page and "Home/" a plain page
        // link.
        const qsizetype slash = linkText.indexOf(QLatin1Char('/'));
        if (slash < 0) {
            link->SetPage(linkText);
        } else {
            link->SetPage(linkText.left(slash));
            link->SetAnchor(linkText.mid(slash + 1));
        }
    }
    link->SetTitle(title);
    link->SetDescription(description);
    return link;
}

namespace {
constexpr UINT kDefaultLinkTitleId = 179;       // "This hyperlink..."
constexpr UINT kDefaultLinkDescriptionId = 174; // "This is a hyperlink"
} // namespace

QString DefaultLinkTitle()
{
    return LoadString(kDefaultLinkTitleId);
}

SLinkInfoTexts LinkInfoTexts(const CHyperLink* link)
{
    SLinkInfoTexts texts;
    // The null test comes first, and each text falls back on its own, so a link with only a title
    // still gets the default description.
    texts.title = link && !link->GetTitle().isEmpty() ? link->GetTitle() : DefaultLinkTitle();
    texts.description = link && !link->GetDescription().isEmpty() ? link->GetDescription()
                                                                  : LoadString(kDefaultLinkDescriptionId);
    return texts;
}
