// The decorative fonts the build writes into the program folder: every letter picture
// decodes, and the shipped pack leads the Text gallery to them.
#include "gallery/TextArtContents.h"

#include "editor/TextCreation.h"
#include "platform/Paths.h"
#include "platform/Profile.h"

#include "GalleryFakes.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Kept in name order, since both tests compare it by position: one with the sorted folder listing,
// the other with the gallery's items.
const QStringList kAlphabets = {QStringLiteral("Candy"), QStringLiteral("Garden"), QStringLiteral("Ocean"),
                                QStringLiteral("Sunset")};

QString TextArtFolder()
{
    return paths::ProgramFolder() + QStringLiteral("/ART/TextArt");
}

// Builds the 53 names an alphabet needs: 26 capitals such as "A.BMP", 26 small letters such as
// "_a.BMP", and the thumbnail. The underscore keeps the two letters of a pair apart even where
// case is ignored.
QStringList LetterFiles()
{
    QStringList names;
    for (char c = 'A'; c <= 'Z'; ++c)
        names << QStringLiteral("%1.BMP").arg(QLatin1Char(c))
              << QStringLiteral("_%1.BMP").arg(QLatin1Char(char(c - 'A' + 'a')));
    names << QStringLiteral("thumbnail.BMP");
    return names;
}

// Compares colour alone: the alpha byte is forced to 0xFF first, so a white pixel counts as blank
// whatever its alpha. A picture without pixels has no ink.
bool HasInk(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) | 0xFF000000u) != 0xFFFFFFFFu)
                return true;
    return false;
}

// A site for contents used without panes: requests to redraw or select do nothing, and searches
// answer that nothing was found.
class CNoSite : public CContentsSite {
  public:
    void RefreshPanes() override {}
    QString GetTabPath(const QString& part) override { return part; }
    QString GetRootPage() override { return {}; }
    void RedrawMainPaneItems(int, int, int) override {}
    void SelectMainPaneEntry(int, int, bool) override {}
    int FindMainPaneEntry(int, int) override { return -1; }
    int GetMainPaneEntryData(int, int) override { return 0; }
    bool MainPaneHitTest(CPoint, int&, int&) override { return false; }
};

TEST(ShippedTextArt, FourAlphabetsOfFiftyThreePicturesDecode)
{
    const QDir root(TextArtFolder());
    ASSERT_TRUE(root.exists()) << root.path().toStdString();
    // The lists must be equal, so a further folder beside the four fails the test too.
    EXPECT_EQ(root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name), kAlphabets);
    const QStringList letters = LetterFiles();
    ASSERT_EQ(letters.size(), 53);
    for (const QString& alphabet : kAlphabets) {
        const QDir folder(root.filePath(alphabet));
        // With the loop below, which opens each of the 53 expected names, this count shows that no
        // stray file lies in the folder.
        EXPECT_EQ(folder.entryList(QDir::Files).size(), 53) << alphabet.toStdString();
        // Below zero means not measured yet: the first letter sets the height that the others are
        // held to.
        int height = -1;
        for (const QString& name : letters) {
            const std::string where = (alphabet + u'/' + name).toStdString();
            QImageReader reader(folder.filePath(name));
            EXPECT_EQ(reader.format(), QByteArray("bmp")) << where;
            const QImage picture = reader.read();
            ASSERT_FALSE(picture.isNull()) << where << ": " << reader.errorString().toStdString();
            EXPECT_TRUE(HasInk(picture)) << where;
            // The thumbnail has to decode and show something, but it is no letter, so the height
            // and width checks pass it by.
            if (name == QLatin1String("thumbnail.BMP"))
                continue;
            // The letters of an alphabet stand on one baseline: one height for all.
            if (height < 0)
                height = picture.height();
            EXPECT_EQ(picture.height(), height) << where;
            EXPECT_GT(picture.width(), 4) << where;
        }
    }
    // The picture for the whole collection lies one level up, beside the four alphabet folders.
    QImageReader collection(root.filePath(QStringLiteral("thumbnail.BMP")));
    EXPECT_FALSE(collection.read().isNull());
}

TEST(ShippedTextArt, TheShippedPackLeadsTheTextTabToTheAlphabets)
{
    QTemporaryDir user;
    ASSERT_TRUE(user.isValid());
    // The user side is an empty temporary folder, so what the tab finds comes from the program
    // folder alone. The override has to stand before the contents are filled.
    CProfile profile(user.path(), paths::ProgramFolder());
    CProfileOverride installed(profile);
    CNoSite site;
    CTextArtContents contents(CContentProps(0x50A, 0), &site);
    contents.Populate();
    contents.Show();
    ASSERT_EQ(contents.GetFolderItemCount(), 1);
    EXPECT_EQ(contents.GetItem(0)->GetPath(), TextArtFolder());
    // RenderItem gives a pointer, so the picture is copied here; it is drawn further down, after
    // the list has moved on to the subfolder.
    const QImage collection = *contents.RenderItem(0, CSize(74, 68));
    ASSERT_TRUE(contents.OpenSubFolder(0));
    ASSERT_EQ(contents.GetItemCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(contents.GetItem(i)->GetPath(), TextArtFolder() + u'/' + kAlphabets[i]);

    // For the developer to look at: each alphabet's thumbnail and a message in it.
    if (qEnvironmentVariableIsEmpty("LATTICA_SAVE_SHOTS"))
        return;
    // Four rows of 70 pixels and a border of 10. A thumbnail of 74 x 68 at x 5 ends at 79, clear
    // of the message at 90, and the collection's picture at 480 ends at 554 of 560.
    QImage sheet(560, 4 * 70 + 10, QImage::Format_RGB32);
    sheet.fill(qRgb(230, 236, 245));
    QPainter painter(&sheet);
    painter.drawImage(QPoint(480, 5), collection);
    for (int i = 0; i < 4; ++i) {
        painter.drawImage(QPoint(5, 5 + i * 70), *contents.RenderItem(i, CSize(74, 68)));
        const QImage message = text_creation::ComposeGraphicalAlphabet(contents.GetItem(i)->GetPath(),
                                                                       QStringLiteral("Hello gallery"));
        painter.drawImage(QPoint(90, 10 + i * 70), message);
    }
    // Painting has to be over before the sheet is handed on for saving.
    painter.end();
    SaveShot(sheet, QStringLiteral("text-art-alphabets"));
}

} // namespace
