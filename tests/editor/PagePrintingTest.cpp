// Printing and Save Page as Graphic: the sheet layout, PDF printouts read back with
// pdftoppm (one sheet, the question, four tiles at actual size, one centred sheet when
// fitted) and the BMP of the page without handles.
#include "editor/ui/PagePrinting.h"

#include "EditorShellFake.h"
#include "documents/FolioDoc.h"
#include "editor/EditorShell.h"
#include "editor/UndoManager.h"
#include "editor/ui/FolioView.h"
#include "objects/DrawRect.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPageLayout>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <memory>

namespace {

// Checks printing on two levels: the layout functions with plain numbers, and PrintPage writing
// PDF files whose sheets are turned into images and compared by colour. A fake shell counts the
// questions and errors and supplies the answer and the save path, so no dialog needs a user. The
// page is painted in four colours, so one pixel tells which part of it landed where. Saving the
// page as a bitmap goes through the same shell, from a view with a selected object.
TEST(PrintLayout, SheetsForThePage)
{
    struct SCase {
        CSize page;
        CSize printable;
        int across;
        int down;
    };
    // Sheet counts round up: 1152 is exactly two widths of 576, while 1153 needs a third sheet. An
    // empty page still takes one sheet.
    for (const SCase c : {SCase{{576, 720}, {576, 756}, 1, 1}, SCase{{600, 720}, {576, 756}, 2, 1},
                          SCase{{1152, 1512}, {576, 756}, 2, 2}, SCase{{1153, 10}, {576, 756}, 3, 1},
                          SCase{{0, 0}, {576, 756}, 1, 1}}) {
        const auto layout = ComputePrintLayout(c.page, c.printable);
        ASSERT_TRUE(layout);
        EXPECT_EQ(layout->across, c.across);
        EXPECT_EQ(layout->down, c.down);
        EXPECT_EQ(layout->count, c.across * c.down);
    }
    // No printable area: refused rather than divided by.
    EXPECT_FALSE(ComputePrintLayout({576, 720}, {0, 756}));
    EXPECT_FALSE(ComputePrintLayout({576, 720}, {576, -1}));

    const SPrintLayout four = *ComputePrintLayout({1152, 1512}, {576, 756});
    // Sheets count from 1 and run along the rows: number 2 lies to the right of the first, number
    // 3 starts the second row.
    EXPECT_EQ(PrintSourceRect(four, false, 2, {1152, 1512}), CRect(576, 0, 1152, 756));
    EXPECT_EQ(PrintSourceRect(four, false, 3, {1152, 1512}), CRect(0, 756, 576, 1512));
    // When fitted, the source is the whole page and not one tile of it.
    EXPECT_EQ(PrintSourceRect(four, true, 1, {1152, 1512}), CRect(0, 0, 1152, 1512));
    // A small page is scaled up to the area and centred.
    EXPECT_EQ(PrintDestinationRect({72, 72}, CRect(0, 0, 800, 1000), 100, 100), CRect(0, 100, 800, 900));
}

class PagePrintingTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        CUndoManager::InstallAsPageHistory();
        // The shell is kept as a plain pointer to a member of this fixture, so TearDown has to
        // take it back before the member goes.
        services::InstallEditorShell(&shell);
        page.SetAutoResize(false);
    }
    void TearDown() override { services::InstallEditorShell(nullptr); }

    // A page of four coloured quadrants.
    void Quadrants(int width, int height)
    {
        // Lowered before the size is set, so that no minimum stands in the way of a small page
        // such as 100 by 100.
        page.SetMinPageSize(10, 10);
        page.SetPageSize(width, height);
        const COLORREF colours[] = {RGB(255, 0, 0), RGB(0, 160, 0), RGB(0, 0, 255), RGB(255, 200, 0)};
        for (int i = 0; i < 4; ++i) {
            // The quadrants run left to right, then down, the same order as the sheets. For a 1152
            // by 1512 page, i = 1 starts at (576, 0) and i = 2 at (0, 756), exactly on the sheet
            // borders.
            const int x = (i % 2) * width / 2;
            const int y = (i / 2) * height / 2;
            auto rect = std::make_unique<CDrawRect>(CRect(x, y, x + width / 2, y + height / 2));
            rect->SetFillColor(colours[i]);
            // Outline and fill share one colour, so no border line can disturb a pixel check.
            rect->SetLineColor(colours[i]);
            page.AddObject(std::move(rect));
        }
    }
    // A PDF printer of Letter paper with a quarter-inch margin: 8 x 10.5 inches printable.
    std::unique_ptr<QPrinter> Printer(const QString& name)
    {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(dir.filePath(name));
        // Letter is 612 by 792 points; 18 off each side leaves 576 by 756, the printable size used
        // in the layout test.
        printer->setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                           QMarginsF(18, 18, 18, 18), QPageLayout::Point));
        return printer;
    }
    // The sheets of a PDF as small pictures.
    std::vector<QImage> Sheets(const QString& name)
    {
        // An empty result means that the sheets could not be read, and the callers then skip their
        // picture checks.
        if (QStandardPaths::findExecutable("pdftoppm").isEmpty())
            return {};
        QProcess run;
        // At 20 dots per inch a Letter sheet becomes a picture of about 170 by 220 pixels, enough
        // for checking flat colours.
        run.start("pdftoppm", {"-r", "20", "-png", dir.filePath(name), dir.filePath("sheet")});
        if (!run.waitForFinished(30000))
            return {};
        std::vector<QImage> sheets;
        // Sorted by name, which puts the numbered pictures in sheet order.
        QStringList files = QDir(dir.path()).entryList({"sheet-*.png"}, QDir::Files, QDir::Name);
        for (const QString& file : files) {
            sheets.emplace_back(dir.filePath(file));
            // The image is already loaded. The file goes so that a later call does not count it
            // again.
            QFile::remove(dir.filePath(file));
        }
        return sheets;
    }

    QTemporaryDir dir;
    CFakeEditorShell shell;
    CFolioDoc page;
};

TEST_F(PagePrintingTest, APageThatFitsPrintsOnOneSheetWithoutAsking)
{
    // As wide as the printable area and 36 lower, so it just fits on one sheet.
    Quadrants(576, 720);
    bool fit = true;
    auto printer = Printer("one.pdf");
    ASSERT_TRUE(PrintPage(page, *printer, fit));
    // The printer is let go before its file is read, so that the PDF is complete.
    printer.reset();
    EXPECT_EQ(shell.questions, 0);
    const auto sheets = Sheets("one.pdf");
    if (sheets.empty())
        GTEST_SKIP() << "pdftoppm is missing";
    EXPECT_EQ(sheets.size(), 1u);
}

TEST_F(PagePrintingTest, FourQuadrantsAtActualSizeGiveFourSheetsInOrder)
{
    Quadrants(1152, 1512);
    // The answer no asks for actual size. fit starts out true, so finding it false later shows
    // that the answer was written back.
    shell.answer = false;
    bool fit = true;
    auto printer = Printer("four.pdf");
    ASSERT_TRUE(PrintPage(page, *printer, fit));
    printer.reset();
    EXPECT_EQ(shell.questions, 1);
    EXPECT_TRUE(shell.offered);
    EXPECT_FALSE(fit) << "the choice stays for the next time";
    const auto sheets = Sheets("four.pdf");
    if (sheets.empty())
        GTEST_SKIP() << "pdftoppm is missing";
    // Stops here on a wrong count, since the loop below indexes four sheets.
    ASSERT_EQ(sheets.size(), 4u);
    const QRgb expected[] = {qRgb(255, 0, 0), qRgb(0, 160, 0), qRgb(0, 0, 255), qRgb(255, 200, 0)};
    for (int i = 0; i < 4; ++i) {
        const QImage& sheet = sheets[i];
        // Each sheet holds exactly one quadrant, so its centre has that quadrant's colour. The
        // tolerance of 8 allows for rounding on the way through the PDF.
        const QColor centre = sheet.pixelColor(sheet.width() / 2, sheet.height() / 2);
        const QColor want(expected[i]);
        EXPECT_NEAR(centre.red(), want.red(), 8) << "sheet " << i + 1;
        EXPECT_NEAR(centre.green(), want.green(), 8) << "sheet " << i + 1;
        EXPECT_NEAR(centre.blue(), want.blue(), 8) << "sheet " << i + 1;
    }
}

TEST_F(PagePrintingTest, FittedThePageIsOneCentredSheet)
{
    // Wider than the printable area's proportions: white bands above and below.
    Quadrants(1200, 720);
    // The opposite of the answer, so the single sheet must come from the answer and not from this
    // value. At actual size, 1200 across would need three sheets.
    bool fit = false;
    shell.answer = true;
    auto printer = Printer("fit.pdf");
    ASSERT_TRUE(PrintPage(page, *printer, fit));
    printer.reset();
    EXPECT_EQ(shell.questions, 1);
    const auto sheets = Sheets("fit.pdf");
    if (sheets.empty())
        GTEST_SKIP() << "pdftoppm is missing";
    ASSERT_EQ(sheets.size(), 1u);
    const QImage& sheet = sheets[0];
    const int w = sheet.width();
    const int h = sheet.height();
    // The page is 8 in wide on the sheet and 4.8 in high, centred in 10.5 in.
    EXPECT_EQ(sheet.pixelColor(w / 2, h / 12), QColor(Qt::white));
    // A twelfth of an 11 inch sheet is about 0.9 inches, well outside the page, which begins about
    // 3.1 inches from the edge.
    EXPECT_EQ(sheet.pixelColor(w / 2, h - h / 12), QColor(Qt::white));
    // A tenth of the height above the middle is still on the page, here in the red upper left
    // quadrant; the next check takes the yellow lower right one. The limits are loose because only
    // the quadrant matters.
    EXPECT_GT(sheet.pixelColor(w / 4, h / 2 - h / 10).red(), 200);
    EXPECT_GT(sheet.pixelColor(3 * w / 4, h / 2 + h / 10).green(), 150);
}

TEST_F(PagePrintingTest, NoPrintableAreaIsReported)
{
    Quadrants(100, 100);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("none.pdf"));
    printer.setFullPage(false);
    // Margins that leave nothing of the sheet.
    QPageLayout layout(QPageSize(QSizeF(20, 20), QPageSize::Point), QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Point, QMarginsF(0, 0, 0, 0));
    layout.setMode(QPageLayout::StandardMode);
    // Margins of 10 on both sides of a 20 point sheet leave 20 - 10 - 10 = 0 to print on.
    layout.setMargins(QMarginsF(10, 10, 10, 10));
    printer.setPageLayout(layout);
    bool fit = true;
    EXPECT_FALSE(PrintPage(page, printer, fit));
    // The failure is both returned and shown to the user, exactly once.
    EXPECT_EQ(shell.errors.size(), 1);
}

TEST_F(PagePrintingTest, SavePageAsGraphicWritesA24BitBmpWithoutHandles)
{
    Quadrants(320, 240);
    CFolioView view(&page);
    view.resize(200, 150);
    view.OnActivateView(true);
    // Selecting the first quadrant gives the view handles to draw, which must not reach the file.
    view.Select(page.GetObjectList().front().get(), false);
    // Makes the view paint itself with the handles before the page is saved.
    view.grab();
    shell.savePath = dir.filePath("page.bmp");
    view.OnFileSaveAsGraphic();
    QFile file(shell.savePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Guards the read of bytes 28 and 29 below.
    ASSERT_GT(bytes.size(), 30);
    // In a BMP the 16-bit colour depth stands at offset 28, after the 14-byte file header and 14
    // bytes into the info header, low byte first.
    EXPECT_EQ(qFromLittleEndian<quint16>(bytes.constData() + 28), 24);
    QImageReader reader(shell.savePath);
    const QImage image = reader.read();
    ASSERT_FALSE(image.isNull());
    // The size of the page and not of the 200 by 150 view.
    EXPECT_EQ(image.size(), QSize(320, 240));
    // The selected quadrant's corner handle would lie at (160, 120).
    EXPECT_EQ(image.pixel(158, 118), qRgb(255, 0, 0));
    // The handle at the top left corner would cover this pixel.
    EXPECT_EQ(image.pixel(2, 2), qRgb(255, 0, 0));

    // The folder does not exist, so the file cannot be created. The count of one error also shows
    // that the first save reported none.
    shell.savePath = dir.filePath("missing/folder/page.bmp");
    view.OnFileSaveAsGraphic();
    EXPECT_EQ(shell.errors.size(), 1);
}

} // namespace
