// The Web Extras tab's page (Browsers/WebDt): the special items, one for each thing a
// drop can make of them — a site index, the page's modification date, today's date and
// the time of the visit (one of each to a page), a slide show, an e-mail link, the five
// text effects, and two fragments for the user's web host (a hit counter and a guest
// book) that ask for the user's name. Each item is the object its drop places: a picture
// for the site index, the modification date and the e-mail link, an HTML fragment with
// the code of sources/webextras for the date, the time and the host's fragments, and
// the shipped applet item for the slide show and the text effects. Each shows a
// thumbnail drawn for it (sources/webextras) and says what it does in its tooltip.
#include "ContentTool.h"
#include "ProgramFolderGuard.h"

#include "documents/FolioDoc.h"
#include "documents/SpecialItems.h"
#include "gallery/ArtBuilder.h"
#include "imaging/LeadBitmap.h"
#include "objects/GraphicObject.h"
#include "objects/HTMLObject.h"
#include "platform/Clock.h"
#include "platform/Exceptions.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

namespace {

// The tab's content properties: plain content (kind 0) on a tab of its own.
const CContentProps kWebExtrasProps(0x0100, 0);

enum class ItemObject { Picture, Fragment, Applet };

struct SItem {
    const char* type;    // the item's type text: the keyword and its value
    const char* drawing; // its thumbnail, in sources/webextras
    const char* code;    // a fragment's code, in sources/webextras
    const char* tip;
    ItemObject object;
};

constexpr SItem kItems[] = {
    {"LINK", "siteindex.svg", nullptr, "Site index: every page of the site, each a link to its page",
     ItemObject::Picture},
    {"MODDATE", "moddate.svg", nullptr, "The date this page was last changed", ItemObject::Picture},
    {"DATE", "date.svg", "date.htm", "Today's date, as each visitor's computer shows it",
     ItemObject::Fragment},
    {"TIME", "time.svg", "time.htm", "The time of day of each visit", ItemObject::Fragment},
    {"SLIDESHOW", "slideshow.svg", nullptr, "Slide show: your pictures one after another",
     ItemObject::Applet},
    {"EMAIL", "email.svg", nullptr, "E-mail link: a click writes a message to the address you give",
     ItemObject::Picture},
    {"SCROLLLEFT", "scrollleft.svg", nullptr, "Scrolling text: your lines move across a banner",
     ItemObject::Applet},
    {"TRACKER", "tracker.svg", nullptr, "Tracker text: a highlight runs along your lines",
     ItemObject::Applet},
    {"TRACKFADE", "trackfade.svg", nullptr, "Fading tracker text: a highlight that fades behind it",
     ItemObject::Applet},
    {"COALESCE", "coalesce.svg", nullptr, "Coalescing text: letters fly together into your line",
     ItemObject::Applet},
    {"COALESCEMULTI", "coalescemulti.svg", nullptr, "Coalescing text: several lines, one after another",
     ItemObject::Applet},
    {"SERVER COUNTER", "counter.svg", "counter.htm", "Hit counter kept by your web host, one to a page",
     ItemObject::Fragment},
    {"SERVER GUESTBOOK", "guestbook.svg", "guestbook.htm", "Guest book your visitors sign, one to a page",
     ItemObject::Fragment},
};

QString SourcePath(const QDir& sources, const char* name)
{
    return sources.filePath(QStringLiteral("webextras/") + QLatin1String(name));
}

// The drawing at its own size on white, reduced to 8 bits with a palette of its own.
std::unique_ptr<CLeadBitmap> RenderThumbnail(const QString& svg)
{
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        throw CFileException(CFileException::invalidFile, svg);
    QImage image(renderer.defaultSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.end();
    auto bitmap = std::make_unique<CLeadBitmap>();
    if (bitmap->FromImage(image, 24) != CLeadBitmap::kSuccess ||
        bitmap->ColorRes(*bitmap, 8, CLeadBitmap::kColorResOptimizedPalette) != CLeadBitmap::kSuccess)
        throw CFileException(CFileException::genericException, svg);
    return bitmap;
}

QString ReadCode(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw CFileException(CFileException::fileNotFound, path);
    return QString::fromUtf8(file.readAll());
}

std::unique_ptr<CGraphicObject> MakeItem(const SItem& item, const QDir& sources)
{
    const QString type = QLatin1String(item.type);
    const std::unique_ptr<CLeadBitmap> thumbnail = RenderThumbnail(SourcePath(sources, item.drawing));
    std::unique_ptr<CGraphicObject> object;
    switch (item.object) {
    case ItemObject::Picture:
        object = art_builder::MakeBitmapThumbnail(*thumbnail, CPoint(0, 0), kWebExtrasProps);
        break;
    case ItemObject::Fragment: {
        auto fragment = std::make_unique<CHTMLObject>(CRect(0, 0, 0, 0));
        fragment->SetHTMLCode(ReadCode(SourcePath(sources, item.code)));
        object = std::move(fragment);
        break;
    }
    case ItemObject::Applet:
        object = special_items::MakeAppletItem(type);
        break;
    }
    if (!object)
        throw CFileException(CFileException::fileNotFound, type);
    if (item.object != ItemObject::Picture &&
        !art_builder::SetBitmapThumbnail(*object, *thumbnail, kWebExtrasProps))
        throw CFileException(CFileException::genericException, type);
    object->SetWizardType(type);
    object->SetWizardPrompt(QLatin1String(item.tip));
    return object;
}

} // namespace

void WriteWebExtrasPage(const QDir& contentRoot, const QDir& sources, const QDir& programFolder)
{
    // Page and object names are made from the time: a set time makes every build the same.
    const CFixedClock clock(QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC));
    const CClockOverride useClock(clock);
    // The applet items take their code from the program folder's applets.
    const CProgramFolderGuard home(programFolder.path());

    CFolioDoc page;
    int index = 0;
    for (const SItem& item : kItems) {
        std::unique_ptr<CGraphicObject> object = MakeItem(item, sources);
        ++index;
        object->MoveTopLeftTo(
            CPoint(art_builder::kThumbnailStep * index, art_builder::kThumbnailStep * index));
        page.AddObject(std::move(object));
    }
    if (!QDir().mkpath(contentRoot.filePath(QStringLiteral("Browsers"))))
        throw CFileException(CFileException::accessDenied, contentRoot.filePath(QStringLiteral("Browsers")));
    page.SaveToFile(contentRoot.filePath(QStringLiteral("Browsers/WebDt")));
}
