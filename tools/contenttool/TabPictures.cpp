/*
 * Renders one SVG drawing per tab into a 24-bit BMP on the grey that the tab control makes
 * transparent. The names come from the pack's tabs and the standard tabs, and each BMP name also
 * leads to its drawing. The first drawing that cannot be read or saved ends the run with an
 * exception, leaving the pictures already written in place.
 */
#include "ContentLayout.h"
#include "ContentTool.h"
#include "imaging/LeadBitmap.h"
#include "platform/ColorRef.h"
#include "platform/Exceptions.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

namespace {

// The tab control makes this grey transparent.
constexpr COLORREF kGrey = RGB(200, 200, 200);

void RenderPicture(const QString& svg, const QString& bmp)
{
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        throw CFileException(CFileException::invalidFile, svg);
    // Each drawing says its own size; the tabs' pictures come in two.
    const QSize size = renderer.defaultSize();
    QImage image(size, QImage::Format_RGB32);
    // The image has no alpha channel, so what the drawing leaves uncovered keeps exactly this
    // grey.
    image.fill(ToQColor(kGrey));
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    CLeadBitmap bitmap;
    if (bitmap.FromImage(image, 24) != CLeadBitmap::kSuccess ||
        bitmap.Save(bmp, CLeadBitmap::kFormatBmp, 24, 0) != CLeadBitmap::kSuccess)
        throw CFileException(CFileException::genericException, bmp);
}

} // namespace

void WriteTabPictures(const QDir& contentRoot, const QDir& sources)
{
    using namespace content_layout;
    QDir out(contentRoot.filePath(QLatin1String(kTabPicsFolder)));
    if (!out.mkpath(QStringLiteral(".")))
        throw CFileException(CFileException::badPath, out.path());
    QStringList pictures;
    for (const SGalleryTab& tab : kPackTabs)
        pictures << QLatin1String(tab.tabPicture);
    // The decorative fonts' item is not in kPackTabs; its picture, Text_Tab.bmp, comes in through
    // this list.
    for (const char* picture : kStandardTabPictures)
        pictures << QLatin1String(picture);
    for (const QString& picture : pictures) {
        // Only the extension changes: Back_Tab.bmp is drawn from TabPics/Back_Tab.svg in the
        // sources.
        const QString svg = sources.filePath(QLatin1String(kTabPicsFolder) + u'/' +
                                             QFileInfo(picture).completeBaseName() + QStringLiteral(".svg"));
        RenderPicture(svg, out.filePath(picture));
    }
}
