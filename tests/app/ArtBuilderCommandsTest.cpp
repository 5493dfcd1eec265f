// The Debug menu's builders as the developer meets them: the menu holds them; the art
// databases are built after the folders are chosen and the choice confirmed, the same
// folder twice builds nothing, No builds nothing; Build Browser saves the page of the
// chosen picture's folder; Thumbnail Templates writes WizDt into the browser folder.
#include "AppTestSupport.h"

#include "app/AppCommands.h"
#include "documents/FolioDoc.h"

#include <QDir>
#include <QFile>
#include <QImage>

using namespace app_test;
using namespace app_commands;

namespace {

class ArtBuilderCommandsTest : public AppTest {
  protected:
    void MakeFile(const QString& relative, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(Path(relative)).path());
        ASSERT_TRUE(WriteFile(Path(relative), bytes));
    }
};

TEST_F(ArtBuilderCommandsTest, TheMenuHoldsTheBuilders)
{
    const std::vector<SMenuItem> resource = MenuResource(kFrameMenu);
    const std::vector<UINT> ids = MenuCommandIds(resource);
    for (UINT id : {UINT(kDebugBuildDatabases), UINT(kDebugBuildBrowser), UINT(kDebugThumbnailTemplates),
                    33056u, 33060u, 33063u})
        EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << id;
}

TEST_F(ArtBuilderCommandsTest, ArtworkDatabasesAfterConfirming)
{
    ASSERT_TRUE(Start());
    MakeFile("src/ART/Signs/star.gif", QByteArray(20, 's'));
    QDir().mkpath(Path("dst"));

    // The same folder twice.
    dialogs.ChooseFile(Path("src"));
    dialogs.ChooseFile(Path("src"));
    Frame().RunCommand(kDebugBuildDatabases);
    EXPECT_EQ(dialogs.shown.back(), "ERROR|Source and destination are the same");

    // No at the question.
    dialogs.shown.clear();
    dialogs.ChooseFile(Path("src"));
    dialogs.ChooseFile(Path("dst"));
    dialogs.Answer(QMessageBox::No);
    Frame().RunCommand(kDebugBuildDatabases);
    ASSERT_EQ(dialogs.shown.size(), 3);
    EXPECT_EQ(dialogs.shown[2], QString("Is This Correct?|Src: %1\nDst: %2\n").arg(Path("src"), Path("dst")));
    EXPECT_FALSE(QFile::exists(Path("dst/art")));

    dialogs.shown.clear();
    dialogs.ChooseFile(Path("src"));
    dialogs.ChooseFile(Path("dst"));
    dialogs.Answer(QMessageBox::Yes);
    Frame().RunCommand(kDebugBuildDatabases);
    EXPECT_EQ(dialogs.shown.back(), "SUCCESS|SUCCESS SUCCESS SUCCESS\nSUCCESS SUCCESS SUCCESS");
    // The source's ART folder is found in any case; the destination gets "art".
    EXPECT_EQ(ReadFile(Path("dst/art/Signs/graphics.dat")), QByteArray(20, 's'));
}

TEST_F(ArtBuilderCommandsTest, BrowserAndTemplatePages)
{
    ASSERT_TRUE(Start());
    QDir().mkpath(Path("pics"));
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::green);
    ASSERT_TRUE(picture.save(Path("pics/leaf.png")));
    dialogs.ChooseFile(Path("pics/leaf.png"));
    dialogs.ChooseFile(Path("leaves.pgv"));
    Frame().RunCommand(kDebugBuildBrowser);
    CFolioDoc page;
    ASSERT_TRUE(page.LoadFromFile(Path("leaves.pgv")));
    ASSERT_EQ(page.GetObjectList().size(), 1u);
    EXPECT_EQ(page.GetObjectList()[0]->GetRemoteFileName(), "leaf.png");

    // A template list naming a template that is not there: reported, nothing written.
    MakeFile("art/Templates/pagewizards.txt", "gone.pgv\nGone\n");
    QDir().mkpath(Path("browsers"));
    dialogs.shown.clear();
    dialogs.ChooseFile(Path("art"));
    dialogs.ChooseFile(Path("browsers"));
    Frame().RunCommand(kDebugThumbnailTemplates);
    ASSERT_FALSE(dialogs.shown.isEmpty());
    EXPECT_TRUE(dialogs.shown.back().startsWith("Could not draw template|"));
    EXPECT_FALSE(QFile::exists(Path("browsers/WizDt")));

    ASSERT_TRUE(QFile::copy(Path("leaves.pgv"), Path("art/Templates/leaves.pgv")));
    MakeFile("art/Templates/pagewizards.txt", "leaves.pgv\nLeaves\n");
    dialogs.shown.clear();
    dialogs.ChooseFile(Path("art"));
    dialogs.ChooseFile(Path("browsers"));
    Frame().RunCommand(kDebugThumbnailTemplates);
    EXPECT_EQ(dialogs.shown.size(), 2);
    CFolioDoc gallery;
    ASSERT_TRUE(gallery.LoadFromFile(Path("browsers/WizDt")));
    ASSERT_EQ(gallery.GetObjectList().size(), 1u);
    EXPECT_EQ(gallery.GetObjectList()[0]->GetWizardType(), "Page leaves.pgv");
}

} // namespace
