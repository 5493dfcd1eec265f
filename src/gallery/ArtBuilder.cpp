/*
 * Turns folders of pictures and page templates into gallery content. One path packs a source tree
 * into art databases, folder by folder, and stops at the first folder that fails. The other two
 * fill a CFolioDoc with thumbnails, either of the pictures in a folder or of the pages named in a
 * template list. Both kinds of thumbnail end in MakeThumbnailOf, which shrinks the picture,
 * reduces its colours and hands it back to its object. The art_builder helpers signal failure by
 * false, nullptr or an empty image, and the CArtBuilder methods that call them turn this into
 * messages for m_reporter.
 */
#include "gallery/ArtBuilder.h"

#include "common/ShellUtils.h"
#include "documents/FolioDoc.h"
#include "gallery/ArtDatabase.h"
#include "imaging/LeadBitmap.h"
#include "objects/GraphicObject.h"

#include <optional>

#include "platform/Exceptions.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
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
        // Names with a leading underscore come first, then the UTF-8 bytes decide, so capitals
        // sort before small letters: _z.gif, B.gif, a.gif.
        if (aFirst != bFirst)
            return aFirst;
        return a.toUtf8() < b.toUtf8();
    });
    QStringList files;
    // QDir::System also lists sockets, pipes and devices on Unix; isFile() drops them, since
    // opening one as a picture could block.
    for (const QString& name : names)
        if (QFileInfo(dir.filePath(name)).isFile())
            files << dir.filePath(name);
    return files;
}

// Makes the path relative to the content folder, with backslashes: for the folder /art,
// /art/a/b.gif becomes a\b.gif. A file elsewhere, such as /other/b.gif, keeps the path it came
// with.
QString RemoteNameFor(const QString& path, const QString& contentFolder)
{
    if (contentFolder.isEmpty())
        return path;
    const QString root = QDir(contentFolder).absolutePath();
    const QString file = QFileInfo(path).absoluteFilePath();
    const QString relative = QDir(root).relativeFilePath(file);
    // A relative path that climbs out starts with "..", and one that stays absolute (another drive
    // on Windows) has no relative form at all.
    if (relative.isEmpty() || relative.startsWith(QLatin1String("..")) || QDir::isAbsolutePath(relative))
        return path;
    return QString(relative).replace(QLatin1Char('/'), QLatin1Char('\\'));
}

namespace {

// Shrinks the object's picture into the cell and to 8 bits; false on failure.
bool MakeThumbnailOf(CGraphicObject& object, const CContentProps& props,
                     CSize cell = {kThumbnailWidth, kThumbnailHeight})
{
    object.SetContentProps(props);
    std::unique_ptr<CLeadBitmap> bitmap = object.GetImage();
    if (!bitmap)
        return false;
    // Records the picture's full size, so it has to happen before the bitmap is shrunk below.
    object.SetRemoteFileRect(CRect(0, 0, bitmap->Width(), bitmap->Height()));

    // Pictures that already fit the cell keep their size; nothing is enlarged.
    if (bitmap->Width() > cell.cx || bitmap->Height() > cell.cy) {
        CRect size(0, 0, bitmap->Width(), bitmap->Height());
        FitRectInRect(size, CRect(0, 0, cell.cx, cell.cy), false);
        // std::max keeps both sides at 1 or more, should fitting a very flat or narrow picture
        // bring one of them down to 0.
        if (bitmap->Size(std::max(1, size.Width()), std::max(1, size.Height()), CLeadBitmap::kSizeResample) !=
            CLeadBitmap::kSuccess)
            return false;
    }
    // A picture with 8 bits or fewer keeps its own palette; deeper ones are dithered to the fixed
    // palette.
    if (bitmap->BitsPerPixel() > 8 &&
        bitmap->ColorRes(*bitmap, 8, CLeadBitmap::kColorResFixedPalette | CLeadBitmap::kColorResDither) !=
            CLeadBitmap::kSuccess)
        return false;
    if (object.SetImage(std::move(bitmap)) != CGraphicObject::kSuccess)
        return false;
    // The objects made in this code start with an empty rectangle from At(), so they get their
    // extent here, after the new picture is in place.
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

namespace {

// The object shows a copy of the picture, made a thumbnail of the cell's size.
bool SetThumbnailPicture(CGraphicObject& object, const CLeadBitmap& picture, const CContentProps& props,
                         CSize cell)
{
    // The caller's picture is const and stays untouched: SetImage takes ownership of what it gets,
    // so it gets a clone.
    std::unique_ptr<CLeadBitmap> copy = picture.Clone();
    return copy && object.SetImage(std::move(copy)) == CGraphicObject::kSuccess &&
           MakeThumbnailOf(object, props, cell);
}

std::unique_ptr<CGraphicObject> ThumbnailOf(const CLeadBitmap& picture, CPoint position,
                                            const CContentProps& props, CSize cell)
{
    auto object = std::make_unique<CGraphicObject>(At(position));
    if (!SetThumbnailPicture(*object, picture, props, cell))
        return nullptr;
    return object;
}

} // namespace

std::unique_ptr<CGraphicObject> MakeBitmapThumbnail(const CLeadBitmap& picture, CPoint position,
                                                    const CContentProps& props)
{
    return ThumbnailOf(picture, position, props, CSize(kThumbnailWidth, kThumbnailHeight));
}

// Gives an existing object a new thumbnail. When this returns false the object may already have
// taken the full-size copy, as its former picture is not put back.
bool SetBitmapThumbnail(CGraphicObject& object, const CLeadBitmap& picture, const CContentProps& props)
{
    return SetThumbnailPicture(object, picture, props, CSize(kThumbnailWidth, kThumbnailHeight));
}

bool CollectBrowserImages(CFolioDoc& page, const QString& folder, const CContentProps& props,
                          const QString& contentFolder)
{
    bool added = false;
    CPoint position(0, 0);
    for (const QString& path : BrowserImageFiles(folder)) {
        // Moves on before the file is tried, so a file that gives no thumbnail leaves a gap: if
        // the second of three fails, the others sit at one and three steps.
        position = CPoint(position.x + kThumbnailStep, position.y + kThumbnailStep);
        std::unique_ptr<CGraphicObject> thumbnail = MakeBrowserThumbnail(path, position, props);
        if (!thumbnail)
            continue;
        // Must precede AddObject, which takes the thumbnail away.
        thumbnail->SetRemoteFileName(RemoteNameFor(path, contentFolder));
        page.AddObject(std::move(thumbnail));
        added = true;
    }
    return added;
}

} // namespace art_builder

namespace {

// The builders' own messages (the Debug menu shows them as they stand).
constexpr QLatin1String kErrorCaption("ERROR");
constexpr QLatin1String kSameFolders("Source and destination are the same");
constexpr QLatin1String kNoDot("ERROR: File name without a dot???");
constexpr QLatin1String kCopyFailed("File Copy Failed");
constexpr QLatin1String kCouldNotOpen("ERROR: Could open file");
constexpr QLatin1String kCouldNotCreateDB("Could not create DB File");
constexpr QLatin1String kCouldNotRead("ERROR: Could not read folder");
constexpr QLatin1String kSameNameInCase("ERROR: Name packed already in other case");
constexpr QLatin1String kNoPictures("No pictures in folder");
constexpr QLatin1String kNoTemplateList("Could not read template list");
constexpr QLatin1String kNoTemplate("Could not draw template");

constexpr QLatin1String kTemplateList("pagewizards.txt");
// The blank at the end separates the keyword from the file name that ProcessPageWizardList
// appends.
constexpr QLatin1String kPageKeyword("Page ");

// The canonical path of a folder that may not exist yet: its nearest existing ancestor
// made canonical, with the rest of the path after it.
QString CanonicalFolder(const QString& path)
{
    QString existing = QFileInfo(path).absoluteFilePath();
    QStringList rest;
    // Walks up until something exists and collects the missing parts in front of each other. With
    // /a present and /a/b/c not, rest becomes b, c and the result is the canonical /a followed by
    // /b/c.
    while (!QFileInfo::exists(existing)) {
        const QFileInfo info(existing);
        rest.prepend(info.fileName());
        const QString parent = info.path();
        // The root is its own parent; without this test a path with no existing ancestor would
        // loop forever.
        if (parent == existing)
            break;
        existing = parent;
    }
    QString canonical = QFileInfo(existing).canonicalFilePath();
    // canonicalFilePath() is empty for a path that does not exist, which happens when the loop
    // above ended at the root.
    if (canonical.isEmpty())
        canonical = existing;
    for (const QString& part : rest)
        canonical = QDir(canonical).filePath(part);
    return QDir::cleanPath(canonical);
}

// a equals b or lies inside it.
bool Within(const QString& a, const QString& b)
{
    // The slash keeps siblings apart: /art2 starts with /art but does not lie inside it. A root
    // folder already ends in a slash and gets no second one.
    return a == b || a.startsWith(b.endsWith(QLatin1Char('/')) ? b : b + QLatin1Char('/'));
}

bool ReadableFolder(const QString& folder)
{
    const QFileInfo info(folder);
    // On Unix a folder needs the execute permission before its entries can be reached, so being
    // readable is not enough.
    return info.isDir() && info.isReadable() && info.isExecutable();
}

QStringList SubFolders(const QString& folder)
{
    // Linked folders are left out, so the recursion in BuildFolder cannot run in circles through a
    // link.
    QStringList names = QDir(folder).entryList(
        QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks, QDir::Unsorted);
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.toUtf8() < b.toUtf8(); });
    return names;
}

// A copy made beside the target and renamed over it, so a failed copy leaves no half file.
bool CopyOver(const QString& from, const QString& to)
{
    const QString partial = to + QStringLiteral(".part");
    // QFile::copy refuses an existing target, so a leftover from an earlier run must go first.
    // QFile::rename refuses one as well, hence the removal of the old file further down.
    QFile::remove(partial);
    if (!QFile::copy(from, partial))
        return false;
    QFile::remove(to);
    if (!QFile::rename(partial, to)) {
        QFile::remove(partial);
        return false;
    }
    return true;
}

// One line of the template list: the whole line, without its CR and the blanks at its ends.
QString ListLine(const QByteArray& line)
{
    return QString::fromUtf8(line).trimmed();
}

} // namespace

bool CArtBuilder::BuildArtworkDB(const QString& source, const QString& destination)
{
    if (!ReadableFolder(source)) {
        m_reporter.Report(kCouldNotRead, source);
        return false;
    }
    const QString from = CanonicalFolder(source);
    const QString to = CanonicalFolder(destination);
    // Canonical paths reveal equal folders behind links or "..". Nesting is refused both ways:
    // with source /art and destination /art/db, the recursion would find its own output as a
    // subfolder.
    if (Within(from, to) || Within(to, from)) {
        m_reporter.Report(kErrorCaption, kSameFolders);
        return false;
    }
    return BuildFolder(from, to);
}

// Packs one folder, then calls itself for each subfolder, so the destination gets the same tree as
// the source. Databases finished before a failure stay where they are.
bool CArtBuilder::BuildFolder(const QString& source, const QString& destination)
{
    if (!ReadableFolder(source)) {
        m_reporter.Report(kCouldNotRead, source);
        return false;
    }
    if (!QDir().mkpath(destination)) {
        m_reporter.Report(kCouldNotCreateDB, destination);
        return false;
    }
    const QDir target(destination);
    QStringList pack;
    for (const QString& path : ArtFolderFiles(source)) {
        const QString name = QFileInfo(path).fileName();
        // A name without a dot ends the folder: what came before it is still packed.
        if (!name.contains(QLatin1Char('.'))) {
            m_reporter.Report(kNoDot, name);
            break;
        }
        // Files with the suffix pgv, in any case, are also copied loose beside the database. A
        // failed copy ends the list before that file joins the pack, but the files already
        // collected are still written.
        if (QFileInfo(name).suffix().compare(QLatin1String("pgv"), Qt::CaseInsensitive) == 0 &&
            !CopyOver(path, target.filePath(name))) {
            m_reporter.Report(kCopyFailed, target.filePath(name));
            break;
        }
        pack << path;
    }
    const SArtPackResult packed = WriteArtDatabase(destination, pack);
    // Files left out are reported but do not make the build fail.
    for (const QString& path : packed.leftOut)
        m_reporter.Report(kSameNameInCase, path);
    if (!packed.Succeeded()) {
        // If the failing path is one of the files to pack, a picture could not be read; otherwise
        // the trouble lies with the database itself.
        m_reporter.Report(pack.contains(packed.error) ? kCouldNotOpen : kCouldNotCreateDB, packed.error);
        return false;
    }
    for (const QString& folder : SubFolders(source))
        if (!BuildFolder(QDir(source).filePath(folder), target.filePath(folder)))
            return false;
    return true;
}

std::unique_ptr<CFolioDoc> CArtBuilder::BuildBrowser(const QString& folder, const CContentProps& props,
                                                     const QString& contentFolder)
{
    if (!ReadableFolder(folder)) {
        m_reporter.Report(kCouldNotRead, folder);
        return nullptr;
    }
    auto page = std::make_unique<CFolioDoc>();
    if (!art_builder::CollectBrowserImages(*page, folder, props, contentFolder)) {
        m_reporter.Report(kNoPictures, folder);
        return nullptr;
    }
    return page;
}

// Draws the part of the page inside area, shrunk or fitted to the box. The image has the size of
// the fitted rectangle, not of the box, and is empty when area or box has no extent.
QImage art_builder::RenderPageArea(CFolioDoc& page, const CRect& area, const CSize& box)
{
    if (area.IsRectEmpty() || box.cx <= 0 || box.cy <= 0)
        return {};
    CRect fitted = area;
    FitRectInRect(fitted, CRect(0, 0, box.cx, box.cy), false);
    if (fitted.IsRectEmpty())
        return {};
    QImage image(fitted.Width(), fitted.Height(), QImage::Format_RGB32);
    if (image.isNull())
        return {};
    // A new QImage holds undefined pixels, so the background has to be painted before the objects.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.scale(double(fitted.Width()) / area.Width(), double(fitted.Height()) / area.Height());
    // QPainter applies the last transformation first: points are shifted, then scaled. With
    // area.left 100, a width of 400 and an image 100 wide, x = 500 becomes 400 and then 100, the
    // right edge.
    painter.translate(-area.left, -area.top);
    page.RefreshPageRect();
    page.DrawObjects(painter, nullptr);
    return image;
}

QImage CArtBuilder::RenderPageThumbnail(const QString& pageFile)
{
    CFolioDoc page;
    try {
        if (!page.LoadFromFile(pageFile))
            return {};
    } catch (const CException&) {
        // A file that is no page (or a damaged one) gives no thumbnail.
        return {};
    }
    const CSize size = page.GetPageSize();
    QImage image = art_builder::RenderPageArea(
        page, CRect(0, 0, size.cx, size.cy),
        CSize(art_builder::kTemplateThumbnailWidth, art_builder::kTemplateThumbnailHeight));
    page.DeleteContents();
    return image;
}

std::unique_ptr<CFolioDoc> CArtBuilder::ProcessPageWizardList(const QString& templatesFolder,
                                                              const CContentProps& props)
{
    const QString listPath = QDir(templatesFolder).filePath(kTemplateList);
    QFile list(listPath);
    if (!list.open(QIODevice::ReadOnly)) {
        m_reporter.Report(kNoTemplateList, listPath);
        return nullptr;
    }
    // The list holds pairs of lines, a file name and then its title. A final line break leaves an
    // empty last element, which reads as an empty name and ends the loop.
    const QList<QByteArray> lines = list.readAll().split('\n');
    auto page = std::make_unique<CFolioDoc>();
    int placed = 0;
    // The step of two also applies after a continue, so a template that fails takes its title with
    // it and the pairs stay aligned.
    for (qsizetype at = 0; at < lines.size(); at += 2) {
        const QString name = ListLine(lines[at]);
        if (name.isEmpty())
            break;
        const QString title = at + 1 < lines.size() ? ListLine(lines[at + 1]) : QString();
        // The name is a file of the templates folder, in any case; nothing outside it.
        const bool plainName = !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
                               name != QLatin1String("..") && name != QLatin1String(".");
        const std::optional<QString> file =
            plainName ? paths::LookupPath(templatesFolder, name) : std::nullopt;
        const QImage image = file ? RenderPageThumbnail(*file) : QImage();
        CLeadBitmap bitmap;
        if (image.isNull() || bitmap.FromImage(image, 24) != CLeadBitmap::kSuccess) {
            m_reporter.Report(kNoTemplate, QDir(templatesFolder).filePath(name));
            continue;
        }
        // Counted before the position is worked out, so the first thumbnail sits one step in. The
        // count is taken back if the thumbnail fails, so unlike in CollectBrowserImages no gap
        // remains.
        ++placed;
        const CPoint position(placed * art_builder::kThumbnailStep, placed * art_builder::kThumbnailStep);
        std::unique_ptr<CGraphicObject> item = art_builder::ThumbnailOf(
            bitmap, position, props,
            CSize(art_builder::kTemplateThumbnailWidth, art_builder::kTemplateThumbnailHeight));
        if (!item) {
            --placed;
            // file has a value here: without one the image would have been null and the loop would
            // have moved on above.
            m_reporter.Report(kNoTemplate, *file);
            continue;
        }
        // The thumbnail stands for a page, not for a picture file of its own size.
        item->SetRemoteFileRect(CRect());
        // Uses the name as the list spells it, which may differ in case from the file that was
        // found.
        item->SetWizardType(kPageKeyword + name);
        item->SetWizardPrompt(title);
        page->AddObject(std::move(item));
    }
    // An empty list ends here too, with this as its single message; otherwise it follows the
    // messages for each failed template.
    if (placed == 0) {
        m_reporter.Report(kNoTemplate, listPath);
        return nullptr;
    }
    return page;
}
