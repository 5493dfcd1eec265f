/*
 * Checks how a CHyperLink turns its URL, page and anchor into a href, how it is archived and
 * cloned, and how EditHyperlink builds one from text. The fakes stand in for what a link reaches
 * outside itself: a page leads to its site, and the site turns page names into file names. The
 * dialog and notifier fakes install themselves in link_services when constructed and install null
 * when destroyed, so they must be alive while EditHyperlink runs.
 */
#include "objects/HyperLink.h"

#include "objects/FolioObj.h"
#include "objects/LinkServices.h"
#include "platform/Archive.h"

#include <QMap>
#include <gtest/gtest.h>

namespace {

// A site that knows the pages "Home" and "Other".
class CFakeSite : public ILinkSite {
  public:
    // An unknown page gives a null string, so the rows for "Gone" end up without a file part.
    // "Other" gives "Other_32.htm", "Other.htm" and "[ Other ]", the order ResolveHrefTable
    // expects for modes 0, 1 and 2.
    QString GetPageFileName(const QString& pageName, int mode) const override
    {
        if (pageName != QLatin1String("Home") && pageName != QLatin1String("Other"))
            return {};
        switch (mode) {
        case CHyperLink::kHtml32:
            return pageName + QStringLiteral("_32.htm");
        case CHyperLink::kHtml40:
            return pageName + QStringLiteral(".htm");
        default:
            return QStringLiteral("[ ") + pageName + QStringLiteral(" ]");
        }
    }
};

// A page as links and archives see it.
class CFakePage : public IArchiveDocument, public ILinkDocument {
  public:
    CFakePage(QString name, const ILinkSite* site) : m_name(std::move(name)), m_site(site) {}
    QString GetPageName() const override { return m_name; }
    QString GetTitleText() const override { return m_name + QStringLiteral(" title"); }
    const ILinkSite* GetLinkSite() const override { return m_site; }

  private:
    QString m_name;
    const ILinkSite* m_site;
};

// Answers the Add Anchor dialog with set texts and counts how often it was
// asked.
class CFakeAnchorDialog : public link_services::IAnchorDialog {
  public:
    CFakeAnchorDialog() { link_services::InstallAnchorDialog(this); }
    ~CFakeAnchorDialog() override { link_services::InstallAnchorDialog(nullptr); }
    // Fills both texts even when answerOk is false, so a caller must go by the result and not by
    // the texts.
    bool RunAddAnchor(QString& title, QString& description) override
    {
        ++asked;
        title = QStringLiteral("Top of page");
        description = QStringLiteral("Where it starts");
        return answerOk;
    }
    int asked = 0;
    bool answerOk = true;
};

// Keeps the four arguments of each notification as one list, in parameter order, so a test can
// compare a whole call at once.
class CRecordingNotifier : public link_services::ILinkNotifier {
  public:
    CRecordingNotifier() { link_services::InstallNotifier(this); }
    ~CRecordingNotifier() override { link_services::InstallNotifier(nullptr); }
    void NotifyLinkChange(const QString& pageTitle, const QString& title, const QString& target,
                          const QString& description) override
    {
        calls.append({pageTitle, title, target, description});
    }
    QList<QStringList> calls;
};

// gtest prints a std::string readably when a check fails. Null and empty QStrings both become "",
// so checks made through S do not tell them apart.
std::string S(const QString& s)
{
    return s.toStdString();
}

QByteArray Store(CHyperLink& link, IArchiveDocument* document = nullptr)
{
    CArchive ar(CArchive::store, {}, document);
    link.Serialize(ar);
    return ar.TakeBuffer();
}

// An archived string of single-byte text shorter than 255 characters.
QByteArray Str(const char* text)
{
    // One length byte, then the characters without a terminator: Str("Top") is 3, 'T', 'o', 'p',
    // and Str("") is a single zero byte.
    return QByteArray(1, static_cast<char>(qstrlen(text))) + text;
}

} // namespace

TEST(HyperLink, ResolveHrefTable)
{
    CFakeSite site;
    CFakePage home(QStringLiteral("Home"), &site);
    CFakePage alone(QStringLiteral("Home"),
                    nullptr); // a page that belongs to no site

    struct Case {
        const char* what;
        const char* page;
        const char* anchor;
        const char* url;
        IArchiveDocument* document;
        const char* expected[3]; // modes 0, 1, 2
    };
    // A page counts as the same page when its name equals the document's page name, so "Home" with
    // "Top" gives just "#Top" even without a site. When there is no file name, the anchor alone
    // remains, or an empty href without one.
    const Case cases[] = {
        {"same page, anchor", "Home", "Top", "", &home, {"#Top", "#Top", "#Top"}},
        {"other page", "Other", "", "", &home, {"Other_32.htm", "Other.htm", "[ Other ]"}},
        {"other page, anchor",
         "Other",
         "Top",
         "",
         &home,
         {"Other_32.htm#Top", "Other.htm#Top", "[ Other ]#Top"}},
        {"page the site lacks", "Gone", "", "", &home, {"", "", ""}},
        {"page the site lacks, anchor", "Gone", "Top", "", &home, {"#Top", "#Top", "#Top"}},
        {"no site", "Other", "", "", &alone, {"", "", ""}},
        {"no site, same page anchor", "Home", "Top", "", &alone, {"#Top", "#Top", "#Top"}},
        {"page without document", "Other", "", "", nullptr, {"", "", ""}},
        {"anchor without document", "", "Top", "", nullptr, {"#Top", "#Top", "#Top"}},
        {"mailto", "", "", "mailto:", &home, {"mailto:", "mailto:", "mailto:"}},
        {"URL",
         "",
         "",
         "http://example.org/a.htm",
         &home,
         {"http://example.org/a.htm", "http://example.org/a.htm", "http://example.org/a.htm"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CHyperLink link;
        // Rows leave unused fields empty, and setting an empty page or anchor after a URL must not
        // clear it; the "mailto" and "URL" rows depend on that.
        link.SetURL(QString::fromLatin1(c.url));
        link.SetPage(QString::fromLatin1(c.page));
        link.SetAnchor(QString::fromLatin1(c.anchor));
        link.SetDocument(c.document);
        for (int mode = 0; mode < 3; ++mode)
            EXPECT_EQ(S(link.ResolveHref(mode)), c.expected[mode]) << "mode " << mode;
    }
}

// A link holds either a URL or a page with an anchor. A non-empty value for one side clears the
// other, while an empty page or URL changes nothing.
TEST(HyperLink, SettersKeepUrlAndPageApart)
{
    CHyperLink link;
    link.SetPage(QStringLiteral("Other"));
    link.SetAnchor(QStringLiteral("Top"));
    link.SetURL(QString()); // ignored
    EXPECT_EQ(S(link.GetPage()), "Other");
    EXPECT_EQ(S(link.GetAnchor()), "Top");

    link.SetURL(QStringLiteral("http://a/"));
    EXPECT_EQ(S(link.GetURL()), "http://a/");
    EXPECT_TRUE(link.GetPage().isEmpty());
    EXPECT_TRUE(link.GetAnchor().isEmpty());

    link.SetPage(QString()); // ignored
    EXPECT_EQ(S(link.GetURL()), "http://a/");
    link.SetPage(QStringLiteral("Home"));
    EXPECT_TRUE(link.GetURL().isEmpty());

    link.SetURL(QStringLiteral("http://b/"));
    link.SetAnchor(QStringLiteral("Top"));
    EXPECT_TRUE(link.GetURL().isEmpty());
    EXPECT_EQ(S(link.GetAnchor()), "Top");
}

TEST(HyperLink, AnchorNameAndBrackets)
{
    struct Case {
        const char* url;
        const char* name;
    };
    // The name is what follows the first slash of the URL, further slashes included: "Home/a/b"
    // gives "a/b", and "Home" without a slash gives an empty name.
    for (const Case& c :
         {Case{"Home/PGVOBJ1", "PGVOBJ1"}, Case{"Home", ""}, Case{"Home/a/b", "a/b"}, Case{"/x", "x"}}) {
        CHyperLink anchor;
        anchor.SetURL(QString::fromLatin1(c.url));
        EXPECT_EQ(S(anchor.GetAnchorName()), c.name) << c.url;
    }

    CFakeSite site;
    CFakePage home(QStringLiteral("Home"), &site);
    CHyperLink link;
    link.SetDocument(&home);
    link.SetURL(QStringLiteral("http://[::1]/")); // the URL is not looked at
    EXPECT_FALSE(link.ContainsBrackets());
    link.SetAnchor(QStringLiteral("Top"));
    EXPECT_FALSE(link.ContainsBrackets());
    link.SetPage(QStringLiteral("Other")); // shown as "[ Other ]#Top"
    EXPECT_TRUE(link.ContainsBrackets());
    // The site gives no file name for this page, so only "#Top" is left and the brackets are gone.
    link.SetPage(QStringLiteral("Gone"));
    EXPECT_FALSE(link.ContainsBrackets());
    link.SetAnchor(QStringLiteral("a]b"));
    EXPECT_TRUE(link.ContainsBrackets());
}

TEST(HyperLink, ArchiveHoldsFiveStringsAndRebinds)
{
    // Title first, page and anchor last, with a lone zero byte for each of the two unset fields in
    // between. That is 6 + 1 + 1 + 6 + 4 = 18 bytes, with no header and nothing about the
    // document.
    const QByteArray fixture = Str("Title") + Str("") + Str("") + Str("Other") + Str("Top");

    CFakePage first(QStringLiteral("Home"), nullptr);
    CFakePage second(QStringLiteral("Other"), nullptr);
    CHyperLink link;
    link.SetTitle(QStringLiteral("Title"));
    link.SetPage(QStringLiteral("Other"));
    link.SetAnchor(QStringLiteral("Top"));
    link.SetDocument(&first);
    EXPECT_EQ(Store(link, &second), fixture);
    EXPECT_EQ(link.GetDocument(), &first) << "storing does not rebind";

    CHyperLink loaded;
    loaded.SetDocument(&first);
    {
        CArchive in(CArchive::load, fixture, &second);
        loaded.Serialize(in);
        // Loading must consume exactly the stored bytes, or whatever follows a link in a larger
        // archive would be read out of step.
        EXPECT_TRUE(in.AtEnd());
    }
    EXPECT_EQ(loaded.GetDocument(), &second);
    EXPECT_EQ(Store(loaded), fixture);

    // Without a document in the archive the binding stays.
    CArchive in(CArchive::load, fixture);
    loaded.Serialize(in);
    EXPECT_EQ(loaded.GetDocument(), &second);
}

TEST(HyperLink, TruncatedRecordThrowsAndKeepsTheLink)
{
    const QByteArray fixture = Str("Title") + Str("Desc") + Str("http://a/") + Str("") + Str("");
    CHyperLink link;
    link.SetTitle(QStringLiteral("Old"));
    link.SetPage(QStringLiteral("Home"));
    // The record has 23 bytes. Cut at 0, even the first length byte is missing; cut at 3, the
    // length says five characters but only "Ti" follows; cut at 22, just the last length byte is
    // missing. By then the title has been readable in full, yet the link must still say "Old", so
    // a load may change nothing until all five strings are in.
    for (qsizetype cut : {qsizetype(0), qsizetype(3), fixture.size() - 1}) {
        CArchive in(CArchive::load, fixture.left(cut));
        EXPECT_THROW(link.Serialize(in), CArchiveException) << cut;
        EXPECT_EQ(S(link.GetTitle()), "Old");
        EXPECT_EQ(S(link.GetPage()), "Home");
        EXPECT_TRUE(link.GetURL().isEmpty());
    }
}

TEST(HyperLink, CloneIsEqualAndBoundToTheSamePage)
{
    CFakePage home(QStringLiteral("Home"), nullptr);
    CHyperLink link;
    link.SetTitle(QStringLiteral("T\u00e9st \u4e2d")); // beyond Windows-1252 too
    link.SetDescription(QStringLiteral("D"));
    link.SetPage(QStringLiteral("Other"));
    link.SetAnchor(QStringLiteral("Top"));
    link.SetDocument(&home);
    // Taken before cloning, so it serves to check both the copy and the source. The archive does
    // not hold the document, hence the separate check of the binding.
    const QByteArray before = Store(link);

    auto copy = link.Clone();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetDocument(), &home);
    EXPECT_EQ(Store(*copy), before);
    EXPECT_EQ(Store(link), before) << "the source is unchanged";

    CHyperLink unbound;
    unbound.SetURL(QStringLiteral("http://a/"));
    EXPECT_EQ(unbound.Clone()->GetDocument(), nullptr);
}

TEST(HyperLink, AbsoluteUrls)
{
    struct Case {
        const char* text;
        bool absolute;
    };
    // A bare "mailto:" is absolute in either letter case, but a bare "http:" is not. A drive
    // letter, an empty scheme, one starting with a digit and a colon behind a slash do not make a
    // text absolute either.
    const Case cases[] = {
        {"http://example.org/", true},
        {"https://a.b/c?d#e", true},
        {"ftp://host/file", true},
        {"news:comp.lang.c", true},
        {"mailto:me@example.org", true},
        {"mailto:", true},
        {"MAILTO:", true},
        {"http:", false},
        {"Home", false},
        {"My Page", false},
        {"Home/Top", false},
        {"Home/Top:1", false},
        {"C:\\Site\\a.htm", false},
        {"", false},
        {":x", false},
        {"1http://x", false},
        {"#Anchor", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsAbsoluteURL(QString::fromLatin1(c.text)), c.absolute) << c.text;
}

// With the last argument true no object is needed: the anchor gets a generated name starting with
// TXTANC. The dialog's texts replace the title and description passed in.
TEST(EditHyperlink, AnchorInAnyLetterCaseOpensTheAnchorDialog)
{
    CFakeAnchorDialog dialog;
    CRecordingNotifier notifier;
    CFakePage home(QStringLiteral("Home"), nullptr);
    int expectedAsks = 0;
    for (const char* text : {"#Anchor", "#ANCHOR", "#anchor", "#aNcHoR"}) {
        SCOPED_TRACE(text);
        auto anchor = EditHyperlink(&home, nullptr, QString::fromLatin1(text), QStringLiteral("ignored"),
                                    QStringLiteral("ignored"), true);
        ++expectedAsks;
        EXPECT_EQ(dialog.asked, expectedAsks);
        ASSERT_TRUE(anchor);
        EXPECT_EQ(anchor->GetDocument(), &home);
        EXPECT_EQ(S(anchor->GetTitle()), "Top of page");
        EXPECT_EQ(S(anchor->GetDescription()), "Where it starts");
        EXPECT_TRUE(anchor->GetURL().startsWith(QLatin1String("Home/TXTANC"))) << S(anchor->GetURL());
        EXPECT_TRUE(anchor->GetAnchorName().startsWith(QLatin1String("TXTANC")));
        // Ends the test if the notification is missing, because last() must not be called on an
        // empty list.
        ASSERT_EQ(notifier.calls.size(), expectedAsks);
        // The first entry is the page's title text, "Home title", not its name "Home", and the
        // target is the anchor's own URL.
        EXPECT_EQ(notifier.calls.last(),
                  (QStringList{QStringLiteral("Home title"), QStringLiteral("Top of page"), anchor->GetURL(),
                               QStringLiteral("Where it starts")}));
    }
    // Text that only starts like it is a page name.
    CFolioObj object;
    auto link = EditHyperlink(&home, &object, QStringLiteral("#Anchors"), {}, {}, false);
    EXPECT_EQ(dialog.asked, expectedAsks);
    ASSERT_TRUE(link);
    EXPECT_EQ(S(link->GetPage()), "#Anchors");
}

// With the last argument false the anchor takes the object's name, joined to the page name by a
// slash, the form GetAnchorName takes apart again. No notifier is installed here, and the anchor
// is made all the same.
TEST(EditHyperlink, ObjectAnchorIsNamedAfterTheObject)
{
    CFakeAnchorDialog dialog;
    CFakePage home(QStringLiteral("Home"), nullptr);
    CFolioObj object;
    auto anchor = EditHyperlink(&home, &object, QStringLiteral("#Anchor"), {}, {}, false);
    ASSERT_TRUE(anchor);
    EXPECT_EQ(S(anchor->GetURL()), S(QStringLiteral("Home/") + object.GetName()));
    EXPECT_EQ(anchor->GetAnchorName(), object.GetName());

    // Without an object there is nothing to name the anchor after: no dialog, no
    // anchor.
    EXPECT_EQ(EditHyperlink(&home, nullptr, QStringLiteral("#Anchor"), {}, {}, false), nullptr);
    EXPECT_EQ(dialog.asked, 1);

    // The dialog still fills in its texts, but a refusal must yield no anchor. It counts as asked,
    // so the count goes to 2.
    dialog.answerOk = false;
    EXPECT_EQ(EditHyperlink(&home, &object, QStringLiteral("#Anchor"), {}, {}, false), nullptr);
    EXPECT_EQ(dialog.asked, 2);
}

TEST(EditHyperlink, LinkTextBecomesUrlOrPageAndAnchor)
{
    CFakeAnchorDialog dialog;
    CFakePage home(QStringLiteral("Home"), nullptr);
    CFolioObj object;
    struct Case {
        const char* text;
        const char* url;
        const char* page;
        const char* anchor;
    };
    // Absolute URLs are kept whole. Other text is split at the first slash: "Other/Top/More" gives
    // page "Other" and anchor "Top/More", "Other/" an empty anchor and "/Top" an empty page.
    const Case cases[] = {
        {"http://example.org/x", "http://example.org/x", "", ""},
        {"mailto:", "mailto:", "", ""},
        {"Other", "", "Other", ""},
        {"Other/Top", "", "Other", "Top"},
        {"Other/Top/More", "", "Other", "Top/More"},
        {"Other/", "", "Other", ""},
        {"/Top", "", "", "Top"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto link = EditHyperlink(&home, &object, QString::fromLatin1(c.text), QStringLiteral("Title"),
                                  QStringLiteral("Description"), false);
        ASSERT_TRUE(link);
        EXPECT_EQ(S(link->GetURL()), c.url);
        EXPECT_EQ(S(link->GetPage()), c.page);
        EXPECT_EQ(S(link->GetAnchor()), c.anchor);
        EXPECT_EQ(S(link->GetTitle()), "Title");
        EXPECT_EQ(S(link->GetDescription()), "Description");
        EXPECT_EQ(link->GetDocument(), &home);
    }
    EXPECT_EQ(EditHyperlink(&home, nullptr, QStringLiteral("Other"), {}, {}, false), nullptr);
    // The dialog fake is installed just for this check: none of these texts may open it.
    EXPECT_EQ(dialog.asked, 0);
}
