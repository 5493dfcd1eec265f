// Pictures of the gallery bar for the developer to look at, written to LATTICA_SAVE_SHOTS
// (skipped when it is not set): the bar at the left (Clip Art), on top (Lines) and at the
// right with small thumbnails, each gallery showing stand-in items; and the tab pictures.
#include "AppTestSupport.h"

#include "app/AppCommands.h"
#include "app/ui/GalleryBar.h"
#include "app/ui/MainFrame.h"
#include "gallery/BrowserContents.h"
#include "platform/Profile.h"

#include <QCoreApplication>
#include <QDir>
#include <QPainter>

namespace {

using namespace app_test;
using namespace app_commands;

// Items that show their number on a colour of their own.
class CNumberedContents : public CBrowserContents {
  public:
    using CBrowserContents::CBrowserContents;
    int GetItemCount() override { return 40; }
    void SetScrollPosition(int position) override { m_scroll = position; }
    int GetScrollPosition() override { return m_scroll; }
    void DrawItem(QPainter& painter, const CRect& rect, int item, int, const ListDrawInfo*) override
    {
        // Neighbouring items get hues 47 degrees apart, wrapped at 360: item 7 has 329, item 8 has
        // 376 - 360 = 16. As 47 and 360 share no factor, no two of the 40 items have the same hue.
        const QRect r = rect.ToQRect().adjusted(2, 2, -2, -2);
        painter.fillRect(r, QColor::fromHsv((item * 47) % 360, 120, 240));
        painter.setPen(Qt::black);
        painter.drawRect(r.adjusted(0, 0, -1, -1));
        painter.drawText(r, Qt::AlignCenter, QString::number(item));
    }
    QString GetEntryText(int, int entry) override { return QStringLiteral("Entry %1").arg(entry); }
    int GetEntryCount(int) override { return 8; }
    QString GetListName(int item) override { return QStringLiteral("List %1").arg(item); }
    void BeginDrag(CBrowserTab*, int, int) override {}
    void ActivateItem(CBrowserTab*, int, int) override {}
    // Shown: the panes take the items.
    void Show() override { GetSite()->RefreshPanes(); }

  private:
    int m_scroll = 0;
};

class GalleryShotsTest : public BuiltContentShotsTest {
  protected:
    void SetUp() override
    {
        BuiltContentShotsTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it is asked for here;
        // otherwise the factory would be installed for a test that does not run.
        if (IsSkipped())
            return;
        browser_contents::RegisterFactory(browser_contents::kAnyContentKind,
                                          [](const CContentProps&, CContentsSite* site) {
                                              return std::make_unique<CNumberedContents>(site);
                                          });
    }
    void TearDown() override
    {
        // The base is torn down first, while the factory is still installed. The empty factory
        // then takes its place, so later tests do not get the numbered items. GoogleTest runs
        // TearDown after a skipped SetUp too.
        BuiltContentShotsTest::TearDown();
        browser_contents::RegisterFactory(browser_contents::kAnyContentKind, {});
    }
    void Shot(const QString& name)
    {
        // Pending events run first, so that a docking or tab change made just before is in the
        // picture.
        Settle();
        EXPECT_TRUE(Frame().grab().save(folder + u'/' + name));
    }
};

TEST_F(GalleryShotsTest, TheBarOnThreeSides)
{
    ASSERT_TRUE(Start());
    Frame().resize(1024, 768);
    Frame().show();
    Settle();
    CMyTabCtrl& tabs = Bar().Tabs();
    Bar().DockTo(CFODockedBar::kLeft, true);
    tabs.SelectTab(4); // Clip Art
    Shot(QStringLiteral("gallery-left-clipart.png"));
    Bar().DockTo(CFODockedBar::kTop, true);
    tabs.SelectTab(2); // Lines
    Shot(QStringLiteral("gallery-top-lines.png"));
    Bar().DockTo(CFODockedBar::kRight, true);
    tabs.SelectTab(0); // Backgrounds
    // The size is read once, before the command can change it, so both conditions below decide
    // alike: the command runs twice or not at all, and the second run puts the preference back.
    const int thumbnails = CUserPreferences::Instance().m_thumbnailSize;
    if (thumbnails == 1)
        Frame().RunCommand(kViewSmallThumbnails);
    Shot(QStringLiteral("gallery-right-small.png"));
    tabs.SelectTab(8); // Links
    Shot(QStringLiteral("gallery-right-links.png"));
    if (thumbnails == 1)
        Frame().RunCommand(kViewSmallThumbnails);
    // The bar goes back to the top before the layout is saved, so the right-hand place of the last
    // pictures is not what is kept.
    Bar().DockTo(CFODockedBar::kTop, true);
    Frame().SaveBarLayout();
}

TEST_F(GalleryShotsTest, TheTabPictures)
{
    ASSERT_TRUE(Start());
    const auto& images = Bar().Tabs().ImageList();
    ASSERT_FALSE(images.empty());
    const int zoom = 4;
    const QSize one = images.front().size() * zoom;
    // Each picture has a cell four pixels wider than itself, two on either side. With 64-pixel
    // pictures a cell is 68 wide, and picture 3 starts at 2 + 3 * 68 = 206.
    QImage sheet(one.width() * int(images.size()) + 4 * int(images.size()), one.height() + 8,
                 QImage::Format_RGB32);
    sheet.fill(QColor(255, 0, 255)); // what shows through is the transparent surround
    QPainter painter(&sheet);
    for (int i = 0; i < int(images.size()); ++i)
        painter.drawPixmap(QRect(QPoint(2 + i * (one.width() + 4), 4), one), images[size_t(i)]);
    painter.end();
    EXPECT_TRUE(sheet.save(folder + QStringLiteral("/gallery-tab-pictures.png")));
}

} // namespace
