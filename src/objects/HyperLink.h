// Where a click goes and what a place on a page is called.
//
// As a link: a page of the site (optionally an anchor on it), an anchor on the same page,
// or an Internet URL. As an anchor record: the URL field holds the page name, "/" and the
// anchor's name. A link is either a URL link (page and anchor empty) or a page/anchor link
// (URL empty); the setters keep it so.
#pragma once

#include "platform/Object.h"

#include <QString>
#include <memory>

class CFolioObj;
class IArchiveDocument;
class ILinkDocument;

class CHyperLink : public CObject {
    DECLARE_SERIAL(CHyperLink)
  public:
    // How ResolveHref names a page of the site.
    enum HrefMode { kHtml32 = 0, kHtml40 = 1, kDisplay = 2 };

    CHyperLink() = default;

    const QString& GetTitle() const { return m_title; }
    const QString& GetDescription() const { return m_description; }
    const QString& GetURL() const { return m_url; }
    const QString& GetPage() const { return m_page; }
    const QString& GetAnchor() const { return m_anchor; }

    void SetTitle(const QString& text) { m_title = text; }
    void SetDescription(const QString& text) { m_description = text; }
    // Each of these ignores an empty text.
    void SetURL(const QString& text);    // clears page and anchor
    void SetPage(const QString& text);   // clears the URL
    void SetAnchor(const QString& text); // clears the URL

    // The page the link belongs to; not owned, not stored. It is the page archives are
    // read for; the link asks it for names through ILinkDocument (LinkServices.h).
    void SetDocument(IArchiveDocument* document) { m_pDocument = document; }
    IArchiveDocument* GetDocument() const { return m_pDocument; }

    // The HREF: the page's file name (plus "#" and the anchor), "#" and the anchor alone
    // for a place on the link's own page, else the URL. Empty for a page the site does
    // not know, unless an anchor is set.
    QString ResolveHref(int mode) const;

    // For an anchor record: the URL's text after its first "/"; empty without one.
    QString GetAnchorName() const;

    // Whether the display form of the page and anchor contains "[" or "]" (a link to a
    // page of the site, which the user cannot edit as text).
    bool ContainsBrackets() const;

    // Five strings: title, description, URL, page, anchor. Loading binds the link to the
    // archive's document when it has one.
    void Serialize(CArchive& ar) override;

    // A copy bound to the same document.
    virtual std::unique_ptr<CHyperLink> Clone() const;

  private:
    QString m_title;
    QString m_description;
    QString m_url;
    QString m_page;
    QString m_anchor;
    // The page's names and site, when the document offers them.
    const ILinkDocument* LinkDocument() const;

    IArchiveDocument* m_pDocument = nullptr;
};

// Whether text is an absolute URL: a scheme of two or more characters, ":" and the rest
// ("mailto:" may have an empty rest). A page name, or a page name, "/" and an anchor, is not.
bool IsAbsoluteURL(const QString& text);

// The link that linkText names, for the page doc and the object that receives it (the text
// object for a text link), owned by the caller; nullptr when there is none.
//
// "#Anchor" in any letter case makes a new anchor on doc: the Add Anchor dialog asks for
// its title and description, it is named by a new "TXTANC" unique name (inText) or after
// the object, and the main frame's link list is told. Cancelling gives nullptr, and so
// does an object anchor without an object.
//
// Otherwise an absolute URL gives a URL link, and any other text a link to the page before
// its first "/" and the anchor after it. Title and description are set; nullptr when no
// object is given.
std::unique_ptr<CHyperLink> EditHyperlink(IArchiveDocument* doc, const CFolioObj* object,
                                          const QString& linkText, const QString& title,
                                          const QString& description, bool inText);

// What the Link Description dialog shows for a link (or for none): its title, or string
// 179 "This hyperlink..." when it has none; and its description, or string 174 "This is a
// hyperlink" when it has none. The link info of text and of page objects both use it.
struct SLinkInfoTexts {
    QString title;
    QString description;
};
SLinkInfoTexts LinkInfoTexts(const CHyperLink* link);
// String 179, the title shown for a link or anchor without one.
QString DefaultLinkTitle();
