// A small site built byte for byte: three pages with an opaque 24-bit picture, a
// transparent 8-bit picture, a shape, links between the pages and to an anchor, click and
// hover sounds, the page's own HTML and the site's META texts, at a fixed time. The HTML
// 4.0 and HTML 3.2 files and the list of files must stay exactly as they are in
// data/golden (data/golden/README says how they were made).
#include "GoldenSite.h"

#include "common/ShellUtils.h"
#include "documents/FolioDoc.h"
#include "documents/WebSiteDoc.h"
#include "imaging/LeadBitmap.h"
#include "objects/DrawRect.h"
#include "objects/GraphicObject.h"
#include "objects/HyperLink.h"
#include "objects/SoundObject.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "support/TestSupport.h"

#include <QDirIterator>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

const QString kGolden = QStringLiteral(LATTICA_TEST_DATA "/golden");

} // namespace

QByteArray MakeWav(int samples)
{
    QByteArray data;
    for (int i = 0; i < samples; ++i)
        data.append(static_cast<char>(128 + ((i * 7) % 64) - 32));
    QByteArray wav("RIFF");
    auto put32 = [&wav](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        wav.append(b, 4);
    };
    auto put16 = [&wav](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        wav.append(b, 2);
    };
    put32(static_cast<quint32>(36 + data.size()));
    wav.append("WAVEfmt ");
    put32(16);
    put16(1);
    put16(1);
    put32(8000);
    put32(8000);
    put16(1);
    put16(8);
    wav.append("data");
    put32(static_cast<quint32>(data.size()));
    return wav + data;
}

namespace {

std::unique_ptr<CSoundObject> MakeSound(const QString& folder, int samples)
{
    const QString path = folder + QStringLiteral("/sound%1.wav").arg(samples);
    EXPECT_TRUE(WriteFile(path, MakeWav(samples)));
    auto sound = std::make_unique<CSoundObject>();
    EXPECT_TRUE(sound->LoadFromFile(path));
    return sound;
}

// A picture object at the position: 24-bit colour fields, or 8 bits with a white band
// that is its transparent colour.
std::unique_ptr<CGraphicObject> MakePicture(const CRect& r, bool transparent)
{
    QImage image(r.Width(), r.Height(), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 255 / image.width(), y * 255 / image.height(), 96));
    auto bitmap = std::make_unique<CLeadBitmap>();
    if (transparent) {
        for (int y = image.height() / 3; y < 2 * image.height() / 3; ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgb(255, 255, 255));
        // A few colours, so that the 8-bit picture holds them exactly.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != qRgb(255, 255, 255))
                    image.setPixel(x, y, (x / 4 + y / 4) % 2 ? qRgb(0, 0, 160) : qRgb(200, 40, 40));
        bitmap->FromImage(image, 8);
        bitmap->SetTransparent(true);
        bitmap->SetTransparentColor(0xFFFFFF);
    } else {
        bitmap->FromImage(image, 24);
    }
    auto picture = std::make_unique<CGraphicObject>(r);
    picture->SetImage(std::move(bitmap));
    picture->MoveTopLeftTo(CPoint(r.left, r.top));
    return picture;
}

// A link on the page `from` to the page (and anchor); bound to its page, as a link read
// with its page is.
std::unique_ptr<CHyperLink> LinkTo(CFolioDoc* from, const QString& page, const QString& anchor = QString())
{
    auto link = std::make_unique<CHyperLink>();
    link->SetDocument(from);
    link->SetPage(page);
    link->SetAnchor(anchor);
    return link;
}

QStringList FilesUnder(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

} // namespace

void BuildGoldenSite(const QString& work, const QString& out, const QDateTime& at,
                     std::map<QString, CRect>* boxes)
{
    // Unique names are the time and a counter that starts again at each new millisecond:
    // one name at another millisecond first makes the counter start from 0.
    CFixedClock clock(at.addMSecs(1));
    CClockOverride fixed(clock);
    MakeUniqueName(QStringLiteral("RESETS"));
    clock.Set(at.addMSecs(2));

    CWebSiteDoc site;
    ASSERT_TRUE(site.OnNewDocument());
    site.SetSiteName(QStringLiteral("Golden Site"));
    site.SetAuthors(QStringLiteral("Ann Author"));
    site.SetDescription(QStringLiteral("Three pages that never change"));
    site.SetKeywords(QStringLiteral("golden, pages"));
    for (const char* title : {"Home", "Gallery", "About us"})
        ASSERT_TRUE(site.NewPage(QString::fromLatin1(title)));
    CFolioDoc* home = site.GetPageDocument(0, false);
    CFolioDoc* gallery = site.GetPageDocument(1, false);
    CFolioDoc* about = site.GetPageDocument(2, false);
    ASSERT_TRUE(home && gallery && about);

    auto photo = MakePicture(CRect(20, 30, 84, 78), false);
    photo->SetLink(LinkTo(home, gallery->GetPageName()));
    photo->SetAltText(QStringLiteral("A photo"));
    home->AddObject(std::move(photo));
    auto shape = std::make_unique<CDrawRect>(CRect(120, 30, 200, 70));
    shape->SetFillColor(0x00C000);
    shape->SetSound(MakeSound(work, 400));
    shape->SetSoundTrigger(0);
    home->AddObject(std::move(shape));
    home->SetHeadHTML(QStringLiteral("<META NAME=\"robots\" CONTENT=\"noindex\">"));
    home->SetBackgroundColor(0xE0F0FF);

    auto icon = MakePicture(CRect(40, 40, 88, 76), true);
    auto anchor = std::make_unique<CHyperLink>();
    anchor->SetURL(gallery->GetPageName() + QStringLiteral("/Top"));
    anchor->SetTitle(QStringLiteral("Top"));
    anchor->SetDocument(gallery);
    icon->SetAnchor(std::move(anchor));
    icon->SetSound(MakeSound(work, 300));
    icon->SetSoundTrigger(1);
    gallery->AddObject(std::move(icon));
    auto back = MakePicture(CRect(120, 40, 152, 64), false);
    back->SetLink(LinkTo(gallery, home->GetPageName()));
    gallery->AddObject(std::move(back));
    gallery->SetBackgroundColor(0x00FFFF);

    auto toAnchor = MakePicture(CRect(10, 10, 42, 34), false);
    toAnchor->SetLink(LinkTo(about, gallery->GetPageName(), QStringLiteral("Top")));
    about->AddObject(std::move(toAnchor));
    about->SetBodyStartHTML(QStringLiteral("<P>About $thissitename$, in $thisfolderurl$</P>"));
    about->SetBodyTagHTML(QStringLiteral("TEXT=\"navy\""));

    if (boxes)
        for (const CFolioDoc* page : {home, gallery, about})
            for (const auto& object : page->GetObjectList())
                (*boxes)[object->GetName()] = object->GetPosition();
    ASSERT_EQ(site.BuildWebSite(false, out), CWebSiteDoc::kBuildSucceeded)
        << site.GetErrorText().toStdString();
}

TEST(SiteGoldenTest, ThreePagesAreBuiltExactlyAsBefore)
{
    QTemporaryDir dir;
    CEnvGuard env;
    env.Set("LATTICA_HOME", LATTICA_SOURCE_DIR "/content");
    paths::CUserFolderOverride users(dir.filePath(QStringLiteral("users")));
    const QString out = dir.filePath(QStringLiteral("out"));
    BuildGoldenSite(dir.path(), out);

    const QStringList files = FilesUnder(out);
    const QByteArray list = files.join(u'\n').toUtf8() + '\n';
    const bool update = qEnvironmentVariableIsSet("LATTICA_UPDATE_GOLDEN");
    if (update)
        ASSERT_TRUE(WriteFile(kGolden + QStringLiteral("/files.txt"), list));
    EXPECT_EQ(list.toStdString(), ReadFile(kGolden + QStringLiteral("/files.txt")).toStdString());
    for (const QString& file : files) {
        if (!file.endsWith(QStringLiteral(".htm")))
            continue;
        const QByteArray built = ReadFile(out + u'/' + file);
        if (update)
            ASSERT_TRUE(WriteFile(kGolden + u'/' + file, built));
        EXPECT_EQ(built.toStdString(), ReadFile(kGolden + u'/' + file).toStdString()) << file.toStdString();
    }
}
