// The Web Extras tab of the shipped content, in the running program: each special item,
// dragged from the gallery bar's own contents onto a page window, does what its keyword
// says; the site built from those drops works in headless Chromium (the site index opens
// every page, the slide show advances, each text effect shows its text, the server
// fragments show their user's text and no placeholder). With LATTICA_SAVE_SHOTS set, the
// tab and the page are written there.
#include "AppTestSupport.h"

#include "app/AppCommands.h"
#include "app/ui/GalleryBar.h"
#include "app/ui/MainFrame.h"
#include "app/ui/PageListBar.h"
#include "documents/FolioDoc.h"
#include "documents/SpecialItems.h"
#include "documents/WebSiteDoc.h"
#include "documents/ui/SpecialItemDialogs.h"
#include "editor/SpecialItemDrop.h"
#include "editor/TransferData.h"
#include "editor/UndoManager.h"
#include "editor/ui/FolioView.h"
#include "gallery/FolderContents.h"
#include "gallery/ui/Browser.h"
#include "gallery/ui/BrowserHost.h"
#include "imaging/LeadBitmap.h"
#include "objects/HTMLObject.h"
#include "objects/HyperLink.h"
#include "platform/Clock.h"
#include "support/HeadlessChromium.h"
#include "text/RichTextEngine.h"
#include "text/TextObject.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

using namespace app_test;
using namespace app_commands;
using namespace special_items;

namespace {

// Answers the special items' dialogs and the slide-show wizard, and records what asked.
class CAnsweringDialogs : public ISpecialItemDialogs, public ISlideShowWizard {
  public:
    // The object answers from construction to destruction, so a test only has to keep it in scope
    // while it drops items.
    CAnsweringDialogs()
    {
        InstallDialogs(this);
        InstallSlideShowWizard(this);
    }
    ~CAnsweringDialogs() override
    {
        // Both registrations are cleared, or they would point to a destroyed object after the
        // test.
        InstallDialogs(nullptr);
        InstallSlideShowWizard(nullptr);
    }
    // A copy would clear the registrations of the original when it was destroyed.
    CAnsweringDialogs(const CAnsweringDialogs&) = delete;
    CAnsweringDialogs& operator=(const CAnsweringDialogs&) = delete;

    bool AskEmailAddress(QString& address) override
    {
        asked << QStringLiteral("email");
        // Given without "mailto:", so the prefix found on the link later must have been added by
        // the program.
        address = QStringLiteral("jane@example.com");
        return true;
    }
    bool AskPromptText(const QString& caption, const QString& prompt, QString& text) override
    {
        // The caption is recorded with the question, the longer prompt text apart from it, so that
        // the order of dialogs can be compared exactly.
        asked << QStringLiteral("prompt ") + caption;
        prompts << prompt;
        text = userText;
        return true;
    }
    bool AskCoolText(CoolTextKind kind, SCoolTextAnswers& answers) override
    {
        // The number of the kind shows that each effect asked for its own dialog.
        asked << QStringLiteral("cool %1").arg(int(kind));
        // Two lines, because the browser check accepts either one as the text on show.
        answers.text = QStringLiteral("Hello Web\nSecond line");
        answers.background = RGB(0, 0, 128);
        answers.textColor = RGB(255, 255, 0);
        return true;
    }
    // No drop here is expected to report an error, so a message fails the test.
    void ShowError(const QString& message) override { ADD_FAILURE() << message.toStdString(); }
    bool RunSlideShowWizard(CFolioDoc&, SSlideShowAnswers& answers) override
    {
        asked << QStringLiteral("slides");
        // The automatic mode lets the slides advance without a click, which the two browser runs
        // rely on.
        answers.mode = kSlidesAutomatic;
        answers.files = pictures;
        return true;
    }

    QStringList asked;
    QStringList prompts;
    // Handed out by the next prompt, so a test sets it before the drop.
    QString userText;
    QStringList pictures;
};

// Plays the user's part: finds the tab in the gallery bar, drops its items on a page view and
// makes pictures to use. OpenTab must come first, as it keeps the browser that Drop passes to the
// item.
class WebExtrasTabTest : public BuiltContentTest {
  protected:
    // The tab selected, its contents showing.
    CFolderContents* OpenTab()
    {
        const int index = FindTab(QStringLiteral("Web Extras"));
        EXPECT_GE(index, 0);
        // EXPECT does not leave the function, and ASSERT cannot be used in one that returns a
        // value, so the failure returns here.
        if (index < 0)
            return nullptr;
        Bar().Tabs().SelectTab(index);
        Settle();
        m_browser = dynamic_cast<CGalleryBrowser*>(Bar().Tabs().GetBrowser(index));
        // Null when the browser or its contents are of another kind; the tests assert on it.
        return m_browser ? dynamic_cast<CFolderContents*>(&m_browser->Host().Contents()) : nullptr;
    }
    // The gallery item whose type text is the text.
    CFolioObj* Item(CFolderContents& contents, const QString& type)
    {
        for (int i = 0; i < contents.GetItemCount(); ++i)
            if (contents.GetItemObject(i)->GetWizardType() == type)
                return contents.GetItemObject(i);
        ADD_FAILURE() << "no item " << type.toStdString();
        return nullptr;
    }
    // The item dragged from the gallery and dropped on the view at the window point.
    bool Drop(CFolderContents& contents, const QString& type, CFolioView& view, const CPoint& at)
    {
        CFolioObj* item = Item(contents, type);
        if (!item)
            return false;
        // The same steps as a drag but without the mouse: the item makes its data source and the
        // view receives the data through OnDrop. The source is held here until the drop is over.
        std::unique_ptr<IDataSource> source = item->CreateDataSource(m_browser, 0);
        auto* mime = dynamic_cast<CMimeDataSource*>(source.get());
        EXPECT_NE(mime, nullptr) << type.toStdString();
        // False covers both a source of another kind and a drop that the view did not take.
        return mime && view.OnDrop(mime->Get(), kDropEffectCopy, at);
    }
    QString Picture(const QString& name, int width, int height, QRgb colour)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(colour);
        CLeadBitmap bitmap;
        EXPECT_EQ(bitmap.FromImage(image, 24), CLeadBitmap::kSuccess);
        // Saved into the test's own folder, and the full path is returned for the wizard's file
        // list.
        EXPECT_EQ(bitmap.Save(Path(name), CLeadBitmap::kFormatJpeg, 24, 0), CLeadBitmap::kSuccess);
        return Path(name);
    }

    CGalleryBrowser* m_browser = nullptr;
};

// The pointers are borrowed from the page. A drop may replace an object, as the site index does,
// so the list is fetched again after each drop.
std::vector<CFolioObj*> Typed(CFolioDoc& page, const QString& type)
{
    std::vector<CFolioObj*> found;
    for (const auto& object : page.GetObjectList())
        if (object->GetWizardType() == type)
            found.push_back(object.get());
    return found;
}

QString TextOf(CFolioObj* object)
{
    auto* text = dynamic_cast<CTextObject*>(object);
    // Empty for a null object, an object that is not text and a text without an edit control, so a
    // comparison fails instead of crashing.
    return text && text->GetEditCtrl() ? text->GetEditCtrl()->GetText().trimmed() : QString();
}

// Chromium's DOM of the address after the page ran for the time (virtual).
QString DumpDom(const QString& chromium, const QString& profile, const QString& address, int ms)
{
    // With a virtual time budget Chromium runs the page's timers ahead without waiting, so ten
    // seconds of a page take far less.
    return QString::fromUtf8(RunHeadlessChromium(
        chromium, profile, {QStringLiteral("--virtual-time-budget=%1").arg(ms), QStringLiteral("--dump-dom")},
        address));
}

// Written into a copy of the built page: after the time, what the page shows — its links,
// the slide shown, each effect's text, the date and time, the server fragments' values
// and the visible text — one "name|value" line each.
const char* const kProbeScript = R"(<SCRIPT>
window.addEventListener("load", function () {
  setTimeout(function () {
    var lines = [];
    document.querySelectorAll("a[href]").forEach(function (a) {
      lines.push("link|" + a.textContent.replace(/\s+/g, " ").trim() + "|" + a.href);
    });
    document.querySelectorAll(".lattica-applet").forEach(function (box) {
      var text = box.querySelector(".lattica-text");
      lines.push("applet|" + box.className + "|" + (box.getAttribute("data-slide") || "") + "|" +
                 (text ? text.textContent : ""));
    });
    document.querySelectorAll(".lattica-date, .lattica-time").forEach(function (e) {
      lines.push(e.className + "|" + e.innerText.trim());
    });
    document.querySelectorAll(".lattica-counter img").forEach(function (e) {
      lines.push("counter|" + e.getAttribute("src"));
    });
    document.querySelectorAll(".lattica-guestbook input").forEach(function (e) {
      lines.push("guestbook|" + e.name + "|" + e.value);
    });
    lines.push("text|" + document.body.innerText.replace(/\s+/g, " "));
    var pre = document.createElement("pre");
    pre.id = "probe";
    pre.textContent = lines.join("\n");
    document.body.appendChild(pre);
  }, window.PROBE_AFTER);
});
</SCRIPT>
)";

// Drops every item of the tab on the third page and checks the objects it leaves there, then
// builds the site and reads the page in Chromium at two moments. The later part depends on the
// earlier drops: titles, user names and pictures chosen here come back in the built page.
TEST_F(WebExtrasTabTest, EachItemDroppedOnAPageDoesWhatItsKeywordSays)
{
    // The date line takes its day from the clock, so the day is fixed. The clock is declared
    // before the override that refers to it and therefore outlives it.
    CFixedClock clock(QDateTime(QDate(2001, 3, 7), QTime(12, 0), Qt::UTC));
    CClockOverride fixed(clock);
    CAnsweringDialogs answers;
    // The first picture is the wider and the second the taller, so the size of the slide show
    // tells whether both were measured.
    answers.pictures = {Picture("one.jpg", 120, 80, qRgb(200, 0, 0)),
                        Picture("two.jpg", 100, 90, qRgb(0, 0, 200))};

    ASSERT_TRUE(StartShown());
    Frame().RunCommand(kFileNew);
    // The new site has one page; two more make three, and the last one added is the active page.
    Frame().RunCommand(kNewPage);
    Frame().RunCommand(kNewPage);
    Settle();
    CWebSiteDoc& site = Frame().GetWebSiteDoc();
    ASSERT_EQ(site.GetPageCount(), 3);
    // Renamed as the page list renames them.
    const auto rename = [&](int index, const char* title) {
        // Emits the list's own signal, as the end of a label edit would. The ASSERT below leaves
        // only this lambda, not the test.
        emit Frame().PageListBar().List()->LabelEdited(index, QString::fromLatin1(title));
        Settle();
        ASSERT_EQ(site.GetPageTitle(index), QString::fromLatin1(title));
    };
    rename(0, "Home");
    rename(1, "About Us");
    rename(2, "Our Photos");
    CFolioView* view = Frame().GetActiveFolioView();
    ASSERT_NE(view, nullptr);
    CFolioDoc& page = *view->GetDocument();
    // The drops go to "Our Photos"; its name returns in the counter's file name and in the guest
    // book's fields.
    ASSERT_EQ(site.GetPageTitle(site.FindPageIndexOfDocument(&page)), QStringLiteral("Our Photos"));
    // Tall enough to place the items one below another.
    page.SetPageSize(640, 1400);

    CFolderContents* contents = OpenTab();
    ASSERT_NE(contents, nullptr);
    // Thirteen items: the first six below, from LINK to EMAIL, then five text effects and two
    // server fragments. Each of them is dropped.
    ASSERT_EQ(contents->GetItemCount(), 13);
    // Each item says what it does when the pointer rests on it.
    for (int i = 0; i < contents->GetItemCount(); ++i) {
        QString tip;
        EXPECT_TRUE(contents->GetTooltip(tip, i, 0)) << i;
        EXPECT_EQ(tip, contents->GetItemObject(i)->GetWizardPrompt()) << i;
    }
    CUndoManager& history = *CUndoManager::Of(page);
    // Checks the latest undo step and returns the single object of the type. It must run right
    // after the drop, before another step changes the undo name.
    const auto added = [&](const QString& type) {
        EXPECT_EQ(history.GetUndoName(), QStringLiteral("Add From Gallery")) << type.toStdString();
        const std::vector<CFolioObj*> found = Typed(page, type);
        EXPECT_EQ(found.size(), 1u) << type.toStdString();
        return found.empty() ? nullptr : found.front();
    };

    // LINK: the site index, in place of the old one on a second drop.
    ASSERT_TRUE(Drop(*contents, "LINK", *view, CPoint(10, 10)));
    // The object is stored under the site index's own name, not under LINK, so it is looked up by
    // that name.
    ASSERT_EQ(Typed(page, kSiteIndexName).size(), 1u);
    EXPECT_EQ(TextOf(Typed(page, kSiteIndexName).front()), "Home | About Us | Our Photos");
    // The new title proves that the second drop wrote the index again instead of keeping the old
    // one.
    rename(0, "Welcome");
    ASSERT_TRUE(Drop(*contents, "LINK", *view, CPoint(10, 10)));
    ASSERT_EQ(Typed(page, kSiteIndexName).size(), 1u);
    EXPECT_EQ(TextOf(Typed(page, kSiteIndexName).front()), "Welcome | About Us | Our Photos");

    // MODDATE: the date line of the drop's day.
    ASSERT_TRUE(Drop(*contents, "MODDATE", *view, CPoint(10, 10)));
    ASSERT_EQ(Typed(page, kModDateName).size(), 1u);
    // The expected text comes from the same function, so this checks the day and not the wording.
    EXPECT_EQ(TextOf(Typed(page, kModDateName).front()), ModDateText(QDate(2001, 3, 7)));

    // DATE twice gives one object; TIME beside it is one of its own.
    ASSERT_TRUE(Drop(*contents, "DATE", *view, CPoint(20, 140)));
    ASSERT_NE(added("DATE"), nullptr);
    // The result is not tested: what counts is that the page still has one DATE.
    Drop(*contents, "DATE", *view, CPoint(200, 140));
    EXPECT_EQ(Typed(page, "DATE").size(), 1u);
    ASSERT_TRUE(Drop(*contents, "TIME", *view, CPoint(200, 140)));
    ASSERT_NE(added("TIME"), nullptr);

    // SLIDESHOW: the wizard's pictures attached, the parameters in place of the token.
    ASSERT_TRUE(Drop(*contents, "SLIDESHOW", *view, CPoint(20, 200)));
    auto* show = dynamic_cast<CHTMLObject*>(added("SLIDESHOW"));
    ASSERT_NE(show, nullptr);
    // One file more than the two pictures the wizard gave.
    EXPECT_EQ(show->GetAttachedFiles().size(), 3);
    EXPECT_FALSE(show->GetHTML().contains(QLatin1String(kInsertParamsToken)));
    EXPECT_TRUE(show->GetHTML().contains(QStringLiteral("NumImages")));
    // The widest by the tallest: 120 from the first picture and 90 from the second.
    EXPECT_EQ(show->GetPosition().Width(), 120);
    EXPECT_EQ(show->GetPosition().Height(), 90);

    // EMAIL: the address asked for through the dialog, linked with "mailto:".
    ASSERT_TRUE(Drop(*contents, "EMAIL", *view, CPoint(300, 200)));
    CFolioObj* mail = added("EMAIL");
    ASSERT_NE(mail, nullptr);
    ASSERT_NE(mail->GetLink(), nullptr);
    EXPECT_EQ(mail->GetLink()->GetURL(), QStringLiteral("mailto:jane@example.com"));

    // The text effects: each its own dialog, the object sized to the text.
    const struct {
        const char* keyword;
        CoolTextKind kind;
    } effects[] = {{"SCROLLLEFT", CoolTextKind::Scroll},
                   {"TRACKER", CoolTextKind::Tracker},
                   {"TRACKFADE", CoolTextKind::TrackFade},
                   {"COALESCE", CoolTextKind::Coalesce},
                   {"COALESCEMULTI", CoolTextKind::CoalesceMulti}};
    int top = 320;
    for (const auto& effect : effects) {
        // Cleared for each effect, so that the list must hold exactly one question of the right
        // kind.
        answers.asked.clear();
        ASSERT_TRUE(Drop(*contents, effect.keyword, *view, CPoint(20, top))) << effect.keyword;
        EXPECT_EQ(answers.asked, QStringList{QStringLiteral("cool %1").arg(int(effect.kind))})
            << effect.keyword;
        auto* applet = dynamic_cast<CHTMLObject*>(added(effect.keyword));
        ASSERT_NE(applet, nullptr);
        EXPECT_FALSE(applet->GetHTML().contains(QLatin1String(kInsertParamsToken))) << effect.keyword;
        EXPECT_TRUE(applet->GetHTML().contains(QStringLiteral("Hello Web"))) << effect.keyword;
        // Each effect is dropped 20 below the bottom of the one before, since their heights depend
        // on the text.
        top = applet->GetPosition().bottom + 20;
    }

    // SERVER: the prompt of the fragment's header, the placeholders filled, one to a page.
    answers.asked.clear();
    answers.userText = QStringLiteral("jane");
    ASSERT_TRUE(Drop(*contents, "SERVER COUNTER", *view, CPoint(20, top)));
    // The caption comes from the fragment, so it names the counter although the same dialog serves
    // both fragments.
    EXPECT_EQ(answers.asked, QStringList{QStringLiteral("prompt Hit Counter")});
    EXPECT_FALSE(answers.prompts.back().isEmpty());
    // On the page the type is COUNTER, without the SERVER word of the gallery item.
    auto* counter = dynamic_cast<CHTMLObject*>(added("COUNTER"));
    ASSERT_NE(counter, nullptr);
    // The user's text and the page title are joined, with the blank turned into an underscore:
    // "jane" and "Our Photos" give jane_Our_Photos.dat.
    EXPECT_TRUE(counter->GetHTML().contains(QStringLiteral("df=jane_Our_Photos.dat")))
        << counter->GetHTML().toStdString();
    EXPECT_FALSE(counter->GetHTML().contains(QLatin1Char('^')));
    Drop(*contents, "SERVER COUNTER", *view, CPoint(20, top));
    EXPECT_EQ(Typed(page, "COUNTER").size(), 1u);
    // Still one question: the second counter is turned down before the user is asked.
    EXPECT_EQ(answers.asked.size(), 1);
    // A name with a blank, which must reach the guest book as it was typed.
    answers.userText = QStringLiteral("Jane Doe");
    ASSERT_TRUE(Drop(*contents, "SERVER GUESTBOOK", *view, CPoint(20, top + 60)));
    EXPECT_EQ(answers.asked.last(), QStringLiteral("prompt Guest Book"));
    auto* guests = dynamic_cast<CHTMLObject*>(added("GUESTBOOK"));
    ASSERT_NE(guests, nullptr);
    for (CHTMLObject* fragment : {counter, guests})
        EXPECT_FALSE(QRegularExpression(QStringLiteral("\\$[a-z]+\\$")).match(fragment->GetHTML()).hasMatch())
            << fragment->GetHTML().toStdString();

    if (const QString shots = ShotsFolder(); !shots.isEmpty()) {
        Frame().resize(1024, 900);
        Frame().PageWindows().back()->showMaximized();
        Settle();
        EXPECT_TRUE(Frame().grab().save(shots + QStringLiteral("/web-extras-dropped.png")));
        // The page is taller than the window, so a second picture shows its lower end.
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        Settle();
        EXPECT_TRUE(Frame().grab().save(shots + QStringLiteral("/web-extras-dropped-lower.png")));
    }

    // The site built and run in Chromium.
    const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    // The skip ends the test here; the checks on the page's objects have already run.
    if (chromium.isEmpty())
        GTEST_SKIP() << "chromium is not installed: the built site is not checked in a browser";
    const QString out = Path(QStringLiteral("site"));
    site.SetBuildHTML32(false);
    ASSERT_EQ(site.BuildWebSite(false, out), CWebSiteDoc::kBuildSucceeded)
        << site.GetErrorText().toStdString();
    const int own = site.FindPageIndexOfDocument(&page);
    // The name of the built file is asked of the site by way of the page's storage name, so the
    // test does not depend on how files are named.
    const QString built = QDir(out).filePath(site.GetPageFileName(site.GetPageStorageName(own), 1));
    QByteArray html = ReadFile(built);
    ASSERT_FALSE(html.isEmpty()) << built.toStdString();
    const auto probe = [&](int afterMs) {
        // The delay is set in a script of its own ahead of the probe, which reads it when the page
        // has loaded.
        const QByteArray script = QByteArray("<SCRIPT>window.PROBE_AFTER = ") + QByteArray::number(afterMs) +
                                  ";</SCRIPT>\r\n" + kProbeScript;
        return RunDomProbe(chromium, Path(QStringLiteral("profile")), html, script, QStringLiteral("probe"),
                           QDir(out).filePath(QStringLiteral("probe%1.htm").arg(afterMs)),
                           {QStringLiteral("--virtual-time-budget=%1").arg(afterMs + 2000)})
            .split(u'\n', Qt::SkipEmptyParts);
    };
    const QStringList early = probe(1000);
    // Far enough from the first moment for the slide show to move on by one picture.
    const QStringList later = probe(10500);
    // Returns the fields after the kind, so "link|About Us|address" gives the text and the
    // address. The bar in the comparison keeps one kind from matching a longer one.
    const auto lines = [](const QStringList& all, const QString& kind) {
        QList<QStringList> found;
        for (const QString& line : all)
            if (line.startsWith(kind + QLatin1Char('|')))
                found << line.split(u'|').mid(1);
        return found;
    };

    // The site index lists every page, each other page a link that opens it.
    const QString text = lines(early, "text").value(0).join(u'|');
    SCOPED_TRACE(early.join(u'\n').toStdString());
    EXPECT_TRUE(text.contains(QStringLiteral("Welcome | About Us | Our Photos"))) << text.toStdString();
    QStringList linked;
    for (const QStringList& link : lines(early, "link")) {
        // A mail address has no page to open; it is checked on its own below.
        if (link.value(1).startsWith(QLatin1String("mailto:")))
            continue;
        linked << link.value(0);
        const QString target = DumpDom(chromium, Path(QStringLiteral("profile")), link.value(1), 2000);
        // The link must lead to the page with the link's text as its title, not merely to a file
        // that exists.
        EXPECT_TRUE(target.contains(QStringLiteral("<title>") + link.value(0) + QStringLiteral("</title>")))
            << link.value(1).toStdString() << "\n"
            << target.left(600).toStdString();
    }
    // "Our Photos" is missing because it is the page being shown, which the index names without a
    // link.
    EXPECT_EQ(linked, (QStringList{"Welcome", "About Us"}));
    // The e-mail picture's link.
    bool mailto = false;
    for (const QStringList& link : lines(early, "link"))
        mailto = mailto || link.value(1) == QLatin1String("mailto:jane@example.com");
    EXPECT_TRUE(mailto);

    // The slide show advances; every text effect shows one of its lines.
    int effectsSeen = 0;
    // The slide show uses the same kind of box as the effects, so it is left out by its class
    // name.
    for (const QStringList& applet : lines(early, "applet")) {
        if (applet.value(0).contains(QLatin1String("slides")))
            continue;
        ++effectsSeen;
    }
    EXPECT_EQ(effectsSeen, 5);
    // Checked at both moments, so an effect that went blank after a while would fail too.
    for (const QList<QStringList>& when : {lines(early, "applet"), lines(later, "applet")})
        for (const QStringList& applet : when)
            if (!applet.value(0).contains(QLatin1String("slides")))
                EXPECT_TRUE(applet.value(2) == QLatin1String("Hello Web") ||
                            applet.value(2) == QLatin1String("Second line"))
                    << applet.join(u'|').toStdString();
    QString firstSlide, laterSlide;
    for (const QStringList& applet : lines(early, "applet"))
        if (applet.value(0).contains(QLatin1String("slides")))
            firstSlide = applet.value(1);
    for (const QStringList& applet : lines(later, "applet"))
        if (applet.value(0).contains(QLatin1String("slides")))
            laterSlide = applet.value(1);
    // The fields are class, slide number and text; the slide number goes from 1 to 2 between the
    // two runs.
    EXPECT_EQ(firstSlide, "1");
    EXPECT_EQ(laterSlide, "2");

    // The date and the time are written by the visitor's browser.
    const QList<QStringList> date = lines(early, "lattica-date");
    ASSERT_EQ(date.size(), 1);
    // The browser has its own clock, not the fixed one, so only a four-digit year can be expected.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\d{4}")).match(date[0].value(0)).hasMatch())
        << date[0].value(0).toStdString();
    const QList<QStringList> time = lines(early, "lattica-time");
    ASSERT_EQ(time.size(), 1);
    // For the same reason only the form of the time is checked.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\d:\\d\\d")).match(time[0].value(0)).hasMatch())
        << time[0].value(0).toStdString();

    // The server fragments carry the user's text; no placeholder shows anywhere.
    EXPECT_EQ(lines(early, "counter").value(0).value(0), "/cgi-bin/Count.cgi?df=jane_Our_Photos.dat");
    QStringList fields;
    for (const QStringList& field : lines(early, "guestbook"))
        fields << field.value(0) + QLatin1Char('=') + field.value(1);
    // Name and value of each input in page order. The visitor's name is still empty, and the
    // button has a value but no name, hence "=Sign". The owner keeps the blank, while the page has
    // the underscore.
    EXPECT_EQ(fields, (QStringList{"owner=Jane Doe", "page=Our_Photos", "guestname=", "=Sign"}));
    EXPECT_TRUE(text.contains(QStringLiteral("Sign the guest book of Jane Doe"))) << text.toStdString();
    // The file itself is searched first, then what the browser made of it, in which scripts have
    // run.
    EXPECT_FALSE(
        QRegularExpression(QStringLiteral("\\$[A-Za-z]+\\$")).match(QString::fromUtf8(html)).hasMatch());
    EXPECT_FALSE(QRegularExpression(QStringLiteral("\\$[A-Za-z]+\\$")).match(early.join(u'\n')).hasMatch());
}

// Answers the next modal dialog once it shows: records its caption and class, lets the
// answer fill it, grabs it when a folder is given, and presses OK.
class CModalAnswer {
  public:
    // Must be created before the drop that opens the dialog: the drop does not return while the
    // dialog is up, and this timer fires inside the dialog's own event loop. One object answers
    // one dialog.
    CModalAnswer(std::function<void(QDialog&)> answer, QString shot)
        : m_answer(std::move(answer)), m_shot(std::move(shot))
    {
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // No dialog yet; the next tick, 10 ms later, looks again.
            if (!dialog)
                return;
            // Stopped before the answer runs, so that a further tick cannot answer the same dialog
            // twice.
            m_timer.stop();
            shown = QString::fromLatin1(dialog->metaObject()->className()) + QLatin1Char('|') +
                    dialog->windowTitle();
            // Filled before the picture is taken, so the picture shows the answer, and accepted
            // last, as that ends the dialog.
            m_answer(*dialog);
            if (!m_shot.isEmpty())
                EXPECT_TRUE(dialog->grab().save(m_shot));
            dialog->accept();
        });
        m_timer.start(10);
    }

    // Class and caption joined by a bar; still empty when no dialog came up.
    QString shown;

  private:
    QTimer m_timer;
    std::function<void(QDialog&)> m_answer;
    QString m_shot;
};

// The same kind of drops, now with the program's own dialogs in place of the canned answers. Each
// block creates the answer, drops one item and checks which dialog appeared; the object on the
// page is then checked for the text that was entered.
TEST_F(WebExtrasTabTest, TheProgramsOwnDialogsAskForTheEmailTheEffectsTextAndTheUsersName)
{
    ASSERT_TRUE(StartShown());
    // The frame is asked for through a function when it is needed, not stored.
    CSpecialItemDialogService service([this] { return &Frame(); });
    InstallDialogs(&service);
    // Declared after the service and so destroyed before it, which clears the registration while
    // the service still exists, also when an ASSERT leaves the test early.
    struct SUninstall {
        ~SUninstall() { InstallDialogs(nullptr); }
    } uninstall;
    Frame().RunCommand(kFileNew);
    Settle();
    CFolioView* view = Frame().GetActiveFolioView();
    ASSERT_NE(view, nullptr);
    CFolioDoc& page = *view->GetDocument();
    CFolderContents* contents = OpenTab();
    ASSERT_NE(contents, nullptr);
    const QString shots = ShotsFolder();
    const auto shot = [&](const char* name) {
        // An empty path tells the modal answer to take no picture.
        return shots.isEmpty() ? QString() : shots + QLatin1Char('/') + QLatin1String(name);
    };

    {
        // The block ends this answer before the next one starts, so its timer cannot pick up a
        // later dialog.
        CModalAnswer email(
            [](QDialog& dialog) {
                // The cast to a reference throws if another dialog came up, so the text cannot go
                // into the wrong one.
                dynamic_cast<CEmailAddressDlg&>(dialog).AddressEdit()->setText(
                    QStringLiteral("MailTo:jane@example.com"));
            },
            shot("web-extras-email-dialog.png"));
        ASSERT_TRUE(Drop(*contents, "EMAIL", *view, CPoint(20, 20)));
        // This dialog has no caption, so nothing follows the bar.
        EXPECT_EQ(email.shown, "CEmailAddressDlg|");
    }
    ASSERT_EQ(Typed(page, "EMAIL").size(), 1u);
    // An address that already has the prefix, in whatever case it was typed here, is kept and not
    // given a second one.
    EXPECT_EQ(Typed(page, "EMAIL").front()->GetLink()->GetURL(), "MailTo:jane@example.com");

    {
        CModalAnswer effect(
            [](QDialog& dialog) {
                dynamic_cast<CCoolTextDlg&>(dialog).TextEdit()->setPlainText(
                    QStringLiteral("Welcome\nto my page"));
            },
            shot("web-extras-effect-dialog.png"));
        ASSERT_TRUE(Drop(*contents, "TRACKFADE", *view, CPoint(20, 120)));
        EXPECT_EQ(effect.shown, "CCoolTextDlg|Cool Text Effects");
    }
    ASSERT_EQ(Typed(page, "TRACKFADE").size(), 1u);
    const QString code = dynamic_cast<CHTMLObject*>(Typed(page, "TRACKFADE").front())->GetHTML();
    // The parameter shows that the fading effect was written.
    EXPECT_TRUE(code.contains(QStringLiteral("FadeToColor"))) << code.toStdString();
    // Each line becomes a value of its own, so the second line is found without the first.
    EXPECT_TRUE(code.contains(QStringLiteral("value=\"to my page\""))) << code.toStdString();

    {
        CModalAnswer prompt(
            [](QDialog& dialog) {
                dynamic_cast<CHTMLPromptDlg&>(dialog).UserEdit()->setText(QStringLiteral("Jane"));
            },
            shot("web-extras-prompt-dialog.png"));
        ASSERT_TRUE(Drop(*contents, "SERVER GUESTBOOK", *view, CPoint(20, 220)));
        EXPECT_EQ(prompt.shown, "CHTMLPromptDlg|Guest Book");
    }
    ASSERT_EQ(Typed(page, "GUESTBOOK").size(), 1u);
    EXPECT_TRUE(dynamic_cast<CHTMLObject*>(Typed(page, "GUESTBOOK").front())
                    ->GetHTML()
                    .contains(QStringLiteral("Sign the guest book of Jane:")));
}

// Takes pictures of the tab for a person to look at, first as the bar stands after the start and
// then docked on the left. Only the saving of the files is checked.
TEST_F(WebExtrasTabTest, ShotsOfTheTab)
{
    const QString shots = ShotsFolder();
    if (shots.isEmpty())
        GTEST_SKIP() << "LATTICA_SAVE_SHOTS is not set";
    ASSERT_TRUE(StartShown());
    Frame().RunCommand(kFileNew);
    Settle();
    ASSERT_NE(OpenTab(), nullptr);
    Settle();
    EXPECT_TRUE(Frame().grab().save(shots + QStringLiteral("/web-extras-tab.png")));
    Bar().DockTo(CFODockedBar::kLeft, true);
    // The layout has to catch up with the new side before the window is grabbed.
    Settle();
    EXPECT_TRUE(Frame().grab().save(shots + QStringLiteral("/web-extras-tab-left.png")));
    Bar().DockTo(CFODockedBar::kTop, true);
}

} // namespace
