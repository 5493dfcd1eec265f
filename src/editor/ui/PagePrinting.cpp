/*
 * Draws a page into an image once, then sends that image to paper or to a BMP file. PrintPage
 * converts the printer's paintable area to page units, works out the tiles, lets the shell decide
 * about fitting when there are several, and gives each sheet a source rectangle in page units and
 * a destination in device pixels. The image has one pixel per page unit, so source rectangles
 * address it directly. Failures of either job are reported through the shell.
 */
#include "editor/ui/PagePrinting.h"

#include "documents/FolioDoc.h"
#include "editor/EditorShell.h"
#include "imaging/LeadBitmap.h"
#include "platform/StringTable.h"

#include <QPainter>
#include <QPrinter>

#include <algorithm>

namespace {

constexpr int kUnitsPerInch = 72;
// The limit is 67,108,864 pixels, which at four bytes each in Format_RGB32 makes an image of 256
// MB.
constexpr qint64 kMaxPagePixels = qint64(64) << 20;
constexpr UINT kPrintFailedId = 61721;
constexpr UINT kSaveGraphicFailedId = 61722;

// Rounds up in integers: 700 units on 576 printable ones give (700 + 575) / 576 = 2. An empty
// length still takes one sheet.
int SheetsFor(int length, int printable)
{
    return std::max(1, (length + printable - 1) / printable);
}

} // namespace

std::optional<SPrintLayout> ComputePrintLayout(CSize page, CSize printable)
{
    if (printable.cx <= 0 || printable.cy <= 0)
        return std::nullopt;
    SPrintLayout layout;
    layout.printableWidth = printable.cx;
    layout.printableHeight = printable.cy;
    layout.down = SheetsFor(page.cy, printable.cy);
    layout.across = SheetsFor(page.cx, printable.cx);
    layout.count = layout.down * layout.across;
    return layout;
}

CRect PrintSourceRect(const SPrintLayout& layout, bool fitOnOneSheet, int sheet, CSize page)
{
    if (fitOnOneSheet)
        return CRect(0, 0, page.cx, page.cy);
    // Sheets count from 1, so one is taken off first: with two across, sheet 3 is column 0 of row
    // 1.
    const int column = (sheet - 1) % layout.across;
    const int row = (sheet - 1) / layout.across;
    const CPoint topLeft(column * layout.printableWidth, row * layout.printableHeight);
    return CRect(topLeft, CSize(layout.printableWidth, layout.printableHeight));
}

CRect PrintDestinationRect(CSize source, const CRect& area, int dpiX, int dpiY)
{
    const qint64 width = qint64(source.cx) * dpiX / kUnitsPerInch;
    const qint64 height = qint64(source.cy) * dpiY / kUnitsPerInch;
    if (width <= 0 || height <= 0)
        return {};
    // Percentages round down, so the result stays inside the area unless the 1 % floor applies. A
    // 720 x 540 source at 600 dpi is 6000 x 4500 pixels; an area of 4800 x 6000 allows 80 % and
    // 133 %, so it prints at 4800 x 3600, 1200 pixels from the top. A small source is enlarged by
    // the same rule.
    const qint64 scale = std::max<qint64>(
        1, std::min(qint64(area.Width()) * 100 / width, qint64(area.Height()) * 100 / height));
    const int w = static_cast<int>(width * scale / 100);
    const int h = static_cast<int>(height * scale / 100);
    const CPoint at(area.left + std::max(0, (area.Width() - w) / 2),
                    area.top + std::max(0, (area.Height() - h) / 2));
    return CRect(at, CSize(w, h));
}

QImage RenderPageImage(CFolioDoc& page)
{
    const CSize size = page.GetPageSize();
    // The product is taken in 64 bits, since two large int sides could overflow before the
    // comparison.
    if (size.cx <= 0 || size.cy <= 0 || qint64(size.cx) * size.cy > kMaxPagePixels)
        return {};
    QImage image(size.cx, size.cy, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    image.fill(Qt::white);
    QPainter painter(&image);
    page.RefreshPageRect();
    // No view: the page draws without any selection handles.
    page.DrawObjects(painter, nullptr);
    return image;
}

bool PrintPage(CFolioDoc& page, QPrinter& printer, bool& fitOnOneSheet)
{
    const CSize size = page.GetPageSize();
    const QRect area = printer.pageLayout().paintRectPixels(printer.resolution());
    const int dpiX = printer.logicalDpiX();
    const int dpiY = printer.logicalDpiY();
    // 4800 pixels at 600 dpi are 576 units. A resolution of zero gives an empty size, which
    // ComputePrintLayout refuses.
    const CSize printable(dpiX > 0 ? area.width() * kUnitsPerInch / dpiX : 0,
                          dpiY > 0 ? area.height() * kUnitsPerInch / dpiY : 0);
    const std::optional<SPrintLayout> layout = ComputePrintLayout(size, printable);
    const QString failed = LoadString(kPrintFailedId);
    if (!layout) {
        services::EditorShell().ReportError(failed);
        return false;
    }
    int count = layout->count;
    if (count > 1) {
        fitOnOneSheet = services::EditorShell().AskFitOnOneSheet(fitOnOneSheet);
        if (fitOnOneSheet)
            count = 1;
    }
    const QImage image = RenderPageImage(page);
    QPainter painter;
    // The image is tested first, so a page that could not be drawn does not start a print job.
    if (image.isNull() || !painter.begin(&printer)) {
        services::EditorShell().ReportError(failed);
        return false;
    }
    // The painter's origin is the printable area's corner.
    const CRect sheetArea(0, 0, area.width(), area.height());
    for (int sheet = 1; sheet <= count; ++sheet) {
        if (sheet > 1)
            printer.newPage();
        const CRect source = PrintSourceRect(*layout, fitOnOneSheet, sheet, size);
        const CRect target = PrintDestinationRect(source.Size(), sheetArea, dpiX, dpiY);
        painter.setClipRect(sheetArea.ToQRect());
        // Beyond the page's edge a tile stays white.
        const CRect onPage = source & CRect(0, 0, size.cx, size.cy);
        if (onPage.IsRectEmpty() || target.IsRectEmpty())
            continue;
        const double sx = double(target.Width()) / source.Width();
        const double sy = double(target.Height()) / source.Height();
        // Only the part on the page is drawn, at its place in the tile: a page 700 units wide
        // leaves 124 for a second tile of 576, about 1033 pixels when the tile prints 4800 wide.
        const QRectF to(target.left + (onPage.left - source.left) * sx,
                        target.top + (onPage.top - source.top) * sy, onPage.Width() * sx,
                        onPage.Height() * sy);
        painter.drawImage(to, image, onPage.ToQRect());
    }
    painter.end();
    return true;
}

bool SavePageAsGraphic(CFolioDoc& page, const QString& path)
{
    const QImage image = RenderPageImage(page);
    CLeadBitmap bitmap;
    const bool saved = !image.isNull() && bitmap.FromImage(image, 24) == CLeadBitmap::kSuccess &&
                       bitmap.Save(path, CLeadBitmap::kFormatBmp, 24, 0) == CLeadBitmap::kSuccess;
    if (!saved)
        services::EditorShell().ReportError(LoadString(kSaveGraphicFailedId).arg(path));
    return saved;
}
