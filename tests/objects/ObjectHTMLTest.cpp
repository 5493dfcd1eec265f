// The HTML frame of page objects: the positioned block, the A element of links, anchors
// and sounds, the user's texts around the content, the merge rules of the HTML 3.2 page,
// the hot-spot AREA, and the anchors' report to the site's list of links.
#include "FolioTestFakes.h"

#include "documents/FolioDoc.h"
#include "objects/FolioObj.h"
#include "objects/HTMLStream.h"
#include "objects/HTMLWriter.h"
#include "objects/HyperLink.h"
#include "objects/LinkServices.h"
#include "objects/SoundObject.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

using folio_test::CFakePageSite;

// An object whose name the test chooses.
class CNamedObject : public CFolioObj {
  public:
    // The name goes into the DIV's ID and into the script calls as the clip's key, so tests that
    // compare output byte for byte need one they choose themselves.
    CNamedObject(const CRect& r, const QString& name) : CFolioObj(r) { SetName(name); }
};

const QString kUrl = QStringLiteral("http://example.com/");

std::unique_ptr<CHyperLink> UrlLink(const QString& url = kUrl)
{
    auto link = std::make_unique<CHyperLink>();
    link->SetURL(url);
    return link;
}

// An anchor record: the URL field holds the page name, "/" and the anchor's name.
std::unique_ptr<CHyperLink> Anchor(const QString& name)
{
    // With the name "top" the URL field becomes "PageOne/top", and the tests expect only the part
    // after the slash in the page, as NAME="top".
    auto anchor = std::make_unique<CHyperLink>();
    anchor->SetURL(QStringLiteral("PageOne/") + name);
    // The title and the description are set to show that they stay out of the markup; no A element
    // expected in these tests carries them.
    anchor->SetTitle(QStringLiteral("Top of page"));
    anchor->SetDescription(QStringLiteral("Where it starts"));
    return anchor;
}

// An empty sound is enough here, because the script calls use the object's name as their key and
// nothing from the sound itself.
std::unique_ptr<CSoundObject> Sound()
{
    return std::make_unique<CSoundObject>();
}

// A page of three objects with the object under test on top (z-index 3), in a site.
class ObjectHTMLTest : public ::testing::Test {
  protected:
    // The three plain objects take z-indexes 0 to 2, so the object under test gets 3, the number
    // that kStyle expects. Adding or dropping a filler here would shift every expectation built on
    // kStyle.
    void SetUp() override
    {
        page.SetWebSiteDoc(&site);
        for (int i = 0; i < 3; ++i)
            page.AddObject(std::make_unique<CFolioObj>(CRect(0, 0, 5, 5)));
        auto owned = std::make_unique<CNamedObject>(CRect(30, 12, 130, 62), QStringLiteral("OBJ1"));
        // The plain pointer is taken before the move, because the page owns the object afterwards.
        // It stays good as long as the page, or a test that has removed the object, keeps it
        // alive.
        object = owned.get();
        page.AddObject(std::move(owned));
        object->SetHTMLInside(QStringLiteral("<B>X</B>"));
    }
    // The indent is shared by all writers, so it is put back even when a test stops halfway;
    // otherwise the next test could start with shifted lines.
    void TearDown() override { ResetHTMLIndent(); }

    // Returns the positioned block as bytes. The indent is cleared first so the text starts at
    // column 0, and it must be 0 again afterwards: a DIV or A that opened a level without closing
    // it fails here, in whichever test called this.
    QByteArray Html40(CFolioObj& o, int topOffset = 0)
    {
        ResetHTMLIndent();
        CHTMLStream out;
        o.WriteHTML40(out, QStringLiteral("/site/media"), QStringLiteral("media/"), 4, topOffset);
        EXPECT_EQ(GetHTMLIndent(), 0);
        return out.Data();
    }
    // Same balance check as Html40, but without a top offset, since the HTML 3.2 text has no
    // positioned block that could use one.
    QByteArray Html32(CFolioObj& o)
    {
        ResetHTMLIndent();
        CHTMLStream out;
        o.WriteHTML32(out, QStringLiteral("/site/media"), QStringLiteral("media/"), 4);
        EXPECT_EQ(GetHTMLIndent(), 0);
        return out.Data();
    }
    // Mode 0 asks for the HTML 3.2 form, which shows in page links: they end in "_32.htm". The
    // other cases here pass 1.
    QByteArray Area(CFolioObj& o, int mode = 1)
    {
        ResetHTMLIndent();
        CHTMLStream out;
        o.WriteMapArea(out, mode);
        return out.Data();
    }

    // Declared before the page, so it is destroyed after it. The page holds a pointer to the site
    // and must not outlive it.
    CFakePageSite site;
    CFolioDoc page;
    CNamedObject* object = nullptr;
};

// Derived from the rectangle in SetUp, (30, 12, 130, 62): left 30, top 12, width 130 - 30 = 100,
// height 62 - 12 = 50, with three objects below it.
const QByteArray kStyle = "position:absolute; top:12px; left:30px; width:100px; height:50px; z-index:3;";

// The whole block of the object under test with that A start line (none when empty).
QByteArray Block40(const QByteArray& anchorLine, const QByteArray& style = kStyle)
{
    QByteArray text = "<DIV ID=\"OBJ1\" STYLE=\"" + style + "\">\r\n";
    // Without an A element the content stands one level inside the DIV, at two spaces. With one it
    // moves to four, because the A takes the level between.
    if (anchorLine.isEmpty())
        return text + "  <B>X</B>\r\n</DIV>\r\n";
    return text + "  " + anchorLine + "\r\n    <B>X</B>\r\n  </A>\r\n</DIV>\r\n";
}

// The HTML 3.2 counterpart of Block40. There is no DIV around it, so each line stands one level
// further left and an object without an A is its bare content.
QByteArray Cell32(const QByteArray& anchorLine)
{
    if (anchorLine.isEmpty())
        return "<B>X</B>\r\n";
    return anchorLine + "\r\n  <B>X</B>\r\n</A>\r\n";
}

// Spells out the whole block by hand instead of calling Block40, so a mistake in that helper
// cannot hide behind tests that build their expectation with it.
TEST_F(ObjectHTMLTest, AUrlLinkInTheHtml40PageIsTheWholeBlock)
{
    object->SetLink(UrlLink());
    EXPECT_EQ(Html40(*object), QByteArray("<DIV ID=\"OBJ1\" STYLE=\"position:absolute; top:12px; left:30px; "
                                          "width:100px; height:50px; z-index:3;\">\r\n"
                                          "  <A HREF=\"http://example.com/\">\r\n"
                                          "    <B>X</B>\r\n"
                                          "  </A>\r\n"
                                          "</DIV>\r\n"));
}

// Each case prepares a fresh object and names the A start line for both page kinds. The rest of
// the text is the same every time, so Block40 and Cell32 supply it.
TEST_F(ObjectHTMLTest, TheAElementOfLinksAnchorsAndSounds)
{
    struct Case {
        const char* what;
        // Takes the page as well, because a link to a page is given its document before its file
        // name is written.
        std::function<void(CFolioObj&, CFolioDoc&)> setUp;
        QByteArray anchor40; // the A start line, empty for none
        QByteArray anchor32;
    };
    const QByteArray click = "onclick=\"return playAudioClip('OBJ1')\"";
    // The pointing trigger needs a pair of calls: one starts the clip when the pointer enters, the
    // other stops it when the pointer leaves. The click trigger has only the start.
    const QByteArray hover =
        "onmouseover=\"return playAudioClip('OBJ1')\" onmouseout=\"return stopAudioClip('OBJ1')\"";
    const std::vector<Case> cases = {
        {"nothing", [](CFolioObj&, CFolioDoc&) {}, "", ""},
        {"url link", [](CFolioObj& o, CFolioDoc&) { o.SetLink(UrlLink()); },
         "<A HREF=\"http://example.com/\">", "<A HREF=\"http://example.com/\">"},
        {"page link",
         [](CFolioObj& o, CFolioDoc& p) {
             // The one case where the two page kinds differ: the link must stay within its own set
             // of pages, so "Other" becomes Other.htm in HTML 4.0 and Other_32.htm in HTML 3.2.
             auto link = std::make_unique<CHyperLink>();
             link->SetPage(QStringLiteral("Other"));
             link->SetDocument(&p);
             o.SetLink(std::move(link));
         },
         "<A HREF=\"Other.htm\">", "<A HREF=\"Other_32.htm\">"},
        {"disabled link",
         [](CFolioObj& o, CFolioDoc&) {
             // The link stays attached while disabled, so the output has to follow the flag and
             // not merely whether a link exists.
             o.SetLink(UrlLink());
             o.SetLinkEnabled(0);
         },
         "", ""},
        {"sound on click", [](CFolioObj& o, CFolioDoc&) { o.SetSound(Sound()); },
         "<A HREF=\"javascript://\"  " + click + ">", "<A HREF=\"javascript://\"  " + click + ">"},
        {"sound on pointing",
         [](CFolioObj& o, CFolioDoc&) {
             o.SetSound(Sound());
             o.SetSoundTrigger(1);
         },
         "<A HREF=\"javascript://\"  " + hover + ">", "<A HREF=\"javascript://\"  " + hover + ">"},
        {"link and sound",
         [](CFolioObj& o, CFolioDoc&) {
             // Link and sound share one A element. The two spaces before onclick are part of the
             // expected bytes; the AREA form of the same pair has one.
             o.SetLink(UrlLink());
             o.SetSound(Sound());
         },
         "<A HREF=\"http://example.com/\"  " + click + ">",
         "<A HREF=\"http://example.com/\"  " + click + ">"},
        {"disabled link and sound",
         [](CFolioObj& o, CFolioDoc&) {
             // With the link off, the sound still needs an element to carry its handler, so HREF
             // falls back to the script placeholder and the URL does not appear.
             o.SetLink(UrlLink());
             o.SetLinkEnabled(0);
             o.SetSound(Sound());
         },
         "<A HREF=\"javascript://\"  " + click + ">", "<A HREF=\"javascript://\"  " + click + ">"},
        {"anchor only", [](CFolioObj& o, CFolioDoc&) { o.SetAnchor(Anchor(QStringLiteral("top"))); },
         "<A NAME=\"top\">", "<A NAME=\"top\">"},
        {"link and anchor",
         [](CFolioObj& o, CFolioDoc&) {
             o.SetLink(UrlLink());
             o.SetAnchor(Anchor(QStringLiteral("top")));
         },
         "<A HREF=\"http://example.com/\" NAME=\"top\">", "<A HREF=\"http://example.com/\" NAME=\"top\">"},
        {"link beside an image map",
         [](CFolioObj& o, CFolioDoc&) {
             // Beside an image map the object's link alone gives no A element, so the content
             // stands bare.
             o.SetLink(UrlLink());
             o.SetLinkMap(std::make_unique<CFolioObj>());
         },
         "", ""},
        {"link beside an image map, with an anchor",
         [](CFolioObj& o, CFolioDoc&) {
             // The anchor needs an A element for its NAME, and once that element exists the link's
             // HREF is written into it too, image map or not.
             o.SetLink(UrlLink());
             o.SetLinkMap(std::make_unique<CFolioObj>());
             o.SetAnchor(Anchor(QStringLiteral("top")));
         },
         "<A HREF=\"http://example.com/\" NAME=\"top\">", "<A HREF=\"http://example.com/\" NAME=\"top\">"},
        {"image map and sound",
         [](CFolioObj& o, CFolioDoc&) {
             // A sound is not held back by the image map as a lone link is; it gets its A element
             // with the placeholder HREF.
             o.SetLinkMap(std::make_unique<CFolioObj>());
             o.SetSound(Sound());
         },
         "<A HREF=\"javascript://\"  " + click + ">", "<A HREF=\"javascript://\"  " + click + ">"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new object for each case, so that a link or sound from one case cannot leak into the
        // next.
        CNamedObject o(CRect(30, 12, 130, 62), QStringLiteral("OBJ1"));
        o.SetHTMLInside(QStringLiteral("<B>X</B>"));
        c.setUp(o, page);
        // Not on the page: z-index 0.
        const QByteArray style = QByteArray(kStyle).replace("z-index:3;", "z-index:0;");
        EXPECT_EQ(Html40(o), Block40(c.anchor40, style));
        EXPECT_EQ(Html32(o), Cell32(c.anchor32));
        // CarriesAnchorElement must give the same answer as the writer. For the link beside an
        // image map, for example, it has to be false although a link is set.
        EXPECT_EQ(o.CarriesAnchorElement(), !c.anchor40.isEmpty());
    }
}

// Each case gives the rectangle, the offset and the place in the page's list, and names the style
// they must produce. Negative coordinates and an empty rectangle are written as they are, not
// clipped.
TEST_F(ObjectHTMLTest, TheBlockIsPlacedByTheBoundsTheOffsetAndTheZOrder)
{
    struct Case {
        CRect position;
        // Added to the top only: 12 with an offset of 20 gives 32, and -4 with -3 gives -7. Left,
        // width and height do not change.
        int topOffset;
        bool bottomOfPage; // moved to the bottom of the page's list
        const char* style;
    };
    const Case cases[] = {
        {CRect(30, 12, 130, 62), 0, false,
         "position:absolute; top:12px; left:30px; width:100px; height:50px; z-index:3;"},
        {CRect(30, 12, 130, 62), 20, false,
         "position:absolute; top:32px; left:30px; width:100px; height:50px; z-index:3;"},
        {CRect(30, 12, 130, 62), 0, true,
         "position:absolute; top:12px; left:30px; width:100px; height:50px; z-index:0;"},
        // A rectangle stored reversed is written normalised.
        {CRect(130, 62, 30, 12), 0, false,
         "position:absolute; top:12px; left:30px; width:100px; height:50px; z-index:3;"},
        {CRect(-8, -4, 2, 6), -3, false,
         "position:absolute; top:-7px; left:-8px; width:10px; height:10px; z-index:3;"},
        {CRect(5, 5, 5, 5), 0, false,
         "position:absolute; top:5px; left:5px; width:0px; height:0px; z-index:3;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        // Removing hands ownership to this local, so the pointer stays valid while the object is
        // moved. Adding it again sets the z-order: above the three others it is 3, below them 0.
        std::unique_ptr<CFolioObj> owned = page.RemoveObject(object);
        owned->MoveTo(c.position);
        page.AddObject(std::move(owned), c.bottomOfPage ? CFolioDoc::kBottom : CFolioDoc::kTop);
        EXPECT_EQ(Html40(*object, c.topOffset), Block40("", c.style));
    }
}

TEST_F(ObjectHTMLTest, TheUsersTextsStandAroundTheContentAndEmptyOnesWriteNothing)
{
    object->SetLink(UrlLink());
    // The line break inside the text splits it into two output lines. Each gets the current indent
    // and the stream's own CR LF ending, so the page never mixes line endings.
    object->SetHTMLBefore(QStringLiteral("<!-- before -->\n<P>"));
    object->SetHTMLAfter(QStringLiteral("</P>"));
    // Goes into the DIV's start tag after the STYLE attribute, set off by one space.
    object->SetHTMLDivText(QStringLiteral("onclick=\"go()\""));
    EXPECT_EQ(Html40(*object), "<DIV ID=\"OBJ1\" STYLE=\"" + kStyle +
                                   "\" onclick=\"go()\">\r\n"
                                   "  <A HREF=\"http://example.com/\">\r\n"
                                   "    <!-- before -->\r\n"
                                   "    <P>\r\n"
                                   "    <B>X</B>\r\n"
                                   "    </P>\r\n"
                                   "  </A>\r\n"
                                   "</DIV>\r\n");
    // The division's text belongs to the HTML 4.0 block only.
    EXPECT_EQ(Html32(*object), QByteArray("<A HREF=\"http://example.com/\">\r\n"
                                          "  <!-- before -->\r\n"
                                          "  <P>\r\n"
                                          "  <B>X</B>\r\n"
                                          "  </P>\r\n"
                                          "</A>\r\n"));

    // With every text empty, only the A's start and end lines remain. An empty text must not leave
    // a blank or indented line between them.
    object->SetHTMLBefore(QString());
    object->SetHTMLAfter(QString());
    object->SetHTMLInside(QString());
    object->SetHTMLDivText(QString());
    EXPECT_EQ(Html32(*object), QByteArray("<A HREF=\"http://example.com/\">\r\n</A>\r\n"));
}

TEST_F(ObjectHTMLTest, MergingChangesOnlyTheHtml32Page)
{
    object->SetLink(UrlLink());
    const QByteArray block = Block40("<A HREF=\"http://example.com/\">");

    // An object marked as merged away leaves the HTML 3.2 page entirely, its A element included,
    // while the HTML 4.0 block keeps every byte.
    object->SetMergedAway();
    EXPECT_EQ(Html32(*object), QByteArray());
    EXPECT_EQ(Html40(*object), block);
    // The mark has to go before the next step, or the merged picture would be tested on an object
    // that is still left out.
    object->ClearMergedAway();

    // The merged picture writes in the object's place, with its own frame.
    auto merged = std::make_unique<CNamedObject>(CRect(0, 0, 200, 100), QStringLiteral("MERGED"));
    // The merged picture has no link, so its text comes out without an A, even though the object
    // it stands in for has one.
    merged->SetHTMLInside(QStringLiteral("<I>M</I>"));
    object->SetMergedPicture(std::move(merged));
    EXPECT_EQ(Html32(*object), QByteArray("<I>M</I>\r\n"));
    EXPECT_EQ(Html40(*object), block);
}

TEST_F(ObjectHTMLTest, ANameFromAFileCannotBreakTheAttributeOrTheScript)
{
    // One name holds a quote, an apostrophe, angle brackets, a backslash and an ampersand. The ID
    // attribute turns the quote and the brackets into entities and leaves the other three alone.
    auto owned = std::make_unique<CNamedObject>(CRect(0, 0, 10, 10), QStringLiteral("a\"b'c<d>\\e&f"));
    CNamedObject& named = *owned;
    // The page already holds four objects, so this one is written with z-index 4. The reference
    // above stays valid because moving the pointer does not move the object.
    page.AddObject(std::move(owned));
    named.SetSound(Sound());
    named.SetSoundTrigger(1);
    // Inside the script call each of those characters becomes a two-digit hex escape, so neither
    // the attribute's quotes nor the script's apostrophes can be closed early.
    const QByteArray key = "a\\x22b\\x27c\\x3cd\\x3e\\x5ce\\x26f";
    EXPECT_EQ(
        Html40(named),
        "<DIV ID=\"a&quot;b'c&lt;d&gt;\\e&f\" STYLE=\"position:absolute; top:0px; left:0px; width:10px; "
        "height:10px; z-index:4;\">\r\n"
        "  <A HREF=\"javascript://\"  onmouseover=\"return playAudioClip('" +
            key + "')\" onmouseout=\"return stopAudioClip('" + key +
            "')\">\r\n"
            "  </A>\r\n"
            "</DIV>\r\n");
    EXPECT_EQ(Area(named),
              "<AREA SHAPE=\"RECT\" COORDS=\"0,0,10,10\" HREF=\"javascript://\" onmouseover=\"return "
              "playAudioClip('" +
                  key + "')\" onmouseout=\"return stopAudioClip('" + key + "')\">\r\n");
}

TEST(ScriptStringTest, EveryCharacterThatCouldEndAStringOrATagIsEscaped)
{
    struct Case {
        QString in;
        QString out;
    };
    // Each escape is exactly two hex digits, so "R&D" as "R\x26D" still reads as an ampersand
    // followed by D, although D could itself be a hex digit. Letters outside ASCII pass through
    // unchanged.
    const Case cases[] = {
        {QStringLiteral("GFXOBJ5F3A0001"), QStringLiteral("GFXOBJ5F3A0001")},
        {QString(), QString()},
        {QStringLiteral("it's"), QStringLiteral("it\\x27s")},
        {QStringLiteral("say \"hi\""), QStringLiteral("say \\x22hi\\x22")},
        {QStringLiteral("a\\b"), QStringLiteral("a\\x5cb")},
        {QStringLiteral("line\nend\r\t"), QStringLiteral("line\\x0aend\\x0d\\x09")},
        {QStringLiteral("</script>"), QStringLiteral("\\x3c/script\\x3e")},
        {QStringLiteral("R&D"), QStringLiteral("R\\x26D")},
        {QStringLiteral("Straße"), QStringLiteral("Straße")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EscapeScriptString(c.in), c.out) << c.in.toStdString();
}

// An AREA has nothing to offer without a target or a sound, so an anchor alone or a disabled link
// writes no text at all.
TEST_F(ObjectHTMLTest, AHotSpotWritesARectangleAreaOnlyForALinkOrASound)
{
    struct Case {
        const char* what;
        std::function<void(CFolioObj&)> setUp;
        int mode;
        QByteArray area;
    };
    // Begins with the space that parts it from HREF, so the cases can append it directly to the
    // attribute.
    const QByteArray click = " onclick=\"return playAudioClip('OBJ1')\"";
    const std::vector<Case> cases = {
        {"nothing", [](CFolioObj&) {}, 1, ""},
        {"anchor alone", [](CFolioObj& o) { o.SetAnchor(Anchor(QStringLiteral("top"))); }, 1, ""},
        {"disabled link",
         [](CFolioObj& o) {
             o.SetLink(UrlLink());
             o.SetLinkEnabled(0);
         },
         1, ""},
        {"link", [](CFolioObj& o) { o.SetLink(UrlLink()); }, 1,
         "<AREA SHAPE=\"RECT\" COORDS=\"50,40,10,20\" HREF=\"http://example.com/\">\r\n"},
        {"page link in HTML 3.2",
         [this](CFolioObj& o) {
             // The lambda captures the fixture because these set-up functions, unlike those of the
             // A element test, do not receive the page.
             auto link = std::make_unique<CHyperLink>();
             link->SetPage(QStringLiteral("Other"));
             link->SetDocument(&page);
             o.SetLink(std::move(link));
         },
         0, "<AREA SHAPE=\"RECT\" COORDS=\"50,40,10,20\" HREF=\"Other_32.htm\">\r\n"},
        {"sound", [](CFolioObj& o) { o.SetSound(Sound()); }, 1,
         "<AREA SHAPE=\"RECT\" COORDS=\"50,40,10,20\" HREF=\"javascript://\"" + click + ">\r\n"},
        {"link and sound",
         [](CFolioObj& o) {
             o.SetLink(UrlLink());
             o.SetSound(Sound());
         },
         1, "<AREA SHAPE=\"RECT\" COORDS=\"50,40,10,20\" HREF=\"http://example.com/\"" + click + ">\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The stored position, not normalised.
        CNamedObject o(CRect(50, 40, 10, 20), QStringLiteral("OBJ1"));
        c.setUp(o);
        EXPECT_EQ(Area(o, c.mode), c.area);
    }
}

// Keeps the four texts of each report in argument order: page title, anchor title, target,
// description. The test can then compare a whole report at once.
class CRecordingNotifier : public link_services::ILinkNotifier {
  public:
    void NotifyLinkChange(const QString& pageTitle, const QString& title, const QString& target,
                          const QString& description) override
    {
        calls.push_back({pageTitle, title, target, description});
    }
    std::vector<std::vector<QString>> calls;
};

TEST_F(ObjectHTMLTest, AnAnchorIsReportedToTheSitesListOfLinks)
{
    CRecordingNotifier notifier;
    // The service keeps a pointer to a local of this test, so it must be taken out again before
    // the test ends.
    link_services::InstallNotifier(&notifier);
    page.SetTitle(QStringLiteral("Welcome"));

    // A link without an anchor is not reported. It stays on the object below, where the count of
    // one call shows that the anchor alone made the report.
    object->SetLink(UrlLink());
    page.UpdateObjectLinks();
    EXPECT_TRUE(notifier.calls.empty());

    auto anchor = std::make_unique<CHyperLink>();
    // Page and anchor name are set separately here, not through one URL text, and the report joins
    // them as "[ PageOne ]#top".
    anchor->SetPage(QStringLiteral("PageOne"));
    anchor->SetAnchor(QStringLiteral("top"));
    anchor->SetTitle(QStringLiteral("Top of page"));
    anchor->SetDescription(QStringLiteral("Where it starts"));
    anchor->SetDocument(&page);
    object->SetAnchor(std::move(anchor));
    page.UpdateObjectLinks();
    // Uninstalled before the ASSERT, which leaves the function when it fails and would otherwise
    // leave a pointer to a destroyed notifier behind.
    link_services::InstallNotifier(nullptr);
    ASSERT_EQ(notifier.calls.size(), 1u);
    EXPECT_EQ(notifier.calls[0],
              (std::vector<QString>{QStringLiteral("Welcome"), QStringLiteral("Top of page"),
                                    QStringLiteral("[ PageOne ]#top"), QStringLiteral("Where it starts")}));
}

} // namespace
