// Built pages in a real browser (Chromium, headless): every positioned block and picture
// stands exactly on its object's rectangle, a transparent picture shows the page's colour
// where its key colour was, and index.htm ends on the home page's HTML 4.0 file.
#include "GoldenSite.h"

#include "documents/FolioDoc.h"
#include "documents/WebSiteDoc.h"
#include "imaging/LeadBitmap.h"
#include "objects/AnimationObject.h"
#include "objects/DrawRect.h"
#include "objects/GraphicObject.h"
#include "objects/HTMLObject.h"
#include "objects/HyperLink.h"
#include "platform/Paths.h"
#include "support/HeadlessChromium.h"
#include "support/TestSupport.h"
#include "text/RichTextEngine.h"
#include "text/TextLinkMgr.h"
#include "text/TextObject.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Writes each block's and picture's box, as the browser laid it out, into the page.
const char* const kProbeScript = R"(<SCRIPT>
window.addEventListener("load", function () {
  var lines = [];
  document.querySelectorAll("div[id], img").forEach(function (e) {
    var owner = e.id ? e : e.closest("div[id]");
    var r = e.getBoundingClientRect();
    lines.push([e.tagName, owner ? owner.id : "-", r.left, r.top, r.width, r.height].join(" "));
  });
  var pre = document.createElement("pre");
  pre.id = "probe";
  pre.textContent = lines.join("\n");
  document.body.appendChild(pre);
});
</SCRIPT>
)";

class BuiltPagesBrowserTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        m_chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
        if (m_chromium.isEmpty())
            GTEST_SKIP() << "chromium is not installed: built pages are not checked in a browser";
        ASSERT_TRUE(m_dir.isValid());
        m_env.Set("LATTICA_HOME", LATTICA_SOURCE_DIR "/content");
        m_users.emplace(m_dir.filePath(QStringLiteral("users")));
        m_out = m_dir.filePath(QStringLiteral("site"));
        // A time of its own for each build, so that the golden test's names stay unused.
        static int builds = 0;
        BuildGoldenSite(m_dir.path(), m_out, GoldenTime().addDays(++builds), &m_boxes);
    }

    // Chromium's output for the page with the extra arguments.
    QByteArray RunChromium(const QStringList& extra, const QString& file)
    {
        return RunChromiumAt(extra, QUrl::fromLocalFile(file).toString());
    }

    // Chromium's output for the address with the extra arguments.
    QByteArray RunChromiumAt(const QStringList& extra, const QString& address)
    {
        return RunHeadlessChromium(m_chromium, m_dir.filePath(QStringLiteral("profile")), extra, address);
    }

    // The page's DOM after it loaded (and after any redirect it made).
    QString DumpDom(const QString& file)
    {
        return QString::fromUtf8(
            RunChromium({QStringLiteral("--virtual-time-budget=5000"), QStringLiteral("--dump-dom")}, file));
    }

    // The page's colour with the page's first picture drawn over it, as the browser shows
    // them, read back at the points of the picture: "R,G,B" for each. (A screenshot is
    // taken before pictures are fully decoded, so it cannot be relied on.)
    QStringList PicturePoints(const QString& file, const std::vector<std::pair<int, int>>& points)
    {
        QStringList list;
        for (const auto& [x, y] : points)
            list << QStringLiteral("[%1,%2]").arg(x).arg(y);
        const QByteArray script = QStringLiteral(R"js(<SCRIPT>
window.addEventListener("load", function () {
  var img = document.querySelector("img:not([src$='SPACER.GIF'])");
  var c = document.createElement("canvas");
  c.width = img.width;
  c.height = img.height;
  var g = c.getContext("2d");
  var ground = getComputedStyle(document.body).backgroundColor;
  g.fillStyle = document.bgColor || ground;
  g.fillRect(0, 0, c.width, c.height);
  g.drawImage(img, 0, 0, img.width, img.height);
  var out = [];
  [%1].forEach(function (p) {
    var d = g.getImageData(p[0], p[1], 1, 1).data;
    out.push(d[0] + "," + d[1] + "," + d[2]);
  });
  var pre = document.createElement("pre");
  pre.id = "probe";
  pre.textContent = out.join(" ");
  document.body.appendChild(pre);
});
</SCRIPT>
)js")
                                      .arg(list.join(u','))
                                      .toLatin1();
        // Pictures from the page's own folder may be read back.
        const QString seen = RunProbe(
            ReadFile(file), script, QFileInfo(file).absolutePath() + QStringLiteral("/probe.htm"),
            {QStringLiteral("--allow-file-access-from-files"), QStringLiteral("--virtual-time-budget=5000")});
        return seen.isNull() ? QStringList() : seen.split(u' ');
    }

    // What the script put into the <pre id="probe"> of the page's probe copy `probeFile`.
    QString RunProbe(const QByteArray& html, const QByteArray& script, const QString& probeFile,
                     const QStringList& extra = {QStringLiteral("--virtual-time-budget=5000")})
    {
        return RunDomProbe(m_chromium, m_dir.filePath(QStringLiteral("profile")), html, script,
                           QStringLiteral("probe"), probeFile, extra);
    }

    QString m_chromium;
    QTemporaryDir m_dir;
    CEnvGuard m_env;
    std::optional<paths::CUserFolderOverride> m_users;
    QString m_out;
    std::map<QString, CRect> m_boxes;
};

TEST_F(BuiltPagesBrowserTest, EveryBlockAndPictureStandsOnItsObjectsRectangle)
{
    int checked = 0;
    for (const char* page : {"Homex.htm", "Galleryx.htm", "About_usx.htm"}) {
        // A copy of the page with the probe, beside it so that its pictures are found.
        const QString original = m_out + u'/' + QLatin1String(page);
        const QString seen = RunProbe(ReadFile(original), kProbeScript, m_out + QStringLiteral("/probe.htm"));
        ASSERT_FALSE(seen.isNull()) << page;
        const QStringList lines = seen.split(u'\n', Qt::SkipEmptyParts);
        int blocks = 0;
        for (const QString& line : lines) {
            const QStringList f = line.split(u' ');
            ASSERT_EQ(f.size(), 6) << line.toStdString();
            const auto box = m_boxes.find(f[1]);
            ASSERT_NE(box, m_boxes.end()) << "no object named " << f[1].toStdString();
            CRect r = box->second;
            r.NormalizeRect();
            EXPECT_EQ(f[2].toDouble(), r.left) << page << " " << line.toStdString();
            EXPECT_EQ(f[3].toDouble(), r.top) << page << " " << line.toStdString();
            EXPECT_EQ(f[4].toDouble(), r.Width()) << page << " " << line.toStdString();
            EXPECT_EQ(f[5].toDouble(), r.Height()) << page << " " << line.toStdString();
            blocks += f[0] == QLatin1String("DIV") ? 1 : 0;
            ++checked;
        }
        EXPECT_GT(blocks, 0) << page;
    }
    // Five blocks and four pictures on the three pages.
    EXPECT_EQ(checked, 9);
}

TEST_F(BuiltPagesBrowserTest, ATransparentPictureShowsThePageColourWhereItsKeyWas)
{
    // In the picture's white band (its key, the middle third across) and in its other colours.
    const QStringList points = PicturePoints(m_out + QStringLiteral("/Galleryx.htm"),
                                             {{4, 14}, {24, 17}, {46, 22}, {4, 2}, {40, 33}});
    ASSERT_EQ(points.size(), 5);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(points[i], QStringLiteral("255,255,0")) << i;
    EXPECT_EQ(points[3], QStringLiteral("0,0,160"));
    EXPECT_EQ(points[4], QStringLiteral("200,40,40"));
}

TEST_F(BuiltPagesBrowserTest, APictureWithAlphaShowsThePageThroughAndBlends)
{
    // A PNG with an opaque red disc in a half-transparent blue ring, on clear ground.
    QImage disc(60, 60, QImage::Format_ARGB32);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x) {
            const int d2 = (x - 30) * (x - 30) + (y - 30) * (y - 30);
            disc.setPixel(x, y,
                          d2 < 15 * 15 ? qRgba(255, 0, 0, 255) : (d2 < 27 * 27 ? qRgba(0, 0, 255, 128) : 0u));
        }
    const QString file = m_dir.filePath(QStringLiteral("disc.png"));
    ASSERT_TRUE(disc.save(file, "PNG"));

    CWebSiteDoc site;
    ASSERT_TRUE(site.OnNewDocument());
    ASSERT_TRUE(site.NewPage(QStringLiteral("Home")));
    ASSERT_TRUE(site.NewPage(QStringLiteral("Disc")));
    CFolioDoc* page = site.GetPageDocument(1, false);
    ASSERT_NE(page, nullptr);
    page->SetBackgroundColor(RGB(255, 255, 0));
    auto picture = std::make_unique<CGraphicObject>(CRect(20, 20, 20, 20));
    ASSERT_TRUE(picture->LoadFromFile(file, 0, 0));
    page->AddObject(std::move(picture));
    const QString out = m_dir.filePath(QStringLiteral("disc"));
    ASSERT_EQ(site.BuildWebSite(false, out), CWebSiteDoc::kBuildSucceeded)
        << site.GetErrorText().toStdString();

    // Both versions of the page: the centre, the ring, a corner.
    for (const char* version : {"Discx.htm", "Disc.htm"}) {
        SCOPED_TRACE(version);
        const QStringList points =
            PicturePoints(out + u'/' + QLatin1String(version), {{30, 30}, {30, 8}, {2, 2}});
        ASSERT_EQ(points.size(), 3);
        EXPECT_EQ(points[0], QStringLiteral("255,0,0"));
        const QStringList ring = points[1].split(u',');
        ASSERT_EQ(ring.size(), 3);
        EXPECT_NEAR(ring[0].toInt(), 127, 2);
        EXPECT_NEAR(ring[1].toInt(), 127, 2);
        EXPECT_NEAR(ring[2].toInt(), 128, 2);
        EXPECT_EQ(points[2], QStringLiteral("255,255,0"));
    }
}

TEST_F(BuiltPagesBrowserTest, IndexEndsOnTheHomePagesHTML40File)
{
    const QString dom = DumpDom(m_out + QStringLiteral("/index.htm"));
    EXPECT_TRUE(dom.startsWith(QStringLiteral("<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.0//EN\">")))
        << dom.left(200).toStdString();
    EXPECT_TRUE(dom.contains(QStringLiteral("position:absolute")));
    // The 4.0 page does not send a browser with scripts back.
    const QString home40 = DumpDom(m_out + QStringLiteral("/Homex.htm"));
    EXPECT_TRUE(home40.contains(QStringLiteral("position:absolute")));
}

} // namespace

namespace {

// The boxes of a page's pictures (spacers left out), as the browser laid them out, sorted; the page's
// redirect to its other version is taken out of the copy.
QStringList PictureBoxes(const QString& page, const std::function<QString(const QString&)>& dumpDom)
{
    const QByteArray script = R"(<SCRIPT>
window.addEventListener("load", function () {
  var lines = [];
  document.querySelectorAll("img").forEach(function (e) {
    if (/SPACER\.GIF$/i.test(e.getAttribute("src"))) return;
    var r = e.getBoundingClientRect();
    // The page's own text before the layout table pushes it down; the table itself
    // stands where the body's margin puts it.
    var t = document.querySelector("body > table");
    var dx = t ? t.getBoundingClientRect().left - 8 : 0;
    var dy = t ? t.getBoundingClientRect().top - 8 : 0;
    lines.push([r.left - dx, r.top - dy, r.width, r.height].join(" "));
  });
  var pre = document.createElement("pre");
  pre.id = "probe";
  pre.textContent = lines.join("\n");
  document.body.appendChild(pre);
});
</SCRIPT>
)";
    const QString probe = QFileInfo(page).dir().filePath(QStringLiteral("probe.htm"));
    if (!WriteDomProbe(ReadFile(page), script, probe))
        return {QStringLiteral("no probe")};
    const QString seen = DomProbeText(dumpDom(probe), QStringLiteral("probe"));
    if (seen.isNull())
        return {QStringLiteral("no probe")};
    QStringList boxes = seen.split(u'\n', Qt::SkipEmptyParts);
    boxes.sort();
    return boxes;
}

} // namespace

TEST_F(BuiltPagesBrowserTest, TheHTML32TablesPutEveryPictureWhereItsHTML40PageDoes)
{
    const auto dump = [this](const QString& file) { return DumpDom(file); };
    int pictures = 0;
    for (const auto& [v32, v40] :
         {std::pair{"Gallery.htm", "Galleryx.htm"}, std::pair{"About_us.htm", "About_usx.htm"},
          std::pair{"index.htm", "Homex.htm"}}) {
        const QStringList boxes32 = PictureBoxes(m_out + u'/' + QLatin1String(v32), dump);
        const QStringList boxes40 = PictureBoxes(m_out + u'/' + QLatin1String(v40), dump);
        EXPECT_EQ(boxes32, boxes40) << v32;
        pictures += static_cast<int>(boxes40.size());
    }
    EXPECT_EQ(pictures, 4);
}

namespace {

// Clicks the page's sounding object once it has loaded and reports what its clip's audio
// element did: the WAV it plays, whether it could play through, and whether its time ran.
const char* const kSoundProbe = R"(<SCRIPT>
var probeErrors = [];
window.addEventListener("error", function (e) { probeErrors.push(e.message); });
window.addEventListener("load", function () {
  var report = function (text) {
    if (document.getElementById("probe")) return;
    var pre = document.createElement("pre");
    pre.id = "probe";
    pre.textContent = text + " errors=" + probeErrors.length;
    document.body.appendChild(pre);
  };
  document.querySelector("a[onclick*=playAudioClip]").click();
  var audio = document.querySelector("audio");
  if (!audio) { report("no audio"); return; }
  var ready = false;
  audio.addEventListener("canplaythrough", function () { ready = true; });
  audio.addEventListener("error", function () { report("media error " + audio.error.code); });
  var start = Date.now();
  (function poll() {
    if (ready && audio.currentTime > 0) {
      report("playing " + audio.getAttribute("src"));
    } else if (Date.now() - start > 8000) {
      report("stuck ready=" + ready + " time=" + audio.currentTime);
    } else {
      // Virtual time races ahead of the media pipeline: spend some real time each turn.
      for (var spin = 0, x = 0; spin < 2e7; spin++) x += spin;
      setTimeout(poll, 50);
    }
  })();
});
</SCRIPT>
)";

} // namespace

TEST_F(BuiltPagesBrowserTest, ClickingASoundingObjectPlaysItsClip)
{
    for (const char* page : {"Homex.htm", "index.htm"}) {
        const QString probe = m_out + QStringLiteral("/sound.htm");
        ASSERT_TRUE(WriteDomProbe(ReadFile(m_out + u'/' + QLatin1String(page)), kSoundProbe, probe)) << page;
        const QStringList args = {QStringLiteral("--autoplay-policy=no-user-gesture-required"),
                                  QStringLiteral("--virtual-time-budget=10000"),
                                  QStringLiteral("--dump-dom")};

        // From the page's folder, and over HTTP.
        QProcess server;
        server.setWorkingDirectory(m_out);
        const QString port = QString::number(20000 + ::getpid() % 20000);
        server.start(QStringLiteral("python3"), {QStringLiteral("-m"), QStringLiteral("http.server"), port,
                                                 QStringLiteral("--bind"), QStringLiteral("127.0.0.1")});
        ASSERT_TRUE(server.waitForStarted());
        QThread::msleep(500);
        for (const QString& address : {QUrl::fromLocalFile(probe).toString(),
                                       QStringLiteral("http://127.0.0.1:%1/sound.htm").arg(port)}) {
            const QString seen =
                DomProbeText(QString::fromUtf8(RunChromiumAt(args, address)), QStringLiteral("probe"));
            ASSERT_FALSE(seen.isNull()) << page << " " << address.toStdString();
            EXPECT_EQ(seen, QStringLiteral("playing Home/SND0000.WAV errors=0"))
                << page << " " << address.toStdString();
        }
        server.kill();
        server.waitForFinished();
    }
}

TEST_F(BuiltPagesBrowserTest, TheHTML32TableShowsEveryObjectWhereItStands)
{
    // Pictures sharing an edge, one spanning columns of others, an overlapping pair, and,
    // with automatic resizing off, one at the page's corner and one past its right edge.
    CWebSiteDoc site;
    ASSERT_TRUE(site.OnNewDocument());
    ASSERT_TRUE(site.NewPage(QStringLiteral("Layout")));
    CFolioDoc* page = site.GetPageDocument(0, false);
    page->SetAutoResize(false);
    const std::vector<CRect> rects = {CRect(0, 0, 40, 30),     CRect(40, 0, 80, 30),
                                      CRect(20, 60, 200, 100), CRect(30, 110, 60, 140),
                                      CRect(50, 120, 90, 160), CRect(600, 20, 640, 60)};
    for (std::size_t i = 0; i < rects.size(); ++i) {
        QImage image(rects[i].Width(), rects[i].Height(), QImage::Format_RGB32);
        image.fill(qRgb(40 * static_cast<int>(i), 100, 200));
        auto bitmap = std::make_unique<CLeadBitmap>();
        bitmap->FromImage(image, 24);
        auto picture = std::make_unique<CGraphicObject>(rects[i]);
        picture->SetImage(std::move(bitmap));
        picture->MoveTo(rects[i]);
        page->AddObject(std::move(picture));
    }
    const QString out = m_dir.filePath(QStringLiteral("layout"));
    ASSERT_EQ(site.BuildWebSite(false, out), CWebSiteDoc::kBuildSucceeded)
        << site.GetErrorText().toStdString();

    const auto dump = [this](const QString& file) { return DumpDom(file); };
    const auto boxes = [](const std::vector<CRect>& list, int offset) {
        QStringList lines;
        for (const CRect& r : list)
            lines << QStringLiteral("%1 %2 %3 %4")
                         .arg(r.left + offset)
                         .arg(r.top + offset)
                         .arg(r.Width())
                         .arg(r.Height());
        lines.sort();
        return lines;
    };
    EXPECT_EQ(PictureBoxes(out + QStringLiteral("/Layoutx.htm"), dump), boxes(rects, 0));
    // In the table the pair is one picture, and everything is moved by one common offset:
    // the body's margin and the unit that keeps the first row and column empty.
    std::vector<CRect> merged = {rects[0], rects[1], rects[2], CRect(30, 110, 90, 160), rects[5]};
    EXPECT_EQ(PictureBoxes(out + QStringLiteral("/index.htm"), dump), boxes(merged, 9));
}

TEST_F(BuiltPagesBrowserTest, AnAnchorsSpacerStandsAtItsPlaceBesideThePicture)
{
    CWebSiteDoc site;
    ASSERT_TRUE(site.OnNewDocument());
    ASSERT_TRUE(site.NewPage(QStringLiteral("Anchors")));
    CFolioDoc* page = site.GetPageDocument(0, false);
    QImage image(100, 200, QImage::Format_RGB32);
    image.fill(qRgb(0, 0, 200));
    auto bitmap = std::make_unique<CLeadBitmap>();
    bitmap->FromImage(image, 24);
    auto picture = std::make_unique<CGraphicObject>(CRect(40, 30, 140, 230));
    picture->SetImage(std::move(bitmap));
    picture->MoveTo(CRect(40, 30, 140, 230));
    // An anchor 120 down the picture, on a hot spot 30 high.
    auto spot = std::make_unique<CDrawRect>(CRect(0, 120, 10, 150));
    auto anchor = std::make_unique<CHyperLink>();
    anchor->SetURL(page->GetPageName() + QStringLiteral("/Low"));
    anchor->SetTitle(QStringLiteral("Low"));
    anchor->SetDocument(page);
    spot->SetAnchor(std::move(anchor));
    std::unique_ptr<CFolioObj> hotSpot = std::move(spot);
    picture->CreateLinkMap(hotSpot);
    page->AddObject(std::move(picture));
    const QString out = m_dir.filePath(QStringLiteral("anchors"));
    ASSERT_EQ(site.BuildWebSite(false, out), CWebSiteDoc::kBuildSucceeded)
        << site.GetErrorText().toStdString();

    // The HTML 3.2 table page.
    for (const char* file : {"index.htm"}) {
        const QByteArray script = R"js(<SCRIPT>
window.addEventListener("load", function () {
  var picture = document.querySelector("img:not([src='SPACER.GIF'])").getBoundingClientRect();
  var spacer = document.querySelector("a[name=Low] img").getBoundingClientRect();
  var pre = document.createElement("pre");
  pre.id = "probe";
  pre.textContent = [picture.left, picture.top, spacer.top - picture.top, spacer.height].join(" ");
  document.body.appendChild(pre);
});
</SCRIPT>
)js";
        EXPECT_EQ(
            RunProbe(ReadFile(out + u'/' + QLatin1String(file)), script, out + QStringLiteral("/probe.htm")),
            QStringLiteral("40 30 120 80"))
            << file;
    }
}

TEST_F(BuiltPagesBrowserTest, AnAnimationAndAnHTMLFragmentOnAnHTML40Page)
{
    // A three-frame GIF to place.
    CLeadBitmapList frames;
    for (const QRgb colour : {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)}) {
        CLeadBitmap frame;
        ASSERT_EQ(frame.Create(40, 24, 8, {colour}), CLeadBitmap::kSuccess);
        frame.SetDelay(10);
        ASSERT_EQ(frames.InsertItem(frame), CLeadBitmap::kSuccess);
    }
    const QString gif = m_dir.filePath(QStringLiteral("moving.gif"));
    ASSERT_EQ(frames.Save(gif, CLeadBitmap::kFormatGif, 8, 0), CLeadBitmap::kSuccess);
    // In the program's own data folder, where attached files come from without asking.
    const QString script = paths::UserFolderPath(paths::UserFolder::Data) + QStringLiteral("/extra/note.txt");
    ASSERT_TRUE(WriteFile(script, "attached"));

    CWebSiteDoc site;
    ASSERT_TRUE(site.OnNewDocument());
    ASSERT_TRUE(site.NewPage(QStringLiteral("Moving")));
    CFolioDoc* page = site.GetPageDocument(0, false);
    ASSERT_NE(page, nullptr);
    auto animation = std::make_unique<CAnimationObject>(CRect(30, 40, 30, 40));
    ASSERT_TRUE(animation->LoadFromFile(gif, 0, 0));
    const QString name = animation->GetName();
    page->AddObject(std::move(animation));
    auto fragment = std::make_unique<CHTMLObject>(CRect(100, 120, 100, 120));
    fragment->SetHTMLCode(QStringLiteral("<A ID=\"note\" HREF=\"$thisfolderurl$note.txt\">note</A>"));
    fragment->GetAttachedFiles() = {script};
    page->AddObject(std::move(fragment));
    const QString out = m_dir.filePath(QStringLiteral("moving"));
    ASSERT_EQ(site.BuildWebSite(false, out), CWebSiteDoc::kBuildSucceeded)
        << site.GetErrorText().toStdString();

    const QString built = out + QStringLiteral("/Movingx.htm");
    const QByteArray html = ReadFile(built);
    ASSERT_FALSE(html.isEmpty()) << "no HTML 4.0 page";
    const QByteArray probeScript = R"(<SCRIPT>
window.addEventListener("load", function () {
  var img = document.querySelector("img");
  var r = img.getBoundingClientRect();
  var a = document.getElementById("note");
  var pre = document.createElement("pre");
  pre.id = "probe";
  pre.textContent = [img.closest("div[id]").id, r.left, r.top, r.width, r.height, img.getAttribute("src"),
                     a ? a.getAttribute("href") : "-"].join(" ");
  document.body.appendChild(pre);
});
</SCRIPT>
)";
    const QString seen = RunProbe(html, probeScript, out + QStringLiteral("/probe.htm"));
    ASSERT_FALSE(seen.isNull());
    const QStringList f = seen.split(u' ');
    ASSERT_EQ(f.size(), 7) << seen.toStdString();
    EXPECT_EQ(f[0], name);
    EXPECT_EQ(f[1].toDouble(), 30);
    EXPECT_EQ(f[2].toDouble(), 40);
    EXPECT_EQ(f[3].toDouble(), 40);
    EXPECT_EQ(f[4].toDouble(), 24);
    // The animated GIF and the attached file are in the page's media folder.
    QImageReader reader(out + u'/' + f[5]);
    EXPECT_EQ(reader.imageCount(), 3) << f[5].toStdString();
    // The page's image table names the animation's file.
    EXPECT_TRUE(f[5].endsWith(QStringLiteral(".GIF"))) << f[5].toStdString();
    EXPECT_EQ(ReadFile(out + u'/' + f[6]), QByteArray("attached")) << f[6].toStdString();
}

// A picture whose name a test sets, as a site file can.
class CNamedPicture : public CGraphicObject {
  public:
    using CFolioObj::SetName;
    using CGraphicObject::CGraphicObject;
};

TEST_F(BuiltPagesBrowserTest, EveryTextASiteFileCarriesIntoThePagesShowsAsTextAndRunsNothing)
{
    // Each field holds what would end its element or attribute and run a script that sets a
    // flag of its own; the browser must show each as the text it is.
    // No dot: the page title loses what follows its last dot, as a file name would.
    const auto payload = [](const char* field) {
        return QStringLiteral("\"'></TITLE></A><SCRIPT>hit_%1=1</SCRIPT><IMG SRC=x ONERROR=\"hit_%1=1\">")
            .arg(QLatin1String(field));
    };
    CWebSiteDoc site;
    ASSERT_TRUE(site.OnNewDocument());
    site.SetSiteName(payload("site"));
    site.SetAuthors(payload("author"));
    site.SetDescription(payload("description"));
    site.SetKeywords(payload("keywords"));
    ASSERT_TRUE(site.NewPage(QStringLiteral("Hostile")));
    CFolioDoc* page = site.GetPageDocument(0, false);
    ASSERT_NE(page, nullptr);
    // The page's own title, as a site file may hold it (a new page's title is cleaned).
    page->SetTitle(payload("title"));
    page->SetBodyStartHTML(QStringLiteral("<P ID=\"sitename\">$thissitename$</P>"));

    auto picture = std::make_unique<CNamedPicture>(CRect(10, 10, 40, 40));
    QImage image(30, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_EQ(picture->SetFromBitmap(image), CGraphicObject::kSuccess);
    picture->MoveTo(CRect(10, 10, 40, 40));
    picture->SetAltText(payload("alt"));
    picture->SetName(payload("name"));
    auto link = std::make_unique<CHyperLink>();
    link->SetURL(payload("href"));
    picture->SetLink(std::move(link));
    auto anchor = std::make_unique<CHyperLink>();
    anchor->SetURL(QStringLiteral("PGVDOC1/") + payload("anchor"));
    picture->SetAnchor(std::move(anchor));
    page->AddObject(std::move(picture));

    const QString linkText = QStringLiteral("<SCRIPT>hit_linktext=1</SCRIPT>");
    auto text = std::make_unique<CTextObject>(CRect(60, 10, 400, 60));
    text->CreateEditControl(nullptr, 60, 10, 340, 50, nullptr);
    text->GetEditCtrl()->StreamInRtf(
        QByteArray(R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}\f0\fs24 go <SCRIPT>hit_linktext=1</SCRIPT>\par})"));
    const int at = static_cast<int>(text->GetEditCtrl()->GetText().indexOf(linkText));
    ASSERT_GE(at, 0);
    auto textLink = std::make_unique<CHyperLink>();
    textLink->SetURL(payload("texthref"));
    text->GetLinkMgr()->AddLinkRange(at, at + static_cast<int>(linkText.size()), std::move(textLink), false);
    page->AddObject(std::move(text));

    const char* const kProbe = R"(<SCRIPT>
window.addEventListener("load", function () {
  var hits = Object.keys(window).filter(function (k) { return k.indexOf("hit_") === 0; });
  if (document.title.indexOf("hit_") < 0) hits.push("no title");
  var meta = function (n) { var m = document.querySelector("meta[name=" + n + "]"); return m ? m.content : "-"; };
  var img = document.querySelector("img[alt]");
  var links = Array.prototype.map.call(document.querySelectorAll("a[href], area[href]"), function (a) {
    return a.getAttribute("href") + "|" + a.textContent.trim(); });
  var named = document.querySelector("a[name]");
  var block = document.querySelector("div[id]");
  var site = document.getElementById("sitename");
  var pre = document.createElement("pre");
  pre.id = "probe";
  pre.textContent = JSON.stringify({hits: hits, title: document.title, author: meta("author"),
    description: meta("description"), keywords: meta("keywords"), alt: img ? img.alt : "-",
    links: links, anchor: named ? named.name : "-", name: block ? block.id : "-",
    site: site ? site.textContent : "-"});
  document.body.appendChild(pre);
});
</SCRIPT>
)";
    // Each version alone, so that no page sends the browser on to the other.
    for (const bool html40 : {false, true}) {
        SCOPED_TRACE(html40 ? "HTML 4.0" : "HTML 3.2");
        site.SetBuildHTML32(!html40);
        site.SetBuildHTML40(html40);
        const QString out =
            m_dir.filePath(html40 ? QStringLiteral("hostile40") : QStringLiteral("hostile32"));
        ASSERT_EQ(site.BuildWebSite(false, out), CWebSiteDoc::kBuildSucceeded)
            << site.GetErrorText().toStdString();
        const QString file = out + u'/' + site.GetPageFileName(site.GetPageStorageName(0), 0);
        QString probed = RunProbe(ReadFile(file), kProbe, out + QStringLiteral("/probe.htm"));
        ASSERT_FALSE(probed.isNull());
        // The DOM dump writes the JSON's quotes and ampersands as entities.
        const QString json = probed.replace(QStringLiteral("&quot;"), QStringLiteral("\""))
                                 .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
                                 .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
                                 .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        const QJsonObject seen = QJsonDocument::fromJson(json.toUtf8()).object();
        ASSERT_FALSE(seen.isEmpty()) << json.toStdString();
        EXPECT_TRUE(seen[QStringLiteral("hits")].toArray().isEmpty()) << json.toStdString();
        struct Field {
            const char* key;
            QString expected;
        };
        const Field fields[] = {
            {"title", payload("title")},
            {"author", payload("author")},
            {"description", payload("description")},
            {"keywords", payload("keywords")},
            {"alt", payload("alt")},
            {"anchor", payload("anchor")},
            {"name", payload("name")},
        };
        for (const Field& f : fields) {
            // The HTML 3.2 tables carry no block names.
            if (!html40 && QLatin1String(f.key) == QLatin1String("name"))
                continue;
            EXPECT_EQ(seen[QLatin1String(f.key)].toString().toStdString(), f.expected.toStdString()) << f.key;
        }
        // The site's name stands in the page as a short name, without markup.
        EXPECT_FALSE(seen[QStringLiteral("site")].toString().contains(u'<')) << json.toStdString();
        const QJsonArray links = seen[QStringLiteral("links")].toArray();
        QStringList hrefs;
        for (const QJsonValue& l : links)
            hrefs << l.toString();
        EXPECT_TRUE(hrefs.contains(payload("href") + u'|')) << hrefs.join(u'\n').toStdString();
        EXPECT_TRUE(hrefs.contains(payload("texthref") + u'|') ||
                    hrefs.contains(payload("texthref") + u'|' + linkText))
            << hrefs.join(u'\n').toStdString();
    }
}
