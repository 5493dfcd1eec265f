// The tiled background of the window area, and a screenshot of the program with two page
// windows (written to $LATTICA_SAVE_SHOTS when set).
#include "AppTestSupport.h"

#include "app/AppCommands.h"
#include "app/ui/ClientBackgroundWnd.h"
#include "editor/ui/FolioView.h"
#include "objects/DrawRect.h"
#include "objects/GraphicObject.h"

#include <QDir>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>

using namespace app_test;

namespace {

// Paints a small gradient bitmap into the window area and compares it pixel by pixel, then
// photographs the whole program with two overlapping page windows. CClientBackgroundWnd has its
// picture, or none, as soon as it is built from a program folder and a colour depth, and Attach
// then passes it to a QMdiArea. The first two tests use that class alone; the last needs Start()
// and reaches it through the main frame. BMP loses no colour, so a freshly built tile can serve as
// the reference.
QImage Tile()
{
    QImage tile(64, 64, QImage::Format_RGB32);
    // Red alone gives x and green alone gives y, so no two pixels of the tile are equal and a
    // shift by one pixel shows. The largest value is 63 * 4 = 252, which still fits a channel.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            tile.setPixel(x, y, qRgb(x * 4, y * 4, (x + y) * 2));
    return tile;
}

} // namespace

class BackgroundTest : public AppTest {};

TEST_F(BackgroundTest, TileCoversTheAreaFromItsCorner)
{
    // Found without regard to letter case.
    const QString program = Path(QStringLiteral("program"));
    // QImage::save does not create folders, so this one has to exist first.
    QDir().mkpath(program + QStringLiteral("/tabpics"));
    ASSERT_TRUE(Tile().save(program + QStringLiteral("/tabpics/backtile.bmp"), "BMP"));
    CClientBackgroundWnd background(program, 32);
    ASSERT_NE(background.Picture(), nullptr);

    QMdiArea area;
    background.Attach(area);
    area.resize(1000, 700);
    area.show();
    Settle();
    ASSERT_EQ(area.viewport()->size(), QSize(1000, 700));
    const QImage shot = area.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage tile = Tile();
    int wrong = 0;
    // Pixel (130, 70) must equal tile pixel (2, 6). Mismatches are counted so that a shifted tile
    // gives one failure instead of thousands.
    for (int y = 0; y < 700; ++y)
        for (int x = 0; x < 1000; ++x)
            if (shot.pixel(x, y) != tile.pixel(x % 64, y % 64))
                ++wrong;
    EXPECT_EQ(wrong, 0);
}

TEST_F(BackgroundTest, NoPictureLeavesTheDefault)
{
    const QString program = Path(QStringLiteral("program"));
    QDir().mkpath(program + QStringLiteral("/TabPics"));
    ASSERT_TRUE(Tile().save(program + QStringLiteral("/TabPics/BackTile.BMP"), "BMP"));
    const QString broken = Path(QStringLiteral("broken"));
    // The file exists and starts like a bitmap but cannot be decoded, which is a different case
    // from the missing folder below.
    WriteFile(broken + QStringLiteral("/TabPics/BackTile.BMP"), "BM not a picture");
    struct Case {
        QString folder;
        int bits;
        bool picture;
    };
    // The first two rows share one folder, so only the colour depth can explain their different
    // results.
    const Case cases[] = {
        {program, 32, true},
        {program, 8, false}, // 256 colours
        {broken, 32, false},
        {Path(QStringLiteral("missing")), 32, false},
    };
    for (const Case& c : cases) {
        CClientBackgroundWnd background(c.folder, c.bits);
        EXPECT_EQ(background.Picture() != nullptr, c.picture) << c.folder.toStdString() << " " << c.bits;
        QMdiArea area;
        const QBrush before = area.background();
        background.Attach(area);
        // The brush must change exactly when there is a picture; without one, Attach leaves the
        // area as it was.
        EXPECT_EQ(area.background() == before, !c.picture);
    }
}

TEST_F(BackgroundTest, ScreenshotWithTwoPageWindows)
{
    ASSERT_TRUE(Start());
    CMainFrame& frame = Frame();
    frame.setGeometry(0, 0, 1024, 768);
    EXPECT_NE(frame.Background().Picture(), nullptr) << "the program's BackTile.BMP";
    frame.RunCommand(app_commands::kFileNew);
    Settle();
    CFolioView* first = frame.GetActiveFolioView();
    ASSERT_NE(first, nullptr);
    auto shape = std::make_unique<CDrawRect>(CRect(40, 40, 240, 160));
    shape->SetShape(CDrawRect::kEllipse);
    shape->SetFillColor(RGB(230, 120, 30));
    shape->SetLineColor(RGB(40, 40, 40));
    first->GetDocument()->AddObject(std::move(shape));

    frame.RunCommand(app_commands::kNewPage);
    Settle();
    CFolioView* second = frame.GetActiveFolioView();
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);
    QImage picture(160, 120, QImage::Format_RGB32);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x)
            picture.setPixel(x, y, qRgb(30 + x, 60 + y, 200 - x / 2));
    auto graphic = std::make_unique<CGraphicObject>();
    ASSERT_EQ(graphic->SetFromBitmap(picture), CGraphicObject::kSuccess);
    // The rectangle is 160 by 120, the size of the picture, so nothing is scaled.
    graphic->MoveTo(CRect(30, 30, 190, 150));
    second->GetDocument()->AddObject(std::move(graphic));

    const auto windows = frame.PageWindows();
    ASSERT_EQ(windows.size(), 2u);
    // The windows overlap from (300, 220) on. The scan below takes windows[1] as the one lying
    // over the first view, so the order of this list matters.
    windows[0]->setGeometry(10, 10, 460, 380);
    windows[1]->setGeometry(300, 220, 460, 380);
    Settle();
    // Activating the second window makes the first one inactive, which is the state the scan
    // examines.
    frame.MdiArea()->setActiveSubWindow(windows[1]);
    Settle();
    const QImage shot = frame.grab().toImage();
    EXPECT_EQ(shot.size(), QSize(1024, 768));
    // The inactive window draws its page straight into the window's store: all of its
    // view shows the page, none of it is left unpainted.
    const QWidget* viewport = first->viewport();
    const QRect view(viewport->mapTo(&frame, QPoint(0, 0)), viewport->size());
    const QRect covering(windows[1]->mapTo(&frame, QPoint(0, 0)), windows[1]->size());
    int unpainted = 0;
    // QRect::bottom() and right() are the last row and column inside the rectangle, hence <=.
    // Near-black counts as unpainted; the ellipse's outline has a grey value of 40 and stays above
    // the limit of 16.
    for (int y = view.top(); y <= view.bottom(); ++y)
        for (int x = view.left(); x <= view.right(); ++x)
            if (!covering.contains(x, y) && qGray(shot.pixel(x, y)) < 16)
                ++unpainted;
    EXPECT_EQ(unpainted, 0);
    // In the ellipse's own coordinates (100, 60) lies well inside: the centre is (140, 100), and
    // (40/100)² + (40/60)² is about 0.60, below 1.
    EXPECT_EQ(shot.pixel(viewport->mapTo(&frame, QPoint(100, 60))), qRgb(230, 120, 30)) << "the shape";
    const QString folder = qEnvironmentVariable("LATTICA_SAVE_SHOTS");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        EXPECT_TRUE(shot.save(folder + QStringLiteral("/main-frame-two-pages.png")));
    }
}
