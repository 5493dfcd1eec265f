// My Stuff's default page (Browsers/UserDt): twelve pictures drawn for the program,
// rendered from the SVG drawings in sources/mystuff into ART/MyStuff, each with its name
// as tooltip. The page names the files relative to the program folder; the gallery makes
// them whole when it shows the page.
#include "ContentTool.h"

#include "documents/FolioDoc.h"
#include "gallery/ArtBuilder.h"
#include "imaging/LeadBitmap.h"
#include "objects/GraphicObject.h"
#include "platform/Clock.h"
#include "platform/Exceptions.h"
#include "platform/Paths.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

namespace {

// The tab's content properties: kind 6, the standard tab's properties, no behaviours.
const CContentProps kMyStuffProps(0x906, 0);
constexpr int kPictureSide = 128;

struct SPicture {
    const char* drawing; // in sources/mystuff
    const char* file;    // in ART/MyStuff
    const char* title;
};

constexpr SPicture kPictures[] = {
    {"balloons.svg", "Balloons.png", "Balloons"},
    {"cake.svg", "Cake.png", "Birthday cake"},
    {"flower.svg", "Flower.png", "Flower"},
    {"sun.svg", "Sun.png", "Smiling sun"},
    {"house.svg", "House.png", "House"},
    {"heart.svg", "Heart.png", "Heart"},
    {"star.svg", "Star.png", "Star"},
    {"tree.svg", "Tree.png", "Apple tree"},
    {"fish.svg", "Fish.png", "Goldfish"},
    {"rocket.svg", "Rocket.png", "Rocket"},
    {"apple.svg", "Apple.png", "Apple"},
    {"cat.svg", "Cat.png", "Cat"},
};

void RenderPicture(const QString& svg, const QString& png)
{
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        throw CFileException(CFileException::invalidFile, svg);
    QImage image(kPictureSide, kPictureSide, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, kPictureSide, kPictureSide));
    painter.end();
    CLeadBitmap bitmap;
    if (bitmap.FromImage(image, 24) != CLeadBitmap::kSuccess ||
        bitmap.Save(png, CLeadBitmap::kFormatPng, 24, 0) != CLeadBitmap::kSuccess)
        throw CFileException(CFileException::genericException, png);
}

} // namespace

void WriteMyStuffPage(const QDir& contentRoot, const QDir& sources)
{
    // Page names are made from the time: a set time makes every build the same.
    const CFixedClock clock(QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC));
    const CClockOverride useClock(clock);

    QDir art(contentRoot.filePath(QStringLiteral("ART/MyStuff")));
    if (art.exists() && !art.removeRecursively())
        throw CFileException(CFileException::accessDenied, art.path());
    if (!QDir().mkpath(art.path()) || !QDir().mkpath(contentRoot.filePath(QStringLiteral("Browsers"))))
        throw CFileException(CFileException::accessDenied, art.path());
    for (const SPicture& picture : kPictures)
        RenderPicture(sources.filePath(QStringLiteral("mystuff/") + QLatin1String(picture.drawing)),
                      art.filePath(QLatin1String(picture.file)));

    CFolioDoc page;
    page.SetCollectionFlag(1);
    if (!art_builder::CollectBrowserImages(page, art.path(), kMyStuffProps, contentRoot.path()))
        throw CFileException(CFileException::invalidFile, art.path());
    for (const auto& object : page.GetObjectList()) {
        const QString name = QFileInfo(paths::ToSlashes(object->GetRemoteFileName())).fileName();
        for (const SPicture& picture : kPictures)
            if (name == QLatin1String(picture.file))
                object->SetWizardPrompt(QLatin1String(picture.title));
    }
    page.SaveToFile(contentRoot.filePath(QStringLiteral("Browsers/UserDt")));
}
