/*
 * A two-level gallery of lettering: the root lists the content packs' font folders followed by the
 * fonts of the catalog, and opening one of those folders lists its sub-folders as picture
 * alphabets. The two levels live in separate vectors, and GetDepth decides which of them an item
 * index refers to. Populate builds the root once; Show, LoadPage and OpenSubFolder go through
 * LoadFolder, which reads the current level's folder again and refreshes the panes. Items draw
 * themselves on demand and keep the last bitmap, fonts through text_art::RenderFontSample and
 * folders from a picture file or the placeholder.
 */
#include "gallery/TextArtContents.h"

#include "gallery/BrowserTabInfo.h"
#include "gallery/ContentPacks.h"
#include "gallery/GalleryItems.h"
#include "imaging/DIB.h"
#include "objects/EditorServices.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/Paths.h"
#include "platform/StringTable.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

namespace {

constexpr int kPointsPerInch = 72;
constexpr int kMinNamePoints = 6;
// 64 MB, or 67108864 bytes; LoadDIB reads a file into memory whole, so the limit is tested before
// reading.
constexpr qint64 kMaxPictureFileBytes = qint64(64) << 20;
constexpr int kPlaceholderWidth = 51;
constexpr int kPlaceholderHeight = 56;
// Style numbers as RenderFontSample takes them: 2 italic, 3 bold, 4 both; any other number draws
// the plain face.
constexpr int kBoldStyle = 3;
constexpr int kBoldItalicStyle = 4;
constexpr int kItalicStyle = 2;

text_art::PlaceholderSource g_placeholder = nullptr;

// Gives a null image for an empty size or when the image cannot be allocated, so callers test
// isNull before painting on it.
QImage WhiteBitmap(CSize size)
{
    if (size.cx <= 0 || size.cy <= 0)
        return {};
    QImage image(size.cx, size.cy, QImage::Format_RGB32);
    if (!image.isNull())
        image.fill(qRgb(255, 255, 255));
    return image;
}

// The picture stretched into the bitmap inside a margin of a tenth of each side, pixels
// repeated or dropped (no smoothing).
void StretchWithMargin(QImage& bitmap, const QImage& picture)
{
    // A 51 by 56 bitmap has margins of 5 and 5, leaving 41 by 46 for the picture. The division
    // drops the remainder, so a side under 10 pixels has no margin.
    const int mx = bitmap.width() / 10;
    const int my = bitmap.height() / 10;
    QPainter painter(&bitmap);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRect(mx, my, bitmap.width() - 2 * mx, bitmap.height() - 2 * my), picture);
}

// The smallest name a sample draws, in pixels.
constexpr int kMinNamePixels = 6;

// The text centred across the width (at the left when it does not fit), its baseline at y.

void DrawCentred(QPainter& painter, const QFont& font, const QString& text, int width, int baseline)
{
    painter.setFont(font);
    const int textWidth = QFontMetrics(font).horizontalAdvance(text);
    const int x = textWidth < width ? (width - textWidth) / 2 : 0;
    painter.drawText(QPoint(x, baseline), text);
}

// A file of the folder by name, letter case ignored; empty when there is none.
QString FindFileInFolder(const QString& folder, const QString& name)
{
    if (folder.isEmpty())
        return {};
    const QDir dir(folder);
    // The exact name wins; only without it is the folder scanned, in name order, so of several
    // spellings the first in that order is taken.
    if (QFileInfo(dir.filePath(name)).isFile())
        return dir.filePath(name);
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name))
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return {};
}

} // namespace

// ---- Items ----

CTextArtItem::~CTextArtItem() = default;

HGLOBAL CTextArtItem::LoadDIB(const QString& path) const
{
    QFile file(path);
    // The file must be a regular one before it is opened, and within the limit before it is read.
    if (path.isEmpty() || !QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly) ||
        file.size() > kMaxPictureFileBytes)
        return nullptr;
    try {
        CArchive ar(CArchive::load, file.readAll());
        return ReadDIBFileFromArchive(ar);
    } catch (const CException&) {
        // A damaged picture counts as a missing one, which lets CFolderItem::Render fall back to
        // the placeholder.
        return nullptr;
    } catch (const std::exception&) {
        return nullptr;
    }
}

CSize CTextArtBitmapItem::GetBitmapSize() const
{
    return m_bitmap.isNull() ? CSize(0, 0) : CSize(m_bitmap.width(), m_bitmap.height());
}

QString CFontItem::GetName() const
{
    // The spec is the font's identity outside this item: BeginDrag hands it over as the drag's
    // argument and GetTooltip parses the face back out of it.
    return FormatFontSpec(m_entry);
}

const QImage* CFontItem::Render(int style, CSize size)
{
    // One bitmap is kept, for one style and size; asking for another pair replaces it, and
    // pointers returned earlier then show the new picture.
    if (!m_bitmap.isNull() && m_nStyle == style && GetBitmapSize() == size)
        return &m_bitmap;
    m_bitmap = text_art::RenderFontSample(m_entry, style, size, text_art::ScreenDpi());
    m_nStyle = style;
    return m_bitmap.isNull() ? nullptr : &m_bitmap;
}

QString CFolderItem::GetThumbnailPath() const
{
    const QString thumbnail = FindFileInFolder(m_strFolder, QStringLiteral("thumbnail.BMP"));
    if (!thumbnail.isEmpty())
        return thumbnail;
    const QString letter = FindFileInFolder(m_strFolder, QStringLiteral("A.BMP"));
    // With neither file present the result still names A.BMP, which does not exist; LoadDIB then
    // gives nullptr and the placeholder is drawn.
    return letter.isEmpty() ? QDir(m_strFolder).filePath(QStringLiteral("A.BMP")) : letter;
}

// The style is ignored, since a folder's picture looks the same in each, so the size alone decides
// whether the kept bitmap still fits.
const QImage* CFolderItem::Render(int, CSize size)
{
    if (!m_bitmap.isNull() && GetBitmapSize() == size)
        return &m_bitmap;
    m_bitmap = QImage();
    const HGLOBAL dib = LoadDIB(GetThumbnailPath());
    const QImage picture = dib ? DIBToBitmap(dib.get()) : QImage();
    if (!picture.isNull()) {
        m_bitmap = WhiteBitmap(size);
        if (!m_bitmap.isNull())
            StretchWithMargin(m_bitmap, picture);
        return m_bitmap.isNull() ? nullptr : &m_bitmap;
    }
    const QImage placeholder = text_art::Placeholder();
    // A placeholder of exactly the wanted size is used as it is; stretching it would shrink it
    // into the margin and drop pixels.
    if (placeholder.size() == QSize(size.cx, size.cy)) {
        m_bitmap = placeholder.convertToFormat(QImage::Format_RGB32);
    } else {
        m_bitmap = WhiteBitmap(size);
        if (!m_bitmap.isNull() && !placeholder.isNull())
            StretchWithMargin(m_bitmap, placeholder);
    }
    return m_bitmap.isNull() ? nullptr : &m_bitmap;
}

// ---- Contents ----

CTextArtContents::CTextArtContents(const CContentProps& props, CContentsSite* site)
    : CFolderContents(props, site)
{
}

CTextArtContents::~CTextArtContents() = default;

int CTextArtContents::GetItemCount()
{
    return static_cast<int>(GetDepth() > 0 ? m_folderItems.size() : m_rootItems.size());
}

CTextArtItem* CTextArtContents::GetItem(int index) const
{
    const auto& items = GetDepth() > 0 ? m_folderItems : m_rootItems;
    if (index < 0 || index >= static_cast<int>(items.size()))
        return nullptr;
    return items[static_cast<std::size_t>(index)].get();
}

const QImage* CTextArtContents::RenderItem(int index, CSize size)
{
    CTextArtItem* item = GetItem(index);
    return item ? item->Render(kRenderStyle, size) : nullptr;
}

int CTextArtContents::GetItemType(int index)
{
    if (GetDepth() > 0)
        return 0;
    // The root keeps its folders in front, so the index alone tells them apart: with 3 folders and
    // 40 fonts, 0 to 2 are folders and 3 to 42 are fonts. Below the root nothing is a folder to
    // open, hence type 0 there.
    return index >= 0 && index < m_nFolderItemCount ? kFontFolderType : 0;
}

void CTextArtContents::DrawItem(QPainter& painter, const CRect& rect, int item, int, const ListDrawInfo*)
{
    const QImage* picture = RenderItem(item, rect.Size());
    if (!picture)
        return;
    painter.drawImage(rect.ToQRect(), *picture);
    if (GetItemType(item) != 0)
        DrawSubFolderBadge(painter, rect);
}

void CTextArtContents::BeginDrag(CBrowserTab* tab, int item, int)
{
    const CTextArtItem* art = GetItem(item);
    // A root folder is something to open, not to drop on a page, so it starts no drag.
    if (!art || GetItemType(item) != 0)
        return;
    const bool alphabet = GetDepth() > 0;
    const CContentProps& props = tab ? tab->GetContentProps() : GetProps();
    // An alphabet travels as its folder path, a font as its spec, each under its own key so that
    // the two kinds of argument can be told apart.
    std::unique_ptr<IDataSource> source = gallery_items::CreateFormatTransfer(
        &props, CRect(0, 0, kDropWidth, kDropHeight),
        QLatin1String(alphabet ? gallery_items::kAlphabetKey : gallery_items::kFontKey),
        alphabet ? art->GetPath() : art->GetName());
    if (!source)
        return;
    if (IDragDrop* drag = services::DragDrop())
        drag->DoDragDrop(*source, kDropEffectCopy | kDropEffectScroll);
}

bool CTextArtContents::GetTooltip(QString& text, int item, int)
{
    const CTextArtItem* art = GetItem(item);
    if (!art)
        return false;
    QString tip;
    if (GetItemType(item) != 0)
        tip = LoadString(kFolderTipString);
    else if (GetDepth() > 0)
        tip = LoadString(kAlphabetTipString);
    else
        tip =
            LoadString(kFontTipString).replace(QLatin1String("%s"), ParseFontSpec(art->GetName()).GetFace());
    // The caller's text is left untouched when there is no tip to show.
    if (tip.isEmpty())
        return false;
    text = tip;
    return true;
}

void CTextArtContents::Populate()
{
    CFolderContents::Populate();
    m_rootItems.clear();
    m_folderItems.clear();
    try {
        CContentPackInfo packs;
        packs.LoadPrefs();
        CContentPackIterator it(packs);
        for (const CContentItem* item = it.First(); item; item = it.Next()) {
            if (!item->GetContentProps().IsKind(kContentFontFolders))
                continue;
            // As a pack's paths are: inside the pack's folder, "\" mapped, case ignored.
            const QString base = packs.GetInstallPath(item->GetPackIndex());
            // The pack's path is looked up first; when that finds nothing, the path as the pack
            // states it is used, so the folder is still listed and shows the placeholder.
            const QString folder = paths::LookupPath(base, item->GetPath())
                                       .value_or(packs.GetInstallPath(item->GetPackIndex(), item->GetPath()));
            if (!folder.isEmpty())
                m_rootItems.push_back(std::make_unique<CTitledFolderItem>(folder));
        }
    } catch (const CException&) {
        // Unreadable packs give no decorative fonts; the fonts are still listed.
    } catch (const std::exception&) {
    }
    // Must be taken after the folders and before the fonts, because GetItemType reads it as the
    // boundary between them. Folders added before an exception stay listed and are counted here
    // too.
    m_nFolderItemCount = static_cast<int>(m_rootItems.size());
    const CFontCatalog& catalog = CFontCatalog::Instance();
    for (int i = 0; i < catalog.GetCount(); ++i)
        if (const CFontEntry* entry = catalog.GetAt(i))
            m_rootItems.push_back(std::make_unique<CFontItem>(*entry));
}

void CTextArtContents::Clear()
{
    CFolderContents::Clear();
    m_folderItems.clear();
    m_rootItems.clear();
    m_nFolderItemCount = 0;
}

void CTextArtContents::Show()
{
    LoadFolder();
}

void CTextArtContents::Hide()
{
    // Only the opened folder's items are freed; the root list stays, and Show reads the folder
    // again.
    m_folderItems.clear();
}

void CTextArtContents::GoUp(int levels)
{
    Hide();
    // The base climbs the levels and loads the one it reaches (LoadPage: LoadFolder).
    CFolderContents::GoUp(levels);
}

// The path argument is not needed: LoadFolder takes it from the current level, which the base has
// set by then.
void CTextArtContents::LoadPage(const QString&)
{
    LoadFolder();
}

void CTextArtContents::LoadFolder()
{
    // At the root there is nothing to read, since Populate has built that list, and the call only
    // refreshes the panes.
    if (GetDepth() > 0) {
        m_folderItems.clear();
        const CFolderLevel* level = GetCurrentLevel();
        const QDir folder(level ? level->pagePath : QString());
        // A QDir made from an empty path means the working directory, so the path test keeps its
        // folders out of the gallery.
        if (level && !level->pagePath.isEmpty())
            for (const QString& name : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
                if (!name.startsWith(QLatin1Char('.')))
                    m_folderItems.push_back(std::make_unique<CFolderItem>(folder.filePath(name)));
    }
    GetSite()->RefreshPanes();
}

bool CTextArtContents::OpenSubFolder(int index)
{
    if (GetItemType(index) == 0)
        return false;
    // GetItem cannot be null here: a non-zero type means a root index below the folder count. The
    // path is fetched before EnterLevel, because afterwards the same index would refer to the
    // folder's items.
    const QString path = GetItem(index)->GetPath();
    EnterLevel(path);
    LoadFolder();
    return true;
}

// ---- Free helpers ----

namespace text_art {

// Passing nullptr brings back the plain frame.
void InstallPlaceholder(PlaceholderSource source)
{
    g_placeholder = source;
}

QImage Placeholder()
{
    if (g_placeholder) {
        QImage drawn = g_placeholder();
        if (!drawn.isNull())
            return drawn;
    }
    // Headless: a grey frame on white.
    QImage plain = WhiteBitmap(CSize(kPlaceholderWidth, kPlaceholderHeight));
    QPainter painter(&plain);
    painter.setPen(QColor(128, 128, 128));
    // The outline of a one-pixel pen reaches one pixel beyond the given width and height, so the
    // minus one puts the frame on the last column and row.
    painter.drawRect(0, 0, kPlaceholderWidth - 1, kPlaceholderHeight - 1);
    return plain;
}

// Finds the pixel size whose ascent plus descent is the largest that still fits the cell height.
// At one pixel the search stops, even when the line is still too tall.
QFont CellHeightFont(const QString& face, int cellHeight, bool bold, bool italic)
{
    QFont font(face);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setItalic(italic);
    font.setStyleStrategy(QFont::NoAntialias);
    font.setHintingPreference(QFont::PreferNoHinting);
    // Measuring changes the captured font and leaves it at the last size tried, which is why the
    // chosen size is set once more before returning.
    const auto lineAt = [&font](int pixels) {
        font.setPixelSize(pixels);
        const QFontMetrics metrics(font);
        return metrics.ascent() + metrics.descent();
    };
    const int height = std::max(1, cellHeight);
    // A first guess from the line at the cell height, then single steps to the largest
    // size that fits.
    const int line = lineAt(height);
    // Scales in proportion: for a cell of 40 whose line measures 50, the guess is 40 * 40 / 50 =
    // 32. The 64-bit product cannot overflow for large cells.
    int pixels = line > 0 ? std::max(1, static_cast<int>(qint64(height) * height / line)) : height;
    // Bounded both ways: a font whose lines do not grow with the size (a bitmap font)
    // would otherwise never stop.
    const int largest = 4 * height;
    pixels = std::min(pixels, largest);
    while (pixels > 1 && lineAt(pixels) > height)
        --pixels;
    while (pixels < largest && lineAt(pixels + 1) <= height)
        ++pixels;
    font.setPixelSize(pixels);
    return font;
}

int ScreenDpi()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int dpi = screen ? qRound(screen->logicalDotsPerInchY()) : 0;
    // Without a screen, or with one reporting no resolution, 96 is used, so the result is always
    // positive.
    return dpi > 0 ? dpi : 96;
}

QImage RenderFontSample(const CFontEntry& entry, int style, CSize size, int dpi)
{
    QImage image = WhiteBitmap(size);
    if (image.isNull())
        return {};
    const int w = size.cx;
    const int h = size.cy;
    const bool bold = style == kBoldStyle || style == kBoldItalicStyle;
    const bool italic = style == kItalicStyle || style == kBoldItalicStyle;
    const COLORREF color = entry.GetGroupColor();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setPen(QColor(GetRValue(color), GetGValue(color), GetBValue(color)));
    // The name gets a fifth of the height, and is drawn only if that comes to 6 points. At 96 dpi
    // a height of 40 gives 576 / 96 = 6 and shows it; 39 gives 561 / 96 = 5 and leaves it out. A
    // dpi of 0 also leaves it out.
    const int points = dpi > 0 ? ((h * kPointsPerInch) / 5) / dpi : 0;
    int band = 0;
    if (points >= kMinNamePoints) {
        // For a height of 56 this is 11 * 8 / 7 = 12 pixels, with the name's baseline at 9.
        const int height = ((h / 5) * 8) / 7;
        // The whole face name: faces here share their first words ("Liberation Sans",
        // "Liberation Serif"). A name wider than the cell is drawn smaller until it fits.
        const QString name = entry.GetFace();
        QFont font = text_art::CellHeightFont(entry.GetFace(), height, bold, italic);
        // Narrowing stops at 6 pixels; a name still too wide then starts at the left edge and is
        // cut off at the right.
        while (font.pixelSize() > kMinNamePixels && QFontMetrics(font).horizontalAdvance(name) > w - 2)
            font.setPixelSize(font.pixelSize() - 1);
        DrawCentred(painter, font, name, w, height * 3 / 4);
        band = height;
    }
    // The letter takes what the name left: of 56 pixels with a band of 12 it has 44, its baseline
    // at 12 + 38 = 50. Without a name the band is 0 and the letter fills the whole cell.
    const int height = h - band;
    DrawCentred(painter, text_art::CellHeightFont(entry.GetFace(), height, bold, italic), QStringLiteral("A"),
                w, band + (height * 7) / 8);
    return image;
}

} // namespace text_art
