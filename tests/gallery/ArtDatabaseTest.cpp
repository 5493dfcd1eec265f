// The art database's map read and written, malformed maps, a folder packed into its two
// files (golden bytes, the map's bucket order, failures that change nothing), the
// extension of the temporary copy, and the extraction of a packed picture into the cache folder, which
// leaves no file behind once the transfer data is done with it.
#include "gallery/ArtDatabase.h"

#include "editor/TransferData.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

// A folder of test-made files, packed into a second folder.
class ArtPackTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(source.isValid() && destination.isValid()); }
    QString Put(const QString& name, const QByteArray& bytes)
    {
        const QString path = source.filePath(name);
        EXPECT_TRUE(WriteFile(path, bytes));
        return path;
    }
    SArtPackResult Pack() { return WriteArtDatabase(destination.path(), ArtFolderFiles(source.path())); }
    QByteArray Destination(const QString& name) const { return ReadFile(destination.filePath(name)); }
    bool HasDestination(const QString& name) const { return QFile::exists(destination.filePath(name)); }

    QTemporaryDir source;
    QTemporaryDir destination;
};

TEST_F(ArtPackTest, TwoFilesGiveTheGoldenDatabase)
{
    Put("b.jpg", QByteArray(200, 'b'));
    Put("a.gif", QByteArray(300, 'a'));
    const SArtPackResult result = Pack();
    ASSERT_TRUE(result.Succeeded()) << result.error.toStdString();
    EXPECT_EQ(Destination("graphics.dat"), QByteArray(300, 'a') + QByteArray(200, 'b'));
    // B.JPG hashes into bucket 0, A.GIF into bucket 2: the map lists B.JPG first.
    EXPECT_EQ(Destination("map.dat").toHex(), QByteArray("0200"
                                                         "05422e4a5047"
                                                         "c8000000"
                                                         "2c010000"
                                                         "05412e474946"
                                                         "2c010000"
                                                         "00000000"));
    const ArtEntryList packed = {{"A.GIF", {300, 0}}, {"B.JPG", {200, 300}}};
    EXPECT_EQ(result.packed, packed);
    EXPECT_TRUE(result.leftOut.isEmpty());
}

TEST(ArtMap, EntriesOfOneBucketRunFromTheLastAdded)
{
    // A.GIF and R.GIF share bucket 2, C.PNG is in 9, D.GIF in 5.
    const ArtEntryList added = {{"A.GIF", {1, 0}}, {"C.PNG", {1, 1}}, {"R.GIF", {1, 2}}, {"D.GIF", {1, 3}}};
    QStringList order;
    for (const auto& entry : ArtMapFileOrder(added))
        order << entry.first;
    EXPECT_EQ(order, QStringList({"R.GIF", "A.GIF", "D.GIF", "C.PNG"}));
    ArtMap expected;
    for (const auto& [name, entry] : added)
        expected[name] = entry;
    EXPECT_EQ(ReadArtMap(WriteArtMap(added)), expected);
}

TEST_F(ArtPackTest, TheFolderListLeavesOutTheDatabaseFoldersAndLinks)
{
    Put("b.gif", "b");
    Put("_cover.gif", "c");
    Put("B.GIF", "B");
    Put("GRAPHICS.DAT", "old");
    Put("Map.Dat", "old");
    Put("a.gif", "a");
    ASSERT_TRUE(QDir(source.path()).mkdir("sub"));
    ASSERT_TRUE(QFile::link(source.filePath("a.gif"), source.filePath("link.gif")));
    QStringList names;
    for (const QString& path : ArtFolderFiles(source.path()))
        names << QFileInfo(path).fileName();
    EXPECT_EQ(names, QStringList({"B.GIF", "_cover.gif", "a.gif", "b.gif"}));
}

TEST_F(ArtPackTest, ANameEqualInCapitalsIsLeftOutAndReported)
{
    Put("a.gif", "small");
    Put("A.GIF", "CAPITAL");
    const SArtPackResult result = Pack();
    ASSERT_TRUE(result.Succeeded());
    EXPECT_EQ(result.leftOut, QStringList{source.filePath("a.gif")});
    EXPECT_EQ(Destination("graphics.dat"), QByteArray("CAPITAL"));
    EXPECT_EQ(ReadArtMap(Destination("map.dat")), (ArtMap{{"A.GIF", {7, 0}}}));
}

TEST_F(ArtPackTest, NothingToPackRemovesAnOldMap)
{
    Put("a.gif", "a");
    ASSERT_TRUE(Pack().Succeeded());
    ASSERT_TRUE(HasDestination("map.dat"));
    QFile::remove(source.filePath("a.gif"));
    const SArtPackResult result = Pack();
    ASSERT_TRUE(result.Succeeded());
    EXPECT_TRUE(result.packed.empty());
    EXPECT_TRUE(HasDestination("graphics.dat"));
    EXPECT_TRUE(Destination("graphics.dat").isEmpty());
    EXPECT_FALSE(HasDestination("map.dat"));
    EXPECT_TRUE(ExtractPackedPicture(destination.filePath("a.gif")).isEmpty());
}

TEST_F(ArtPackTest, FailuresLeaveTheOldDatabase)
{
    Put("a.gif", "old");
    ASSERT_TRUE(Pack().Succeeded());
    const QByteArray oldMap = Destination("map.dat");

    // More than the 32-bit offsets can address: a sparse file, measured, never read.
    QFile big(source.filePath("big.bmp"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(qint64(kMaxArtDatabaseSize)));
    big.close();
    SArtPackResult result = Pack();
    EXPECT_FALSE(result.Succeeded());
    EXPECT_EQ(result.error, source.filePath("big.bmp"));

    // A file that is not there (or not a file) fails the same way.
    result = WriteArtDatabase(destination.path(), {source.filePath("gone.gif")});
    EXPECT_FALSE(result.Succeeded());
    // An unreadable file fails while copying.
    const QString locked = Put("locked.gif", "x");
    QFile::setPermissions(locked, QFileDevice::Permissions());
    if (!QFile(locked).open(QIODevice::ReadOnly)) { // root reads everything
        result = WriteArtDatabase(destination.path(), {locked});
        EXPECT_FALSE(result.Succeeded());
        EXPECT_EQ(result.error, locked);
    }
    EXPECT_EQ(Destination("graphics.dat"), QByteArray("old"));
    EXPECT_EQ(Destination("map.dat"), oldMap);
    EXPECT_EQ(QDir(destination.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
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
    // A remote name relative to a gallery's folder: "\" inside, the folder in other case.
    ASSERT_TRUE(QDir(art.path()).mkdir("Weather"));
    for (const char* name : {"graphics.dat", "map.dat"})
        ASSERT_TRUE(QFile::copy(art.filePath(name), art.filePath(QStringLiteral("Weather/") + name)));
    const QString nested = ExtractPackedPicture(art.path() + "/WEATHER\\a.gif");
    ASSERT_FALSE(nested.isEmpty());
    EXPECT_EQ(ReadFile(nested), QByteArray(300, 'a'));
    QFile::remove(nested);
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
