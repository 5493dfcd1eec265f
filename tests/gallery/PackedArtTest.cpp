// The shipped art as the program finds it after the build packed it: every gallery page of
// the program folder is reached from a tab (sub-galleries opened the way the gallery opens
// them), every picture item dragged out through CreateDataSource names a file that is not
// there but packed in its folder's map.dat, and the picture taken out decodes to the pixels
// of the loose file it was packed from. The art folders hold nothing but their databases,
// page files and the folders read file by file; every template of the templates' gallery
// opens.
#include "documents/FolioDoc.h"
#include "editor/EditorShell.h"
#include "editor/TransferData.h"
#include "gallery/ArtDatabase.h"
#include "gallery/BrowserTabInfo.h"
#include "gallery/ContentPacks.h"
#include "gallery/FolderContents.h"
#include "gallery/GalleryItems.h"
#include "gallery/MyStuffContents.h"
#include "objects/GraphicObject.h"
#include "platform/Paths.h"
#include "platform/Profile.h"

#include "../editor/EditorShellFake.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The loose art the build packed: the staged program folder.
QString Stage()
{
    return QStringLiteral(LATTICA_CONTENT_STAGE);
}

// Folders under ART/ that the program reads file by file.
const QStringList kLooseArt = {QStringLiteral("TextArt")};

// Folder contents (or My Stuff's, which makes its default page's names whole) that
// remember the pages they read and the pages they could not.
template <class Contents> class CWalkedContents : public Contents {
  public:
    using Contents::Contents;
    void LoadPage(const QString& path) override
    {
        loaded << QFileInfo(path).canonicalFilePath();
        Contents::LoadPage(path);
    }
    QStringList loaded;
    QStringList missing;

  protected:
    void ReportMissingPage(const QString& path) override { missing << path; }
};

QImage Decode(const QString& path)
{
    QImageReader reader(path);
    return reader.read().convertToFormat(QImage::Format_ARGB32);
}

QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class PackedArtTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        content = QFileInfo(paths::ProgramFolder()).canonicalFilePath();
        ASSERT_TRUE(QFileInfo(Stage() + QStringLiteral("/ART")).isDir()) << Stage().toStdString();
        services::InstallEditorShell(&shell);
        gallery_items::Install();
        services::InstallPackedPictures(&pictures);
    }
    void TearDown() override
    {
        services::InstallPackedPictures(nullptr);
        gallery_items::Uninstall();
        services::InstallEditorShell(nullptr);
    }

    // The tabs of the program folder's pack and the standard tabs that have a page.
    std::vector<CBrowserTab> Tabs()
    {
        CProfile profile(user.path(), content);
        const CContentPackInfo info(profile.ContentPacksKey(), content);
        std::vector<CBrowserTab> tabs;
        for (int p = 0; p < info.GetPackCount(); ++p)
            for (const CContentItem& item : info.GetPack(p)->items)
                // Items without tab properties (the decorative fonts) make no tab.
                if (item.GetContentProps().HasTabProperties())
                    tabs.emplace_back(CBrowserTabInfo(info, item));
        for (int i = 0; i < CBrowserTabInfo::kStandardTabCount; ++i) {
            CBrowserTab tab{CBrowserTabInfo(i)};
            if (QFileInfo(tab.GetRootPage()).isFile())
                tabs.push_back(tab);
        }
        return tabs;
    }

    // Drags the picture item out of its tab and takes the picture out of its database.
    void DragPicture(CBrowserTab& tab, CFolioObj& item, const QString& where)
    {
        SCOPED_TRACE(where.toStdString());
        std::unique_ptr<IDataSource> source = item.CreateDataSource(&tab, 0);
        auto* mime = dynamic_cast<CMimeDataSource*>(source.get());
        ASSERT_NE(mime, nullptr);
        std::unique_ptr<CTransferData> data = CreateTransferData(mime->Get());
        ASSERT_NE(data, nullptr);
        ASSERT_EQ(data->GetKind(), 3);
        const QString path = data->GetFirstString();
        const QString relative = QDir(content).relativeFilePath(QString(path).replace('\\', '/'));
        ASSERT_TRUE(relative.startsWith(QLatin1String("ART/"))) << path.toStdString();
        // Packed: the file itself is not there, its folder's database holds it.
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
        const QString loose = QDir(Stage()).filePath(relative);
        ASSERT_TRUE(QFileInfo(loose).isFile()) << loose.toStdString();

        const QString extracted = services::PackedPictures()->Extract(path);
        ASSERT_FALSE(extracted.isEmpty()) << path.toStdString();
        const QByteArray bytes = Bytes(extracted);
        const QImage image = Decode(extracted);
        QFile::remove(extracted);
        EXPECT_EQ(bytes, Bytes(loose));
        const QImage original = Decode(loose);
        ASSERT_FALSE(original.isNull());
        EXPECT_EQ(image, original);
        const CRect own = item.GetRemoteFileRect();
        EXPECT_EQ(image.size(), QSize(own.Width(), own.Height()));

        // The drop's own road: the picture object made from the packed file.
        std::unique_ptr<CFolioObj> dropped = ExtractGalleryPicture(*data);
        auto* picture = dynamic_cast<CGraphicObject*>(dropped.get());
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->GetNaturalSize(), CSize(original.width(), original.height()));
        ++dragged;
    }

    // Every item of the page shown now; sub-galleries are opened and climbed back from.
    void Walk(CBrowserTab& tab, CFolderContents& contents, int depth)
    {
        ASSERT_LT(depth, 8) << "sub-galleries nest too deep";
        for (int i = 0; i < contents.GetItemCount(); ++i) {
            CFolioObj* item = contents.GetItemObject(i);
            const QString where =
                tab.GetTitle() + QStringLiteral(" %1/%2 ").arg(depth).arg(i) + item->GetWizardType();
            if (contents.GetItemType(i) == CFolderContents::kSubFolderType) {
                ASSERT_TRUE(contents.OpenSubFolder(i)) << where.toStdString();
                Walk(tab, contents, depth + 1);
                contents.GoUp(1);
                continue;
            }
            if (item->GetWizardType().trimmed().isEmpty() && !item->GetRemoteFileName().isEmpty())
                DragPicture(tab, *item, where);
        }
    }

    QString content;
    QTemporaryDir user;
    CFakeEditorShell shell;
    CArtDatabasePictures pictures;
    int dragged = 0;
};

TEST_F(PackedArtTest, EveryPictureOfEveryGalleryPageIsDraggedOutOfItsDatabase)
{
    std::vector<CBrowserTab> tabs = Tabs();
    ASSERT_FALSE(tabs.empty());
    QSet<QString> reached;
    const auto walkWith = [&]<class Contents>(CBrowserTab& tab) {
        CWindowlessSite site(tab);
        CWalkedContents<Contents> contents(tab.GetContentProps(), &site);
        contents.Populate();
        contents.Show();
        Walk(tab, contents, 0);
        contents.Hide();
        contents.Clear();
        EXPECT_TRUE(contents.missing.isEmpty()) << contents.missing.join('\n').toStdString();
        for (const QString& page : contents.loaded)
            reached.insert(page);
    };
    for (CBrowserTab& tab : tabs) {
        if (tab.GetContentProps().GetCategory() == kContentMyStuff)
            walkWith.operator()<CMyStuffContents>(tab);
        else
            walkWith.operator()<CFolderContents>(tab);
    }
    // No page of the program's galleries is left unreached.
    const QDir browsers(content + QStringLiteral("/Browsers"));
    for (const QFileInfo& page : browsers.entryInfoList(QDir::Files))
        EXPECT_TRUE(reached.contains(page.canonicalFilePath())) << page.fileName().toStdString();
    // Every picture of the stage's art folders (but the templates' and the loose ones) has
    // its gallery item.
    int staged = 0;
    QDirIterator it(Stage() + QStringLiteral("/ART"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString relative = QDir(Stage() + QStringLiteral("/ART")).relativeFilePath(it.next());
        const QString top = relative.section('/', 0, 0);
        if (top != QLatin1String("Templates") && !kLooseArt.contains(top))
            ++staged;
    }
    EXPECT_GE(dragged, 98);
    EXPECT_EQ(dragged, staged);
    EXPECT_TRUE(shell.errors.isEmpty()) << shell.errors.join('\n').toStdString();
}

TEST_F(PackedArtTest, TheArtFoldersHoldOnlyTheirDatabasesPageFilesAndLooseFolders)
{
    const QDir art(content + QStringLiteral("/ART"));
    const QDir stage(Stage() + QStringLiteral("/ART"));
    QDirIterator it(art.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    int databases = 0;
    while (it.hasNext()) {
        const QString relative = art.relativeFilePath(it.next());
        const QString name = it.fileName();
        if (kLooseArt.contains(relative.section('/', 0, 0)))
            continue;
        const bool packed = name == QLatin1String("graphics.dat") || name == QLatin1String("map.dat") ||
                            name.endsWith(QLatin1String(".pgv"), Qt::CaseInsensitive);
        EXPECT_TRUE(packed) << relative.toStdString();
        databases += name == QLatin1String("map.dat");
    }
    EXPECT_GT(databases, 10);

    // Each staged folder's files, every one of them, are in its map; its page files beside.
    QDirIterator folders(stage.path(), QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    QStringList all = {stage.path()};
    while (folders.hasNext())
        all << folders.next();
    for (const QString& folder : all) {
        const QString relative = stage.relativeFilePath(folder);
        if (kLooseArt.contains(relative.section('/', 0, 0)) || relative == QLatin1String("."))
            continue;
        SCOPED_TRACE(relative.toStdString());
        QStringList names;
        for (const QString& file : ArtFolderFiles(folder))
            names << QFileInfo(file).fileName().toUpper();
        const QString packedFolder = art.filePath(relative);
        ASSERT_TRUE(QFileInfo::exists(packedFolder + QStringLiteral("/graphics.dat")));
        if (names.isEmpty()) {
            EXPECT_FALSE(QFileInfo::exists(packedFolder + QStringLiteral("/map.dat")));
            continue;
        }
        const std::optional<ArtMap> map = ReadArtMap(Bytes(packedFolder + QStringLiteral("/map.dat")));
        ASSERT_TRUE(map);
        QStringList mapped;
        for (const auto& [name, entry] : *map)
            mapped << name;
        names.sort();
        mapped.sort();
        EXPECT_EQ(mapped, names);
        for (const QString& file : ArtFolderFiles(folder))
            if (file.endsWith(QLatin1String(".pgv"), Qt::CaseInsensitive))
                EXPECT_EQ(Bytes(QDir(packedFolder).filePath(QFileInfo(file).fileName())), Bytes(file));
    }
    // The folders read file by file are there as they were staged.
    for (const QString& loose : kLooseArt) {
        QDirIterator files(stage.filePath(loose), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString file = files.next();
            EXPECT_EQ(Bytes(art.filePath(stage.relativeFilePath(file))), Bytes(file))
                << stage.relativeFilePath(file).toStdString();
        }
    }
}

TEST_F(PackedArtTest, EveryTemplateOfTheTemplatesGalleryOpens)
{
    CFolioDoc gallery;
    ASSERT_TRUE(gallery.LoadFromFile(content + QStringLiteral("/Browsers/WizDt")));
    ASSERT_FALSE(gallery.GetObjectList().empty());
    const QString templates = content + QStringLiteral("/ART/Templates");
    for (const auto& item : gallery.GetObjectList()) {
        const QString keyword = item->GetWizardType();
        ASSERT_TRUE(keyword.startsWith(QLatin1String("Page "))) << keyword.toStdString();
        const std::optional<QString> file = paths::LookupPath(templates, keyword.mid(5).trimmed());
        ASSERT_TRUE(file) << keyword.toStdString();
        CFolioDoc page;
        EXPECT_TRUE(page.LoadFromFile(*file)) << file->toStdString();
        EXPECT_FALSE(page.GetObjectList().empty()) << file->toStdString();
    }
}

} // namespace
