// Open Page Template: its lines, the preview's delayed rendering, a missing template,
// resizing, the chosen path and the dialog that does not appear without templates.
#include "AppTestSupport.h"
#include "StartupFixtures.h"

#include "app/TemplatePack.h"
#include "app/ui/OpenTemplateDlg.h"
#include "app/ui/TemplatePreview.h"

#include <QFileInfo>
#include <QListWidget>
#include <QTest>
#include <fstream>
#include <string>

using namespace app_test;
using namespace startup_test;

namespace {

// Handed to the dialogs as the preview's delay in milliseconds. The waits below are multiples of
// it, such as 3 * 40 = 120 ms, so a shorter value speeds the tests up but leaves less slack on a
// slow machine.
constexpr int kDelay = 40;

// Six entries that give five lines: the one with an empty keyword is left out. The others cover a
// keyword in other letter case, an empty title, extra spaces and a template without a file. The
// rows are then 0 Family, 1 Club, 2 Spaced, 3 Gone and 4 Last, and the tests below rely on these
// numbers.
const std::vector<STemplateItem>& FiveTemplates()
{
    static const std::vector<STemplateItem> items = {
        {"Page family.PGV", "Family Page", "Family.pgv", Qt::red},
        {"Page Club.pgv", "", "Club.pgv", Qt::green},
        {"", "Not a template", "", Qt::gray},
        {"  Page  Spaced.pgv ", "Spaced", "Spaced.pgv", Qt::blue},
        {"Page Gone.pgv", "Gone", "", Qt::magenta},
        {"Page Last.pgv", "Last", "Last.pgv", Qt::yellow},
    };
    return items;
}

QStringList Lines(const QListWidget& list)
{
    QStringList lines;
    for (int i = 0; i < list.count(); ++i)
        lines.append(list.item(i)->text());
    return lines;
}

// How many pixels of the preview's drawing area have that colour.
int CountColour(CTemplatePreview& preview, QColor colour)
{
    // RGB32 has no alpha, so colours compare exactly. Pixels blended at scaled edges do not match,
    // which is why callers ask for more than 100 pixels and not for an exact area.
    const QImage shot = preview.grab().toImage().convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (QColor(shot.pixel(x, y)) == colour)
                ++count;
    return count;
}

// Reads the process's peak resident memory from the Linux status file: the text after the six
// characters of "VmHWM:" is parsed, and std::stol skips the blanks and stops at the unit. Returns
// 0 when the file or the line is not there.
long PeakResidentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

class OpenTemplateDlgTest : public ::testing::Test {
  protected:
    CFakeDialogs dialogs;
};

TEST_F(OpenTemplateDlgTest, LinesAreTitlesOrFileNames)
{
    // The templates have to be in place before the dialog is built, because its constructor fills
    // the list.
    CTemplateFixture templates(FiveTemplates());
    COpenTemplateDlg dialog(nullptr, kDelay);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Open Page Template"));
    // Club has no title and shows its file name. Gone is listed although its file does not exist;
    // that comes out only when it is previewed or opened.
    EXPECT_EQ(Lines(*dialog.List()), (QStringList{"Family Page", "Club.pgv", "Spaced", "Gone", "Last"}));
    EXPECT_EQ(dialog.List()->currentRow(), 0);
    EXPECT_EQ(dialog.TemplatesFolder(), templates.folder);
}

TEST_F(OpenTemplateDlgTest, TemplateFileNameAndPath)
{
    CTemplateFixture templates(FiveTemplates());
    struct Case {
        const char* keyword;
        QString file;
    };
    // Outer spaces go first, then one leading "Page " if a name follows it. "Page " is therefore
    // trimmed to "Page" and stays, while "Page a b.pgv" keeps its inner space.
    const Case names[] = {
        {"Page Family.pgv", "Family.pgv"},
        {"  Page Club.pgv  ", "Club.pgv"},
        {"Family.pgv", "Family.pgv"},
        {"", ""},
        {"Page ", "Page"},
        {"Page a b.pgv", "a b.pgv"},
    };
    for (const Case& c : names) {
        CGraphicObject item;
        item.SetWizardType(QString::fromLatin1(c.keyword));
        EXPECT_EQ(COpenTemplateDlg::GetTemplateFileName(item), c.file) << c.keyword;
    }
    const QString f = templates.folder;
    struct PathCase {
        QString name;
        QString path;
    };
    // A file found in another letter case comes back as it is spelled on disk. Backslashes count
    // as separators, and an empty name gives an empty path, not the folder.
    const PathCase paths[] = {
        {"FAMILY.PGV", f + "/Family.pgv"},       // found in another letter case
        {"Club.pgv", f + "/Club.pgv"},           // found as it is
        {"Gone.pgv", f + "/Gone.pgv"},           // missing: joined to the folder
        {"../../etc/passwd", f + "/etc/passwd"}, // never above the folder
        {"/etc/passwd", f + "/etc/passwd"},      // nor elsewhere
        {"sub\\x.pgv", f + "/sub/x.pgv"},        {"", ""},
    };
    for (const PathCase& c : paths)
        EXPECT_EQ(COpenTemplateDlg::ResolveTemplatePath(f, c.name), c.path) << c.name.toStdString();
}

TEST_F(OpenTemplateDlgTest, FiveQuickChangesRenderOnce)
{
    CTemplateFixture templates(FiveTemplates());
    COpenTemplateDlg dialog(nullptr, kDelay);
    dialog.show();
    CTemplatePreview& preview = *dialog.Preview();
    // A dialog built without a delay uses the preview's default, which the other dialogs here
    // override.
    EXPECT_EQ(COpenTemplateDlg(nullptr).Preview()->Timer().interval(), CTemplatePreview::kDefaultDelayMs);
    // No events are processed between these changes, so the delay cannot run out in between. The
    // pass over row 3, whose file is missing, must not stop rendering, and ending on row 0 makes
    // Family the one rendered.
    for (int row : {1, 0, 3, 1, 0})
        dialog.List()->setCurrentRow(row);
    EXPECT_EQ(preview.RenderCount(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return preview.RenderCount() > 0; }, 2000));
    // Waits three more delays after the first rendering, so that a surplus one would have time to
    // show up in the count.
    QTest::qWait(3 * kDelay);
    EXPECT_EQ(preview.RenderCount(), 1);
    EXPECT_EQ(preview.RenderedItem(), dialog.Preview()->RenderedItem());
    ASSERT_FALSE(preview.Rendering().isNull());
    // The rendering is the Family template: red with a black picture, fitted (4:3).
    const QImage& picture = preview.Rendering();
    // Sampled just inside the bottom right corner, where the page's red background shows and not
    // the black picture.
    EXPECT_EQ(QColor(picture.pixel(picture.width() - 2, picture.height() - 2)), QColor(Qt::red));
    EXPECT_LE(picture.width(), preview.DrawingRect().width());
    EXPECT_NEAR(double(picture.width()) / picture.height(), 4.0 / 3.0, 0.05);
    EXPECT_GT(CountColour(preview, Qt::red), 100);
}

TEST_F(OpenTemplateDlgTest, MissingTemplateShowsItsThumbnailAndStopsRendering)
{
    CTemplateFixture templates(FiveTemplates());
    COpenTemplateDlg dialog(nullptr, kDelay);
    dialog.show();
    CTemplatePreview& preview = *dialog.Preview();
    // The first line has to be rendered before the row changes; the count of 1 is the base for the
    // check at the end.
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview.RenderCount() == 1; }, 2000)) << "the first line";
    dialog.List()->setCurrentRow(3); // Gone
    QTest::qWait(4 * kDelay);
    EXPECT_FALSE(preview.CanRender());
    EXPECT_EQ(preview.RenderedItem(), nullptr);
    EXPECT_GT(CountColour(preview, Qt::magenta), 100) << "the gallery thumbnail";
    dialog.List()->setCurrentRow(4); // Last exists, but rendering has stopped
    QTest::qWait(4 * kDelay);
    // The count has not moved, so the yellow found next comes from the gallery thumbnail and not
    // from the template file.
    EXPECT_EQ(preview.RenderCount(), 1);
    EXPECT_GT(CountColour(preview, Qt::yellow), 100);
}

TEST_F(OpenTemplateDlgTest, LayoutAndShrinkingBelowTheStartSize)
{
    CTemplateFixture templates(FiveTemplates());
    COpenTemplateDlg dialog(nullptr, kDelay);
    dialog.show();
    // The geometry is read only after the window is exposed, when the layout has been applied.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QSize start = dialog.size();
    EXPECT_EQ(dialog.MinimumClientSize(), start);
    const QRect list = dialog.List()->geometry();
    const QRect preview = dialog.Preview()->geometry();
    const int m = list.left();
    // QRect::right() is the last pixel inside, hence the + 1. With a width of 615 and a margin of
    // 5, the list would end at (615 - 15) / 2 = 300, and the preview would run from 310 to 610.
    EXPECT_EQ(list.right() + 1, (start.width() - 3 * m) / 2);
    EXPECT_EQ(preview.left(), list.right() + 1 + 2 * m);
    EXPECT_EQ(preview.top(), list.top());
    EXPECT_EQ(preview.bottom(), list.bottom());
    EXPECT_EQ(preview.right() + 1, start.width() - m);

    // The start size is also the minimum, so a request for 100 by 80 less leaves the dialog as it
    // was.
    dialog.resize(start.width() - 100, start.height() - 80);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.size(), start);

    // Extra width goes to the preview alone, while the list keeps its width; extra height goes to
    // both.
    dialog.resize(start.width() + 200, start.height() + 100);
    QCoreApplication::processEvents();
    const QRect grown = dialog.Preview()->geometry();
    EXPECT_EQ(grown.topLeft(), preview.topLeft());
    EXPECT_EQ(grown.right() + 1, dialog.width() - m);
    EXPECT_EQ(dialog.List()->geometry().bottom(), grown.bottom());
    EXPECT_EQ(dialog.List()->height(), list.height() + 100);
    EXPECT_EQ(dialog.List()->width(), list.width());
}

TEST_F(OpenTemplateDlgTest, DoubleClickReturnsTheTemplatePath)
{
    CTemplateFixture templates(FiveTemplates());
    // Runs when DoModal() is called below. The answer shows the dialog itself, so that the list is
    // laid out and its item has a real rectangle to click.
    dialogs.Then([](QDialog& d) {
        auto& dialog = dynamic_cast<COpenTemplateDlg&>(d);
        dialog.show();
        QListWidget* list = dialog.List();
        const QPoint at = list->visualItemRect(list->item(0)).center();
        // visualItemRect() is in viewport coordinates, so the clicks go to the viewport. A single
        // click comes before the double one, as with a real mouse.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        return dialog.result();
    });
    COpenTemplateDlg dialog(nullptr, kDelay);
    EXPECT_EQ(dialog.DoModal(), kIdOk);
    EXPECT_EQ(dialog.GetTemplatePath(), templates.folder + QStringLiteral("/Family.pgv"));

    // OK without a selected line chooses nothing.
    dialogs.Then([](QDialog& d) {
        auto& dialog = dynamic_cast<COpenTemplateDlg&>(d);
        // Clearing the selection leaves the current row set, so this shows that the path follows
        // the selection and not the current row.
        dialog.List()->clearSelection();
        dialog.accept();
        return dialog.result();
    });
    COpenTemplateDlg none(nullptr, kDelay);
    EXPECT_EQ(none.DoModal(), kIdOk);
    EXPECT_TRUE(none.GetTemplatePath().isEmpty());
}

TEST_F(OpenTemplateDlgTest, NoTemplatesItemCancelsAtOnce)
{
    // With no finder installed there is nothing to offer, and DoModal() cancels without showing
    // the dialog, as the empty list of shown dialogs confirms.
    template_pack::InstallFinder({});
    COpenTemplateDlg dialog(nullptr, kDelay);
    EXPECT_FALSE(dialog.HasTemplates());
    EXPECT_EQ(dialog.DoModal(), kIdCancel);
    EXPECT_TRUE(dialogs.shown.isEmpty());

    // A gallery page that cannot be read lists nothing but still opens.
    QTemporaryDir dir;
    const QString damaged = dir.filePath(QStringLiteral("WizDt"));
    WriteFile(damaged, QByteArray(64, '\x7f'));
    // The finder does return a page and a folder, so the dialog counts as having templates even
    // though the page's bytes cannot be read.
    template_pack::InstallFinder([&] {
        return std::optional<template_pack::SPageTemplates>({damaged, dir.path()});
    });
    COpenTemplateDlg broken(nullptr, kDelay);
    EXPECT_TRUE(broken.HasTemplates());
    EXPECT_EQ(broken.List()->count(), 0);
    // The finder captures local variables by reference, so it has to be removed before they go out
    // of scope.
    template_pack::InstallFinder({});
}

// The program's finder: the shipped pack's page templates, listed by their titles, each
// line leading to a template file in the templates folder.
TEST_F(OpenTemplateDlgTest, TheShippedPageTemplatesAreFoundThroughTheContentPacks)
{
    // The pack registrations of the built program folder, whatever folder the process's
    // own profile took at its first use.
    QTemporaryDir user;
    CProfile profile(user.filePath(QStringLiteral("packs")), BuiltContent());
    const CProfileOverride useProfile(profile);
    CEnvGuard home;
    home.Set("LATTICA_HOME", BuiltContent().toLocal8Bit());
    // Called directly first, so that a wrong page or folder is reported by its path before the
    // dialog comes into play.
    const std::optional<template_pack::SPageTemplates> shipped = template_pack::FindInContentPacks();
    ASSERT_TRUE(shipped.has_value());
    EXPECT_TRUE(QFileInfo(shipped->galleryPage).isFile()) << shipped->galleryPage.toStdString();
    EXPECT_TRUE(QFileInfo(shipped->templatesFolder).isDir()) << shipped->templatesFolder.toStdString();
    template_pack::InstallFinder(&template_pack::FindInContentPacks);
    COpenTemplateDlg dialog(nullptr, kDelay);
    // The dialog has read its templates by now. Removing the finder here, ahead of the assertions
    // that may leave the test early, keeps it from reaching other tests.
    template_pack::InstallFinder({});
    ASSERT_TRUE(dialog.HasTemplates());
    EXPECT_EQ(dialog.List()->count(), 6);
    dialogs.Then([](QDialog& d) {
        auto& chooser = dynamic_cast<COpenTemplateDlg&>(d);
        chooser.List()->setCurrentRow(0);
        chooser.accept();
        return chooser.result();
    });
    ASSERT_EQ(dialog.DoModal(), kIdOk);
    // The first line has to lead to a file that exists, since a missing template would also give a
    // path.
    EXPECT_TRUE(QFileInfo(dialog.GetTemplatePath()).isFile()) << dialog.GetTemplatePath().toStdString();
}

TEST_F(OpenTemplateDlgTest, AHugeTemplateRendersInLittleMemory)
{
    CTemplateFixture templates({{"Page Huge.pgv", "Huge", "Huge.pgv", Qt::cyan}}, CSize(30000, 30000));
    {
        // Confirms that the loaded page really has the huge size. The inner block releases this
        // document before the memory baseline is taken.
        CFolioDoc check;
        ASSERT_TRUE(check.LoadFromFile(templates.folder + QStringLiteral("/Huge.pgv")));
        ASSERT_EQ(check.GetPageSize(), CSize(30000, 30000));
    }
    // A peak never falls, so the later difference is the growth beyond everything the process has
    // used so far.
    const long before = PeakResidentKb();
    COpenTemplateDlg dialog(nullptr, kDelay);
    dialog.show();
    CTemplatePreview& preview = *dialog.Preview();
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview.RenderCount() == 1; }, 5000));
    // The limit is 50 MB in kilobytes. A full-size image at four bytes a pixel would take 30000 *
    // 30000 * 4 bytes, about 3.6 GB, so the page has to be drawn straight at preview size.
    EXPECT_LT(PeakResidentKb() - before, 50 * 1024);
    EXPECT_LE(preview.Rendering().width(), preview.DrawingRect().width());
    EXPECT_LE(preview.Rendering().height(), preview.DrawingRect().height());
    EXPECT_EQ(
        QColor(preview.Rendering().pixel(preview.Rendering().width() / 2, preview.Rendering().height() / 2)),
        QColor(Qt::cyan));
}

} // namespace
