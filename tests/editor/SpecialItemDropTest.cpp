// Dropping special gallery items on a page of a real site: the one-per-page rule, e-mail
// links, server fragments, applets, the site index and the modification date, each with
// the history steps it leaves. Dialogs and the slide-show wizard are fakes.
#include "editor/SpecialItemDrop.h"

#include "documents/FolioDoc.h"
#include "documents/SpecialItems.h"
#include "documents/WebSiteDoc.h"
#include "editor/PageSelection.h"
#include "editor/TransferData.h"
#include "editor/UndoManager.h"
#include "objects/DrawRect.h"
#include "objects/HTMLObject.h"
#include "objects/HyperLink.h"
#include "platform/Clock.h"
#include "text/RichTextEngine.h"
#include "text/TextLinkMgr.h"
#include "text/TextObject.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <memory>

using namespace special_items;

namespace {

// Stands in for the dialogs: a test sets the answers before the drop, and the fake notes what it
// was asked. The address, text and message are plain members, so they keep their values from one
// drop to the next within a test.
class CFakeDialogs : public ISpecialItemDialogs {
  public:
    bool AskEmailAddress(QString& address) override
    {
        ++asked;
        // The address is filled in even when the answer is a cancel, so the caller has to go by
        // the return value and not by an empty address.
        address = email;
        return answer;
    }
    bool AskPromptText(const QString& caption, const QString& prompt, QString& text) override
    {
        ++asked;
        seenCaption = caption;
        seenPrompt = prompt;
        text = userText;
        return answer;
    }
    bool AskCoolText(CoolTextKind kind, SCoolTextAnswers& answers) override
    {
        ++asked;
        seenKind = kind;
        // Read before anything is written: this is the colour the caller put in as the dialog's
        // starting value.
        startingBackground = answers.background;
        answers.text = coolText;
        return answer;
    }
    void ShowError(const QString& message) override { errors << message; }

    bool answer = true;
    int asked = 0;
    QString email;
    QString userText;
    QString coolText;
    QString seenCaption, seenPrompt;
    CoolTextKind seenKind = CoolTextKind::Scroll;
    COLORREF startingBackground = 0;
    QStringList errors;
};

class CFakeWizard : public ISlideShowWizard {
  public:
    bool RunSlideShowWizard(CFolioDoc&, SSlideShowAnswers& answers) override
    {
        ++runs;
        // Files are handed over even when finish is false, so a cancelled run differs from a
        // finished one by the return value alone.
        answers.files = files;
        return finish;
    }
    bool finish = true;
    int runs = 0;
    QStringList files;
};

class SpecialItemDropTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        CUndoManager::InstallAsPageHistory();
        InstallDialogs(&dialogs);
        InstallSlideShowWizard(&wizard);
        // A failed ASSERT in SetUp keeps the test body from running, so the tests can count on the
        // three pages.
        ASSERT_TRUE(site.OnNewDocument());
        for (const char* title : {"Home", "About Us", "Links"})
            ASSERT_TRUE(site.NewPage(QString::fromLatin1(title)));
        for (int i = 0; i < 3; ++i)
            Page(i).SetAutoResize(false);
        // Page 1 is the middle one of three, which gives the site index a page before and a page
        // after it to link to. The selection needs the page's document, so it is made after the
        // pages.
        selection = std::make_unique<CPageSelection>(&Page(1), nullptr);
    }
    void TearDown() override
    {
        InstallDialogs(nullptr);
        InstallSlideShowWizard(nullptr);
        // The clock is taken out here too, because ModificationDateInEnglishOnce installs one that
        // lives in its test body and is gone by now.
        clock_service::Install(nullptr);
    }

    CFolioDoc& Page(int index) { return *site.GetPageDocument(index, true); }
    // This and history() follow the selection, so they mean the middle page in these tests.
    CFolioDoc& page() { return *selection->GetDocument(); }
    CUndoManager& history() { return *CUndoManager::Of(page()); }

    // A drag of a gallery object whose type text is given, as the page receives it.
    std::unique_ptr<CTransferData> Drag(CFolioObj& gallery)
    {
        // Takes the way of a real drag: the type text is split into keyword and argument, the pair
        // is turned into a data source, and the transfer data is read back from its mime content.
        // A null result means that the keyword is not a special one.
        const GalleryKeyword parsed = ParseGalleryKeyword(gallery.GetWizardType());
        std::unique_ptr<IDataSource> source = IsSpecialItemKeyword(parsed.keyword, parsed.argument, gallery);
        if (!source)
            return nullptr;
        auto* mime = dynamic_cast<CMimeDataSource*>(source.get());
        return mime ? CreateTransferData(mime->Get()) : nullptr;
    }
    std::unique_ptr<CHTMLObject> Gallery(const QString& type, const QString& code = QString())
    {
        auto object = std::make_unique<CHTMLObject>(CRect(0, 0, 10, 10));
        object->SetWizardType(type);
        object->SetHTMLCode(code);
        return object;
    }
    bool Drop(CFolioObj& gallery, CPoint at = CPoint(50, 60))
    {
        std::unique_ptr<CTransferData> item = Drag(gallery);
        // False has two causes, a type text that makes no item and a drop that InsertSpecialItem
        // turned down; tests that need to tell them apart call Drag themselves.
        return item && InsertSpecialItem(item.get(), *selection, at);
    }
    std::vector<CFolioObj*> Named(const QString& prefix)
    {
        std::vector<CFolioObj*> found;
        // Compares by prefix, so an empty prefix would return every object. The pointers belong to
        // the page and end with their objects, so they must be fetched again after a drop that
        // replaces one.
        for (const auto& object : page().GetObjectList())
            if (object->GetWizardType().startsWith(prefix))
                found.push_back(object.get());
        return found;
    }
    CTextObject* OnlyText(const QString& name)
    {
        const std::vector<CFolioObj*> found = Named(name);
        // Null comes back both when the count is not one and when the single match is not a text,
        // so callers check the pointer before using it.
        EXPECT_EQ(found.size(), 1u);
        return found.size() == 1 ? dynamic_cast<CTextObject*>(found.front()) : nullptr;
    }

    CWebSiteDoc site;
    // Declared after the site and therefore destroyed before it, while the page it points to still
    // exists.
    std::unique_ptr<CPageSelection> selection;
    CFakeDialogs dialogs;
    CFakeWizard wizard;
};

TEST_F(SpecialItemDropTest, WholeKeywordsOnlyAndTheItemsTheyCarry)
{
    // LIN is the start of LINK and SHOW the end of SLIDESHOW; neither part is enough.
    auto lin = Gallery("LIN");
    EXPECT_EQ(Drag(*lin), nullptr);
    auto show = Gallery("SHOW x");
    EXPECT_EQ(Drag(*show), nullptr);

    auto mod = Gallery("MODDATE");
    std::unique_ptr<CTransferData> item = Drag(*mod);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetKind(), 7);
    // MODDATE travels as a bare keyword without an object; the text line is made when the drop
    // arrives.
    EXPECT_EQ(item->GetObject(), nullptr);
    EXPECT_EQ(item->GetFirstString(), "MODDATE");

    // Blanks around the keyword are dropped and its case is ignored. The item names the
    // one-per-page command first and then the name to look for on the page.
    auto date = Gallery("  date  ");
    item = Drag(*date);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetString(0), "ADDONLYONEOBJ");
    EXPECT_EQ(item->GetString(1), "DATE");
    EXPECT_NE(item->GetObject(), nullptr);
    // The rectangle has the size of the gallery object but starts at (0, 0), since the drop point
    // decides the place.
    EXPECT_EQ(item->GetRect(), CRect(0, 0, date->GetBounds(false).Width(), date->GetBounds(false).Height()));
}

TEST_F(SpecialItemDropTest, OneDateAndOneTimePerPage)
{
    auto date = Gallery("DATE");
    auto time = Gallery("time");
    // Counting from here leaves out whatever steps the setup may have made.
    const int steps = history().GetCount();
    ASSERT_TRUE(Drop(*date, CPoint(10, 20)));
    EXPECT_EQ(history().GetCount(), steps + 1);
    EXPECT_EQ(history().GetUndoName(), "Add From Gallery");
    CFolioObj* first = page().GetObjectList().back().get();
    EXPECT_EQ(first->GetBounds(false).TopLeft(), CPoint(10, 20));

    EXPECT_FALSE(Drop(*date, CPoint(100, 100)));
    EXPECT_EQ(page().GetObjectList().size(), 1u);
    EXPECT_EQ(history().GetCount(), steps + 1);
    // The refused drop is not silent: it selects the object already on the page, so the user sees
    // what stood in the way.
    ASSERT_EQ(selection->GetCount(), 1);
    EXPECT_EQ(selection->GetList().items.front(), first);

    // DATE and TIME are searched for by their own names, so the one does not block the other.
    EXPECT_TRUE(Drop(*time));
    EXPECT_EQ(page().GetObjectList().size(), 2u);
}

TEST_F(SpecialItemDropTest, EmptyPrefixMatchesEveryObject)
{
    auto any = Gallery("ADDONLYONEOBJ");
    // Without an argument the name to look for is empty. The page has no objects yet, so nothing
    // matches and the drop goes through.
    EXPECT_TRUE(Drop(*any));
    page().AddObject(std::make_unique<CDrawRect>(CRect(0, 0, 5, 5)));
    EXPECT_FALSE(Drop(*any));
    EXPECT_EQ(page().GetObjectList().size(), 2u);
    // Every type text starts with the empty text, so the plain rectangle matches as well, and the
    // refusal selects both objects.
    EXPECT_EQ(selection->GetCount(), 2);
}

TEST_F(SpecialItemDropTest, EmailLinks)
{
    struct SCase {
        const char* typed;
        const char* url;
    };
    // An address without the scheme gets it put in front, one that has it in any case stays as
    // typed, and an empty one still makes a link. The three drops go on the same page, so e-mail
    // links have no one-per-page rule.
    for (const SCase& c :
         {SCase{"a@b", "mailto:a@b"}, SCase{"MAILTO:a@b", "MAILTO:a@b"}, SCase{"", "mailto:"}}) {
        dialogs.email = QString::fromLatin1(c.typed);
        auto email = Gallery("EMAIL");
        ASSERT_TRUE(Drop(*email)) << c.typed;
        CFolioObj* added = page().GetObjectList().back().get();
        ASSERT_NE(added->GetLink(), nullptr);
        EXPECT_EQ(added->GetLink()->GetURL(), c.url);
        EXPECT_EQ(history().GetUndoName(), "Add From Gallery");
    }
    // The address is still the empty one of the last case, which was placed; the cancel alone
    // makes the difference.
    dialogs.answer = false;
    auto email = Gallery("EMAIL");
    const std::size_t count = page().GetObjectList().size();
    EXPECT_FALSE(Drop(*email));
    EXPECT_EQ(page().GetObjectList().size(), count);
}

TEST_F(SpecialItemDropTest, ServerFragments)
{
    page().SetPageTitle(QStringLiteral("My Home Page"));
    // The part between the @ signs becomes the dialog's caption and the part between the ^ signs
    // its prompt; the rest is the HTML. The blanks at both ends of that rest are there to be
    // trimmed.
    const QString code = QStringLiteral("@Your name@^Type your name^ <b>$username$</b> on $pagename$ ");
    dialogs.userText = QStringLiteral("Ann");

    // An empty value prompts every time and keeps the type text.
    auto open = Gallery("SERVER", code);
    ASSERT_TRUE(Drop(*open));
    ASSERT_TRUE(Drop(*open));
    EXPECT_EQ(dialogs.asked, 2);
    EXPECT_EQ(dialogs.seenCaption, "Your name");
    EXPECT_EQ(dialogs.seenPrompt, "Type your name");
    auto* added = dynamic_cast<CHTMLObject*>(page().GetObjectList().back().get());
    ASSERT_NE(added, nullptr);
    // The typed text replaces $username$, and the page title replaces $pagename$ with its spaces
    // turned into underscores.
    EXPECT_EQ(added->GetHTML(), "<b>Ann</b> on My_Home_Page");
    EXPECT_EQ(added->GetWizardType(), "SERVER");

    // A value marks the copies: the second drop finds the first.
    auto once = Gallery("SERVER COUNTER", code);
    ASSERT_TRUE(Drop(*once));
    EXPECT_EQ(page().GetObjectList().back()->GetWizardType(), "COUNTER");
    EXPECT_FALSE(Drop(*once));
    // Three and not four: the search for an existing copy comes before the dialog, so a refused
    // drop asks nothing.
    EXPECT_EQ(dialogs.asked, 3);
}

TEST_F(SpecialItemDropTest, TextEffectsAskAndPlace)
{
    // Set before the drop, because the dialog is to open with the page's own background colour.
    Page(1).SetBackgroundColor(RGB(0, 0, 128));
    auto scroll = Gallery("SCROLLLEFT", QStringLiteral("<applet code=Scroll.class INSERTPARAMS</applet>"));
    dialogs.coolText = QStringLiteral("One\n\nTwo");
    const int steps = history().GetCount();
    ASSERT_TRUE(Drop(*scroll, CPoint(30, 40)));
    EXPECT_EQ(dialogs.startingBackground, RGB(0, 0, 128));
    EXPECT_EQ(history().GetCount(), steps + 1);
    auto* added = dynamic_cast<CHTMLObject*>(page().GetObjectList().back().get());
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetPosition().TopLeft(), CPoint(30, 40));
    // The three lines of "One", nothing and "Two" count as two: the empty line is left out. The
    // run of blanks is part of the text compared.
    EXPECT_TRUE(added->GetHTML().contains("TextCount     value=2"));
    EXPECT_FALSE(added->GetHTML().contains("INSERTPARAMS"));

    // Nothing typed: nothing placed.
    dialogs.coolText = QStringLiteral("\n\n");
    auto fade = Gallery("TRACKFADE", QStringLiteral("<applet INSERTPARAMS</applet>"));
    EXPECT_FALSE(Drop(*fade));
    // The fake starts with Scroll, so this value shows that the dialog did come up for the second
    // item and that the drop ended after its answer.
    EXPECT_EQ(dialogs.seenKind, CoolTextKind::TrackFade);
    EXPECT_EQ(history().GetCount(), steps + 1);
}

TEST_F(SpecialItemDropTest, SlideShowWithoutAcceptedPicturesAddsNothing)
{
    auto show = Gallery("SLIDESHOW", QStringLiteral("<applet INSERTPARAMS</applet>"));
    // The wizard finishes with one file that does not exist, so no picture is left to show; that
    // gives one error message and neither an object nor a history step.
    wizard.files = {QStringLiteral("/nonexistent/a.jpg")};
    const int steps = history().GetCount();
    EXPECT_FALSE(Drop(*show));
    EXPECT_EQ(wizard.runs, 1);
    EXPECT_EQ(dialogs.errors.size(), 1);
    EXPECT_EQ(history().GetCount(), steps);
    EXPECT_TRUE(page().GetObjectList().empty());

    wizard.finish = false;
    EXPECT_FALSE(Drop(*show));
    // Still one message: leaving the wizard is no error, and the files it handed over are not
    // looked at.
    EXPECT_EQ(dialogs.errors.size(), 1);
}

TEST_F(SpecialItemDropTest, SiteIndexOfThreePagesOnThePageInTheMiddle)
{
    auto link = Gallery("LINK");
    ASSERT_TRUE(Drop(*link));
    CTextObject* index = OnlyText(kSiteIndexName);
    ASSERT_NE(index, nullptr);
    CRichTextEngine& engine = *index->GetEditCtrl();
    // Trimmed, so a paragraph mark at the end of the engine's text does not matter.
    EXPECT_EQ(engine.GetText().trimmed(), "Home | About Us | Links");
    // The drop point (50, 60) plays no part. The index keeps 72 free on the left and on the right,
    // hence the page width less 144, and on an empty page it starts at 36.
    EXPECT_EQ(index->GetPosition().left, 72);
    EXPECT_EQ(index->GetPosition().top, 36);
    EXPECT_EQ(index->GetPosition().Width(), page().GetPageSize().cx - 144);

    // Titles 1 and 3 link to their pages, title 2 does not.
    CTextLinkMgr& links = *index->GetLinkMgr();
    // Positions count from 0 with the end left out: Home is 0 to 4, a separator of three 4 to 7,
    // About Us 7 to 15, another separator 15 to 18, Links 18 to 23. The count is an ASSERT because
    // GetAt(1) below needs two links.
    ASSERT_EQ(links.GetCount(), 2);
    EXPECT_EQ(links.GetAt(0)->m_cpMin, 0);
    EXPECT_EQ(links.GetAt(0)->m_cpMax, 4);
    EXPECT_EQ(links.GetAt(0)->GetLink()->GetPage(), site.GetPageStorageName(0));
    EXPECT_EQ(links.GetAt(1)->m_cpMin, 18);
    EXPECT_EQ(links.GetAt(1)->m_cpMax, 23);
    EXPECT_EQ(links.GetAt(1)->GetLink()->GetPage(), site.GetPageStorageName(2));

    // Separators are black and plain, also right after a linked title.
    CHARFORMAT separator;
    engine.GetCharFormat(4, 7, separator);
    EXPECT_EQ(separator.crTextColor, RGB(0, 0, 0));
    EXPECT_EQ(separator.dwEffects & (CFE_UNDERLINE | CFE_LINK), 0u);
    PARAFORMAT paragraph;
    // GetParaFormat takes no range and reads at the selection, so the caret is put into the index
    // first.
    engine.SetSel(0, 0);
    engine.GetParaFormat(paragraph);
    EXPECT_EQ(paragraph.wAlignment, PFA_CENTER);
    // A placed index is not left selected, unlike the object found by a refused one-per-page drop.
    EXPECT_EQ(selection->GetCount(), 0);
}

TEST_F(SpecialItemDropTest, SiteIndexWidthPlaceAndReplacement)
{
    struct SCase {
        int pageWidth;
        int width;
    };
    // The width is the page width less 144 but not below 288: 400 gives 256 and is raised to 288,
    // 576 gives 432, and 300 gives 156 and is raised as well.
    for (const SCase& c : {SCase{400, 288}, SCase{576, 432}, SCase{300, 288}}) {
        // The smallest page size goes down first so that a width of 300 is accepted; the ASSERT
        // below confirms it.
        page().SetMinPageSize(200, 200);
        page().SetPageSize(c.pageWidth, 600);
        ASSERT_EQ(page().GetPageSize().cx, c.pageWidth);
        CSiteIndexUpdater updater(*selection);
        ASSERT_TRUE(updater.Run());
        EXPECT_EQ(updater.GetWidth(), c.width) << c.pageWidth;
    }

    // Below the lowest object of a page without an index.
    CFolioDoc& other = Page(2);
    other.AddObject(std::make_unique<CDrawRect>(CRect(10, 10, 50, 120)));
    other.AddObject(std::make_unique<CDrawRect>(CRect(10, 30, 50, 200)));
    // Drop() works on the fixture's selection, which is on page 1, so this page gets a selection
    // of its own and InsertSpecialItem is called directly.
    CPageSelection otherSelection(&other, nullptr);
    auto link = Gallery("LINK");
    std::unique_ptr<CTransferData> item = Drag(*link);
    ASSERT_TRUE(InsertSpecialItem(item.get(), otherSelection, CPoint(0, 0)));
    CFolioObj* made = other.GetObjectList().back().get();
    // The lowest bottom edge on the page is 200, not the 120 of the first rectangle, and the index
    // starts 36 below it: 236.
    EXPECT_EQ(made->GetPosition().top, 236);

    // A new page, then a second drop: one index, at the old top, naming four pages.
    made->MoveTopLeftTo(CPoint(72, 300));
    ASSERT_TRUE(site.NewPage(QStringLiteral("News")));
    // Taken after the move and the new page, so the difference below is the second drop alone.
    const int steps = CUndoManager::Of(other)->GetCount();
    item = Drag(*link);
    ASSERT_TRUE(InsertSpecialItem(item.get(), otherSelection, CPoint(0, 0)));
    // The drop replaces the object that made points to, so the index is looked up by name from
    // here on.
    int indexes = 0;
    for (const auto& object : other.GetObjectList())
        if (object->GetWizardType() == QLatin1String(kSiteIndexName)) {
            ++indexes;
            EXPECT_EQ(object->GetPosition().top, 300);
            auto* text = dynamic_cast<CTextObject*>(object.get());
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(text->GetEditCtrl()->GetText().trimmed(), "Home | About Us | Links | News");
        }
    EXPECT_EQ(indexes, 1);
    // The old one went as one Clear step, the new one came as another.
    EXPECT_EQ(CUndoManager::Of(other)->GetCount(), steps + 2);
    EXPECT_EQ(CUndoManager::Of(other)->GetUndoName(), "Insert text object");
    // The steps come back in reverse: the first Undo takes the new index away and the second
    // returns the old one, at 300, beside the two rectangles.
    CUndoManager::Of(other)->Undo();
    CUndoManager::Of(other)->Undo();
    EXPECT_EQ(other.GetObjectList().back()->GetPosition().top, 300);
    EXPECT_EQ(other.GetObjectList().size(), 3u);
}

TEST_F(SpecialItemDropTest, ModificationDateInEnglishOnce)
{
    // A QLocale made without arguments is a copy of the current default, kept here to be put back
    // at the end. With German as the default, English day and month names show that the line does
    // not follow the locale.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Noon UTC keeps the local date on the 7th for zones from 12 hours behind to 11 ahead.
    CFixedClock clock(QDateTime(QDate(2001, 3, 7), QTime(12, 0), Qt::UTC));
    clock_service::Install(&clock);

    auto mod = Gallery("MODDATE");
    ASSERT_TRUE(Drop(*mod));
    CTextObject* line = OnlyText(kModDateName);
    ASSERT_NE(line, nullptr);
    CRichTextEngine& engine = *line->GetEditCtrl();
    EXPECT_EQ(engine.GetText().trimmed(), "This page last modified on Wednesday, March 07, 2001");
    CHARFORMAT format;
    engine.GetCharFormat(0, 10, format);
    // Character heights are in twips, 20 to a point, so 160 is 8 points.
    EXPECT_EQ(format.yHeight, 160);
    const int top = line->GetPosition().top;

    // A site index beside it is left alone, and the date does not move it.
    auto link = Gallery("LINK");
    ASSERT_TRUE(Drop(*link));
    CFolioObj* index = Named(kSiteIndexName).front();
    EXPECT_GT(index->GetPosition().top, top);

    // One day later the line has to be replaced: still one object, now with the new date, at the
    // old top although the index has since come in below it.
    clock.Set(QDateTime(QDate(2001, 3, 8), QTime(12, 0), Qt::UTC));
    ASSERT_TRUE(Drop(*mod));
    // Fetched again, because the pointer from the first drop belongs to the line that was
    // replaced.
    line = OnlyText(kModDateName);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetPosition().top, top);
    EXPECT_TRUE(line->GetEditCtrl()->GetText().contains("Thursday, March 08, 2001"));
    EXPECT_EQ(Named(kSiteIndexName).size(), 1u);
    QLocale::setDefault(saved);
}

} // namespace
