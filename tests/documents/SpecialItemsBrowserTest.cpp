// Slide shows and text effects of a built page in headless Chromium, with virtual time:
// each applet becomes a box on its object's rectangle in its background colour, slides
// change by the clock, by Next and by a click, and every effect moves its text, shown in
// its text colour.
#include "documents/FolioDoc.h"
#include "documents/SpecialItems.h"
#include "documents/WebSiteDoc.h"
#include "imaging/LeadBitmap.h"
#include "objects/HTMLObject.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "support/HeadlessChromium.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

using namespace special_items;

namespace {

// Reports every applet box after the page has run for a while: its name, place, size,
// background, the shown slide and the text's colour and its place, one line each. With
// "?click" the slide boxes are clicked and the Next buttons pressed once at load.
const char* const kProbeScript = R"(<SCRIPT>
window.addEventListener("load", function () {
  if (location.search.indexOf("click") >= 0) {
    document.querySelectorAll(".lattica-slides").forEach(function (b) { b.click(); });
    document.querySelectorAll(".lattica-next").forEach(function (b) { b.click(); });
  }
  setTimeout(function () {
    var lines = [];
    document.querySelectorAll(".lattica-applet").forEach(function (box) {
      var r = box.getBoundingClientRect();
      var owner = box.closest("div[id]");
      var text = box.querySelector(".lattica-text");
      var first = text ? (text.querySelector("span") || text) : null;
      lines.push([owner ? owner.id : "-", r.left, r.top, r.width, r.height,
                  getComputedStyle(box).backgroundColor.replace(/ /g, ""),
                  box.getAttribute("data-slide") || "-",
                  text ? getComputedStyle(text).color.replace(/ /g, "") : "-",
                  text ? text.innerHTML.length + ":" + (first.style.left || "") + (first.style.top || "") +
                         (box.getAttribute("data-step") || "") : "-"].join(" "));
    });
    var pre = document.createElement("pre");
    pre.id = "probe";
    pre.textContent = lines.join("\n");
    document.body.appendChild(pre);
  }, window.PROBE_AFTER);
});
</SCRIPT>
)";

// Builds a fresh site for each test: one page with three slide shows followed by five text
// effects. Probe() then runs a copy of that page in the browser, and the tests compare its report
// with the names and rectangles kept by Build().
class SpecialItemsBrowserTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // Looked up before anything is built, so a machine without the browser skips the test
        // quickly. A skip in SetUp also keeps the test body from running.
        m_chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
        if (m_chromium.isEmpty())
            GTEST_SKIP() << "chromium is not installed: built pages are not checked in a browser";
        ASSERT_TRUE(m_dir.isValid());
        m_env.Set("LATTICA_HOME", LATTICA_SOURCE_DIR "/content");
        m_users.emplace(m_dir.filePath(QStringLiteral("users")));
        // Comes last because it needs the folders set above. A fatal failure inside it ends only
        // Build(), but the framework then leaves out the test body.
        Build();
    }

    // Writes a JPEG of a single colour into the temporary folder and returns its full path, the
    // form in which the slide show takes its pictures.
    QString Picture(const QString& name, int width, int height, QRgb colour)
    {
        const QString path = QDir(m_dir.path()).filePath(name);
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(colour);
        CLeadBitmap bitmap;
        EXPECT_EQ(bitmap.FromImage(image, 24), CLeadBitmap::kSuccess);
        EXPECT_EQ(bitmap.Save(path, CLeadBitmap::kFormatJpeg, 24, 0), CLeadBitmap::kSuccess);
        return path;
    }

    // Makes the gallery item for the keyword, moves it and hands it to the page. The returned
    // pointer does not own the object, so it is usable only while the page keeps it. It is null
    // for a keyword that makes no item.
    CHTMLObject* Place(CFolioDoc& page, const QString& keyword, const CPoint& at)
    {
        std::unique_ptr<CHTMLObject> item = MakeAppletItem(keyword);
        EXPECT_NE(item, nullptr) << keyword.toStdString();
        if (!item)
            return nullptr;
        item->MoveTopLeftTo(at);
        // Taken before the move, which leaves item empty.
        CHTMLObject* placed = item.get();
        page.AddObject(std::move(item));
        return placed;
    }

    void Build()
    {
        // Time stands still until Build() returns, so whatever the build takes from the clock is
        // the same in every run.
        CFixedClock clock(QDateTime(QDate(2001, 3, 7), QTime(12, 0), Qt::UTC));
        CClockOverride fixed(clock);
        ASSERT_TRUE(m_site.OnNewDocument());
        ASSERT_TRUE(m_site.NewPage(QStringLiteral("Shows")));
        CFolioDoc& page = *m_site.GetPageDocument(0, false);
        // Neither picture is the largest both ways: the first is wider, the second higher. The
        // show's box must therefore be 120 by 90, a size that matches neither picture.
        const QStringList pictures = {Picture("one.jpg", 120, 80, qRgb(200, 0, 0)),
                                      Picture("two.jpg", 100, 90, qRgb(0, 0, 200))};
        CRecordingMessages messages;
        // One show for each mode, side by side. At 120 pixels wide, boxes starting at 20, 200 and
        // 380 leave gaps of 60.
        const struct {
            int mode;
            COLORREF background;
            CPoint at;
        } shows[] = {{kSlidesAutomatic, RGB(255, 255, 255), {20, 20}},
                     {kSlidesButtons, RGB(1, 2, 3), {200, 20}},
                     {kSlidesClick, RGB(255, 255, 0), {380, 20}}};
        for (const auto& show : shows) {
            CHTMLObject* object = Place(page, "SLIDESHOW", show.at);
            ASSERT_NE(object, nullptr);
            // The result is the number of pictures accepted, so 2 means that neither was refused.
            ASSERT_EQ(BuildSlideShow(*object, {show.mode, show.background, pictures}, messages), 2);
            // Names and boxes are appended together, so one index serves both lists. The tests
            // rely on the order: 0 to 2 are the shows, 3 to 7 the effects.
            m_names << object->GetName();
            m_boxes << object->GetPosition();
        }
        const struct {
            const char* keyword;
            CoolTextKind kind;
        } effects[] = {{"SCROLLLEFT", CoolTextKind::Scroll},
                       {"TRACKER", CoolTextKind::Tracker},
                       {"TRACKFADE", CoolTextKind::TrackFade},
                       {"COALESCE", CoolTextKind::Coalesce},
                       {"COALESCEMULTI", CoolTextKind::CoalesceMulti}};
        // Starts below the shows, which end at 20 + 90 = 110.
        int top = 160;
        for (const auto& effect : effects) {
            CHTMLObject* object = Place(page, effect.keyword, CPoint(20, top));
            ASSERT_NE(object, nullptr);
            SCoolTextAnswers answers;
            answers.text = QStringLiteral("Hello there\nSecond line");
            answers.background = RGB(0, 0, 128);
            answers.textColor = RGB(255, 0, 0);
            // Unlike the text colour, so that a test can tell which of the two the browser shows.
            answers.highlight = RGB(0, 255, 0);
            ASSERT_TRUE(ApplyCoolText(*object, CPoint(20, top), effect.kind, answers, DefaultTextMeasurer()));
            m_names << object->GetName();
            m_boxes << object->GetPosition();
            // The height of an effect depends on the measured font, so the next one is placed from
            // the real bottom edge, 10 pixels lower, and the boxes cannot overlap.
            top = object->GetPosition().bottom + 10;
        }
        // The objects were filled in through their pointers after being added to the page, so the
        // page is marked as changed explicitly before the build.
        page.SetModifiedFlag(true);
        m_out = QDir(m_dir.path()).filePath(QStringLiteral("site"));
        m_site.SetBuildHTML32(false);
        ASSERT_EQ(m_site.BuildWebSite(false, m_out), CWebSiteDoc::kBuildSucceeded)
            << m_site.GetErrorText().toStdString();
        m_page = QDir(m_out).filePath(m_site.GetPageFileName(m_site.GetPageStorageName(0), 1));
        ASSERT_TRUE(QFileInfo::exists(m_page)) << m_page.toStdString();
    }

    // The pictures are all meant to be accepted, so any error message counts as a test failure.
    // The questions are declined and leave their answers untouched.
    class CRecordingMessages : public ISpecialItemDialogs {
      public:
        bool AskEmailAddress(QString&) override { return false; }
        bool AskPromptText(const QString&, const QString&, QString&) override { return false; }
        bool AskCoolText(CoolTextKind, SCoolTextAnswers&) override { return false; }
        void ShowError(const QString& message) override { ADD_FAILURE() << message.toStdString(); }
    };

    // The probe's lines, by object name, after the page ran for the time (ms).
    std::map<QString, QStringList> Probe(int afterMs, bool click = false)
    {
        // The waiting time is set in a script of its own, ahead of the probe script that reads it
        // once the page has loaded.
        const QByteArray probe = QByteArray("<SCRIPT>window.PROBE_AFTER = ") + QByteArray::number(afterMs) +
                                 ";</SCRIPT>\r\n" + kProbeScript;
        // The counter gives each run its own file. The copy stands beside the built page, so
        // relative addresses in it lead to the same files.
        const QString probed = QDir(m_out).filePath(QStringLiteral("probe%1.htm").arg(m_probes++));
        WriteDomProbe(ReadFile(m_page), probe, probed);
        QString address = QUrl::fromLocalFile(probed).toString();
        if (click)
            address += QStringLiteral("?click");
        // The time budget must outlast the probe's timer, or the page would be dumped before the
        // report exists. A probe at 1000 ms gets 3000 ms.
        const QString dom = QString::fromUtf8(RunHeadlessChromium(
            m_chromium, QDir(m_dir.path()).filePath("profile"),
            {QStringLiteral("--virtual-time-budget=%1").arg(afterMs + 2000), QStringLiteral("--dump-dom")},
            address));
        std::map<QString, QStringList> lines;
        for (const QString& line :
             DomProbeText(dom, QStringLiteral("probe")).split(u'\n', Qt::SkipEmptyParts)) {
            // The first field is the object's name and becomes the key. The rest move down by one:
            // 0 to 3 are left, top, width and height, 4 the background, 5 the slide, 6 the text
            // colour and 7 the state of the text.
            const QStringList fields = line.split(u' ');
            lines[fields.value(0)] = fields.mid(1);
        }
        return lines;
    }

    QString m_chromium;
    QTemporaryDir m_dir;
    CEnvGuard m_env;
    // Optional because its folder is passed in SetUp. Members are destroyed in reverse order, so
    // the site goes first, then this override, and the temporary folder only after both.
    std::optional<paths::CUserFolderOverride> m_users;
    CWebSiteDoc m_site;
    QString m_out;
    QString m_page;
    QStringList m_names;
    QList<CRect> m_boxes;
    int m_probes = 0;
};

TEST_F(SpecialItemsBrowserTest, SlidesChangeByClockNextAndClick)
{
    const auto early = Probe(1000);
    // Fatal, since at() throws for an absent name. Boxes without an owner would also share the key
    // "-" and lower the count.
    ASSERT_EQ(early.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        const QStringList box = early.at(m_names[i]);
        // Compared as text, so a box at a fraction of a pixel fails too. The first show must read
        // 20, 20, 120, 90.
        EXPECT_EQ(box.mid(0, 4),
                  QStringList({QString::number(m_boxes[i].left), QString::number(m_boxes[i].top),
                               QString::number(m_boxes[i].Width()), QString::number(m_boxes[i].Height())}))
            << i;
    }
    EXPECT_EQ(early.at(m_names[0]).value(4), "rgb(255,255,255)");
    EXPECT_EQ(early.at(m_names[1]).value(4), "rgb(1,2,3)");
    EXPECT_EQ(m_boxes[0].Width(), 120);
    EXPECT_EQ(m_boxes[0].Height(), 90);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(early.at(m_names[i]).value(5), "1") << i;

    // The automatic show waits 10 seconds for each picture, so 10500 ms lies just after its first
    // change and well before a second. The other two must not move by themselves.
    const auto later = Probe(10500);
    EXPECT_EQ(later.at(m_names[0]).value(5), "2");
    EXPECT_EQ(later.at(m_names[1]).value(5), "1");
    EXPECT_EQ(later.at(m_names[2]).value(5), "1");

    // A new page load, so every show starts again at slide 1. All slide boxes are clicked and all
    // Next buttons pressed, yet the automatic show must stay where it is. The button show must
    // advance by one slide although its box was clicked as well.
    const auto clicked = Probe(1000, true);
    EXPECT_EQ(clicked.at(m_names[0]).value(5), "1");
    EXPECT_EQ(clicked.at(m_names[1]).value(5), "2");
    EXPECT_EQ(clicked.at(m_names[2]).value(5), "2");
}

TEST_F(SpecialItemsBrowserTest, EffectsMoveTheirTextInItsColour)
{
    // Two separate runs of the same page, caught at different times after loading. An effect that
    // stands still would report the same state in both.
    const auto early = Probe(1000);
    const auto later = Probe(2500);
    for (int i = 3; i < 8; ++i) {
        const QStringList a = early.at(m_names[i]);
        const QStringList b = later.at(m_names[i]);
        EXPECT_EQ(a.value(4), "rgb(0,0,128)") << i;
        // Field 7 joins the length of the text's markup, the first piece's position and the step
        // number, so movement by any of these means counts.
        EXPECT_NE(a.value(7), b.value(7)) << i;
    }
    // The rest colour of the text: the text colour, also in the fading tracker.
    for (int i = 3; i < 8; ++i)
        EXPECT_EQ(early.at(m_names[i]).value(6), "rgb(255,0,0)") << i;
}

} // namespace
