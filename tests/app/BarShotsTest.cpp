// Pictures of the bars for the developer to look at, written to LATTICA_SAVE_SHOTS
// (skipped when it is not set): the window with the page list on the left and on top, and
// a sheet of every toolbar picture and the bar pictures at their own size.
#include "AppTestSupport.h"
#include "app/AppCommands.h"
#include "app/ui/PageListBar.h"
#include "app/ui/ToolBars.h"
#include "gallery/ui/BitmapButton.h"

#include <QDir>
#include <QPainter>
#include <QSvgRenderer>

namespace {

using namespace app_test;
using namespace app_commands;

class BarShotsTest : public AppTest {
  protected:
    void SetUp() override
    {
        AppTest::SetUp();
        folder = qEnvironmentVariable("LATTICA_SAVE_SHOTS");
        if (folder.isEmpty())
            GTEST_SKIP() << "LATTICA_SAVE_SHOTS is not set";
        QDir().mkpath(folder);
    }
    QString folder;
};

TEST_F(BarShotsTest, WindowWithThePageListLeftAndOnTop)
{
    ASSERT_TRUE(Start());
    Frame().resize(1000, 700);
    Frame().show();
    Frame().RunCommand(kFileNew);
    Frame().AddNewPage(2);
    Settle();
    emit Frame().PageListBar().List()->PageClicked(1);
    Settle();
    Frame().UpdateCommandUI();
    Frame().PageListBar().DockTo(CFODockedBar::kLeft, true);
    Settle();
    Frame().SetPrompt(QStringLiteral("Press this to add a page to the current web site"));
    EXPECT_TRUE(Frame().grab().save(folder + QStringLiteral("/bars-page-list-left.png")));
    Frame().PageListBar().DockTo(CFODockedBar::kTop, true);
    Settle();
    EXPECT_TRUE(Frame().grab().save(folder + QStringLiteral("/bars-page-list-top.png")));
    // Zoomed in on the top bar's caption, close box and splitter.
    const QImage bar = Frame().PageListBar().grab().toImage();
    EXPECT_TRUE(bar.copy(0, 0, std::min(bar.width(), 420), bar.height())
                    .scaled(std::min(bar.width(), 420) * 3, bar.height() * 3)
                    .save(folder + QStringLiteral("/bars-page-list-top-zoom.png")));
}

TEST_F(BarShotsTest, SheetOfEveryIcon)
{
    std::vector<UINT> ids;
    for (UINT resource : {toolbar_resources::kMainToolBar, toolbar_resources::kFormatToolBar,
                          toolbar_resources::kPreviewToolBar})
        for (UINT id : toolbar_resources::Buttons(resource))
            if (id && std::find(ids.begin(), ids.end(), id) == ids.end())
                ids.push_back(id);
    // Each picture at 20 x 20 in a cell of 28 x 28, eight to a row, then the bars' own
    // pictures; drawn at 1:1 and again three times larger.
    const int columns = 8, cell = 28;
    const int rows = static_cast<int>(ids.size() + columns - 1) / columns + 1;
    QImage sheet(columns * cell, rows * cell, QImage::Format_ARGB32);
    sheet.fill(QColor(212, 208, 200));
    QPainter painter(&sheet);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const QPixmap icon = toolbar_resources::Icon(ids[i]).pixmap(20, 20);
        EXPECT_FALSE(icon.isNull()) << ids[i];
        painter.drawPixmap(static_cast<int>(i % columns) * cell + 4, static_cast<int>(i / columns) * cell + 4,
                           icon);
    }
    const int y = (rows - 1) * cell + 4;
    int x = 4;
    for (const char* name : {"LITTLE_CLOSEU", "LITTLE_CLOSED", "LITTLE_CLOSEX"}) {
        painter.drawImage(x, y + 4, LoadButtonPicture(QString::fromLatin1(name)));
        x += cell;
    }
    QSvgRenderer pages(QStringLiteral(":/app/215.svg"));
    ASSERT_TRUE(pages.isValid());
    pages.render(&painter, QRectF(x, y + 2, 32, 15));
    painter.end();
    EXPECT_TRUE(sheet.save(folder + QStringLiteral("/bars-icons.png")));
    EXPECT_TRUE(sheet.scaled(sheet.size() * 3).save(folder + QStringLiteral("/bars-icons-zoom.png")));
}

} // namespace
