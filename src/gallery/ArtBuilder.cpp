#include "gallery/ArtBuilder.h"

#include "common/ShellUtils.h"
#include "documents/FolioDoc.h"
#include "imaging/LeadBitmap.h"
#include "objects/GraphicObject.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace art_builder {

QStringList BrowserImageFiles(const QString& folder)
{
    const QDir dir(folder);
    QStringList names =
        dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDir::Unsorted);
    // Linux lists a folder in no set order: the gallery's order is fixed here.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const bool aFirst = a.startsWith(QLatin1Char('_'));
        const bool bFirst = b.startsWith(QLatin1Char('_'));
        if (aFirst != bFirst)
            return aFirst;
        return a.toUtf8() < b.toUtf8();
    });
    QStringList files;
    for (const QString& name : names)
        if (QFileInfo(dir.filePath(name)).isFile())
            files << dir.filePath(name);
    return files;
}

QString RemoteNameFor(const QString& path, const QString& contentFolder)
{
    if (contentFolder.isEmpty())
        return path;
    const QString root = QDir(contentFolder).absolutePath();
    const QString file = QFileInfo(path).absoluteFilePath();
    const QString relative = QDir(root).relativeFilePath(file);
    if (relative.isEmpty() || relative.startsWith(QLatin1String("..")) || QDir::isAbsolutePath(relative))
        return path;
    return QString(relative).replace(QLatin1Char('/'), QLatin1Char('\\'));
}

namespace {

// Shrinks the object's picture into the thumbnail cell and to 8 bits; false on failure.
bool MakeThumbnailOf(CGraphicObject& object, const CContentProps& props)
{
    object.SetContentProps(props);
    std::unique_ptr<CLeadBitmap> bitmap = object.GetImage();
    if (!bitmap)
        return false;
    object.SetRemoteFileRect(CRect(0, 0, bitmap->Width(), bitmap->Height()));

    if (bitmap->Width() > kThumbnailWidth || bitmap->Height() > kThumbnailHeight) {
        CRect size(0, 0, bitmap->Width(), bitmap->Height());
        FitRectInRect(size, CRect(0, 0, kThumbnailWidth, kThumbnailHeight), false);
        if (bitmap->Size(std::max(1, size.Width()), std::max(1, size.Height()), CLeadBitmap::kSizeResample) !=
            CLeadBitmap::kSuccess)
            return false;
    }
    if (bitmap->BitsPerPixel() > 8 &&
        bitmap->ColorRes(*bitmap, 8, CLeadBitmap::kColorResFixedPalette | CLeadBitmap::kColorResDither) !=
            CLeadBitmap::kSuccess)
        return false;
    if (object.SetImage(std::move(bitmap)) != CGraphicObject::kSuccess)
        return false;
    object.FitToImage();
    return true;
}

CRect At(CPoint position)
{
    return CRect(position.x, position.y, position.x, position.y);
}

} // namespace

std::unique_ptr<CGraphicObject> MakeBrowserThumbnail(const QString& path, CPoint position,
                                                     const CContentProps& props)
{
    auto object = std::make_unique<CGraphicObject>(At(position));
    if (!object->LoadFromFile(path, 0, 0) || !MakeThumbnailOf(*object, props))
        return nullptr;
    return object;
}

std::unique_ptr<CGraphicObject> MakeBitmapThumbnail(const CLeadBitmap& picture, CPoint position,
                                                    const CContentProps& props)
{
    auto object = std::make_unique<CGraphicObject>(At(position));
    std::unique_ptr<CLeadBitmap> copy = picture.Clone();
    if (!copy || object->SetImage(std::move(copy)) != CGraphicObject::kSuccess ||
        !MakeThumbnailOf(*object, props))
        return nullptr;
    return object;
}

bool CollectBrowserImages(CFolioDoc& page, const QString& folder, const CContentProps& props,
                          const QString& contentFolder)
{
    bool added = false;
    CPoint position(0, 0);
    for (const QString& path : BrowserImageFiles(folder)) {
        position = CPoint(position.x + kThumbnailStep, position.y + kThumbnailStep);
        std::unique_ptr<CGraphicObject> thumbnail = MakeBrowserThumbnail(path, position, props);
        if (!thumbnail)
            continue;
        thumbnail->SetRemoteFileName(RemoteNameFor(path, contentFolder));
        page.AddObject(std::move(thumbnail));
        added = true;
    }
    return added;
}

} // namespace art_builder
