// The art database's map read and written, malformed maps, the extension of the
// temporary copy, and the extraction of a packed picture into the cache folder, which
// leaves no file behind once the transfer data is done with it.
#include "gallery/ArtDatabase.h"

#include "editor/TransferData.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

QByteArray Map(const ArtMap& map)
{
    return WriteArtMap(map);
}

TEST(ArtMap, ReadsWhatIsWrittenAndRefusesWhatIsCut)
{
    const ArtMap map = {{"A.GIF", {300, 0}}, {"B.JPG", {200, 300}}, {QStringLiteral("ÄRT.PNG"), {5, 500}}};
    const QByteArray bytes = Map(map);
    // The count, then per entry a length byte, the name and two values.
    EXPECT_EQ(bytes.left(2), QByteArray("\x03\x00", 2));
    EXPECT_EQ(ReadArtMap(bytes), map);
    EXPECT_EQ(ReadArtMap(Map({})), ArtMap{});

    struct SCase {
        const char* what;
        QByteArray bytes;
    };
    const SCase cases[] = {
        {"empty", {}},
        {"a count beyond the data", QByteArray::fromHex("FFFFFFFFFF7F")},
        {"a name longer than the data", QByteArray::fromHex("0100FF0010414243")},
        {"an entry without its values", QByteArray::fromHex("010001410100")},
        {"cut in the last entry", bytes.left(bytes.size() - 1)},
    };
    for (const SCase& c : cases)
        EXPECT_FALSE(ReadArtMap(c.bytes)) << c.what;
}

TEST(ArtMap, ExtensionOfTheTemporaryCopy)
{
    const std::pair<const char*, const char*> cases[] = {
        {"flower.jpg", ".jpg"}, {"A.GIF", ".GIF"},  {"noext", ".GIF"}, {"x.jpeg", ".jpeg"},
        {"x.toolong", ".GIF"},  {"x.j/pg", ".GIF"}, {"x.p-g", ".GIF"}, {"x.", ".GIF"},
    };
    for (const auto& [name, extension] : cases)
        EXPECT_EQ(ExtractionExtension(QString::fromLatin1(name)), QString::fromLatin1(extension)) << name;
}

class ArtExtractionTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(art.isValid() && cache.isValid());
        env.Set("XDG_CACHE_HOME", cache.path().toUtf8());
        QFile data(art.filePath("graphics.dat"));
        ASSERT_TRUE(data.open(QIODevice::WriteOnly));
        data.write(QByteArray(300, 'a') + QByteArray(200, 'b'));
        QFile map(art.filePath("map.dat"));
        ASSERT_TRUE(map.open(QIODevice::WriteOnly));
        map.write(Map({{"A.GIF", {300, 0}}, {"B.JPG", {200, 300}}, {"C.PNG", {50, 480}}}));
    }
    // Every file under the cache folder.
    QStringList CacheFiles() const
    {
        QStringList files;
        const QString root = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        for (const QFileInfo& info : QDir(root).entryInfoList(QDir::Files | QDir::Hidden))
            files << info.fileName();
        return files;
    }

    CEnvGuard env;
    QTemporaryDir art;
    QTemporaryDir cache;
};

TEST_F(ArtExtractionTest, APackedPictureIsCopiedOutUnderItsExtension)
{
    const QString path = ExtractPackedPicture(art.filePath("b.jpg"));
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(path.startsWith(cache.path()));
    EXPECT_TRUE(path.endsWith(".jpg"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray(200, 'b'));
    // Backslashes separate the folder as well; each extraction has a file of its own.
    const QString second = ExtractPackedPicture(QDir::toNativeSeparators(art.path()) + "\\A.GIF");
    ASSERT_FALSE(second.isEmpty());
    EXPECT_NE(second, path);
    QFile::remove(path);
    QFile::remove(second);
}

TEST_F(ArtExtractionTest, FailuresLeaveNoFile)
{
    EXPECT_TRUE(ExtractPackedPicture(art.filePath("missing.gif")).isEmpty());
    // C.PNG claims bytes beyond the end of graphics.dat.
    EXPECT_TRUE(ExtractPackedPicture(art.filePath("c.png")).isEmpty());
    EXPECT_TRUE(ExtractPackedPicture(QStringLiteral("nofolder.gif")).isEmpty());
    EXPECT_TRUE(CacheFiles().isEmpty()) << CacheFiles().join(", ").toStdString();
}

TEST_F(ArtExtractionTest, TheTransferDataRemovesTheExtractedFile)
{
    CArtDatabasePictures pictures;
    services::InstallPackedPictures(&pictures);
    CPictureTransferData item(nullptr, CRect(0, 0, 10, 10), art.filePath("b.jpg"), 0);
    // The bytes are no picture, so no object results; the copy is gone all the same.
    EXPECT_EQ(ExtractGalleryPicture(item), nullptr);
    services::InstallPackedPictures(nullptr);
    EXPECT_TRUE(CacheFiles().isEmpty()) << CacheFiles().join(", ").toStdString();
}

} // namespace
