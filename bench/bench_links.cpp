// The Links gallery's lists made from a heavily used browser profile:
//   Populate - Site Links, My Links, a Firefox profile whose places.sqlite is 60 MB (5,000
//              bookmarks in 300 folders, the rest history) and a 2 MB Chromium Bookmarks
//              file, through the private copy of the database. Target: at most 0.5 s.
#include "gallery/BookmarkImport.h"
#include "gallery/LinkContents.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>

namespace {

// Times how the gallery's link lists are filled from a made-up home folder holding a Firefox and a
// Chromium profile. The first call of TheHome writes both profiles to a temporary folder, and the
// benchmarks then share them. Each benchmark calls it before its loop, so making the files is not
// timed. One benchmark calls PopulateLinkLists directly, the other goes through a CLinkContents
// object given the same roots and folders.
constexpr int kBookmarks = 5000;
// MakePlaces must create exactly this many folders, because it picks a bookmark's folder by the
// remainder of a division by this number.
constexpr int kFolders = 300;
// A lower bound: the size is looked at after every 20,000 places, so the file can end somewhat
// larger.
constexpr qint64 kPlacesSize = 60LL * 1024 * 1024;
constexpr qsizetype kBookmarksFileSize = 2 * 1024 * 1024;

// Serves open, exec, prepare and step alike, so both OK and DONE count as success. Anything else
// ends the program, since timings on a half-made database would mean nothing.
void Check(int status, sqlite3* db)
{
    if (status != SQLITE_OK && status != SQLITE_DONE) {
        std::fprintf(stderr, "bench_links: %s\n", sqlite3_errmsg(db));
        std::abort();
    }
}

void MakePlaces(const QString& path)
{
    sqlite3* db = nullptr;
    Check(sqlite3_open(QFile::encodeName(path).constData(), &db), db);
    // The BEGIN leaves a transaction open for the inserts that follow; committing each row by
    // itself would be far slower. The rows with ids 1 to 6 are the fixed folders: the new top
    // folders go under 2 and every tenth bookmark under 3.
    Check(sqlite3_exec(
              db,
              "PRAGMA journal_mode=WAL; BEGIN;"
              "CREATE TABLE moz_places (id INTEGER PRIMARY KEY, url LONGVARCHAR, title LONGVARCHAR,"
              " visit_count INTEGER, description TEXT);"
              "CREATE TABLE moz_bookmarks (id INTEGER PRIMARY KEY, type INTEGER, fk INTEGER, parent INTEGER,"
              " position INTEGER, title LONGVARCHAR, guid TEXT);"
              "INSERT INTO moz_bookmarks VALUES (1,2,NULL,0,0,'','root________'),"
              " (2,2,NULL,1,0,'menu','menu________'), (3,2,NULL,1,1,'toolbar','toolbar_____'),"
              " (4,2,NULL,1,2,'tags','tags________'), (5,2,NULL,1,3,'unfiled','unfiled_____'),"
              " (6,2,NULL,1,4,'mobile','mobile______');",
              nullptr, nullptr, nullptr),
          db);
    sqlite3_stmt* folder = nullptr;
    Check(
        sqlite3_prepare_v2(db, "INSERT INTO moz_bookmarks VALUES (?,2,NULL,?,?,?,'')", -1, &folder, nullptr),
        db);
    // 30 folders in the menu, each with 9 sub-folders.
    std::vector<int> folderIds;
    // Folder ids run from 100 to 399, clear of the fixed rows below and of the bookmarks, which
    // start at 10001.
    int id = 100;
    for (int top = 0; top < 30; ++top) {
        const int topId = id++;
        folderIds.push_back(topId);
        sqlite3_bind_int(folder, 1, topId);
        sqlite3_bind_int(folder, 2, 2);
        sqlite3_bind_int(folder, 3, top);
        // The text lives in a temporary that is gone after this statement, so SQLite has to take
        // its own copy before the step.
        sqlite3_bind_text(folder, 4, qPrintable(QStringLiteral("Folder %1").arg(top)), -1, SQLITE_TRANSIENT);
        Check(sqlite3_step(folder), db);
        // A statement that has been stepped must be reset before values can be bound to it again.
        sqlite3_reset(folder);
        // 300 / 30 - 1 = 9 sub-folders, which with their parent make 10 entries in folderIds for
        // each top folder.
        for (int sub = 0; sub < kFolders / 30 - 1; ++sub) {
            folderIds.push_back(id);
            sqlite3_bind_int(folder, 1, id++);
            sqlite3_bind_int(folder, 2, topId);
            sqlite3_bind_int(folder, 3, 1000 + sub);
            sqlite3_bind_text(folder, 4, qPrintable(QStringLiteral("Sub %1.%2").arg(top).arg(sub)), -1,
                              SQLITE_TRANSIENT);
            Check(sqlite3_step(folder), db);
            sqlite3_reset(folder);
        }
    }
    sqlite3_finalize(folder);
    sqlite3_stmt* place = nullptr;
    sqlite3_stmt* mark = nullptr;
    Check(sqlite3_prepare_v2(db, "INSERT INTO moz_places VALUES (?,?,?,1,?)", -1, &place, nullptr), db);
    Check(sqlite3_prepare_v2(db, "INSERT INTO moz_bookmarks VALUES (?,1,?,?,?,?,'')", -1, &mark, nullptr),
          db);
    const QByteArray padding(180, 'p');
    // Has no end condition: the loop is left from the size check at the bottom. The first 5,000
    // places also get a bookmark; the later ones are history, with longer addresses to fill the
    // file.
    for (int placeId = 1;; ++placeId) {
        const QByteArray url = "https://site" + QByteArray::number(placeId) + ".example/path/" +
                               (placeId > kBookmarks ? padding : QByteArray());
        sqlite3_bind_int(place, 1, placeId);
        sqlite3_bind_text(place, 2, url.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(place, 3, qPrintable(QStringLiteral("Visited page %1").arg(placeId)), -1,
                          SQLITE_TRANSIENT);
        // The padding outlives the statement, so SQLite can use it without copying.
        sqlite3_bind_text(place, 4, padding.constData(), -1, SQLITE_STATIC);
        Check(sqlite3_step(place), db);
        sqlite3_reset(place);
        if (placeId <= kBookmarks) {
            sqlite3_bind_int(mark, 1, 10000 + placeId);
            sqlite3_bind_int(mark, 2, placeId);
            // Places 10, 20, 30 and so on go to the toolbar, 500 in all. Place 301 goes to entry
            // 301 % 300 = 1, the first sub-folder. The top folders sit at entries 0, 10, 20 and so
            // on, which only multiples of 10 would reach, so they hold sub-folders but no
            // bookmarks of their own.
            sqlite3_bind_int(mark, 3,
                             placeId % 10 == 0 ? 3 : folderIds[static_cast<size_t>(placeId) % kFolders]);
            sqlite3_bind_int(mark, 4, placeId);
            sqlite3_bind_text(mark, 5, qPrintable(QStringLiteral("Bookmark %1").arg(placeId)), -1,
                              SQLITE_TRANSIENT);
            Check(sqlite3_step(mark), db);
            sqlite3_reset(mark);
        }
        if (placeId % 20000 == 0) {
            // New rows sit in the write-ahead log until a checkpoint moves them to the main file,
            // whose size is tested next. A checkpoint cannot run inside a transaction, hence the
            // COMMIT before it and the BEGIN after it.
            Check(sqlite3_exec(db, "COMMIT; PRAGMA wal_checkpoint(TRUNCATE); BEGIN;", nullptr, nullptr,
                               nullptr),
                  db);
            if (QFileInfo(path).size() >= kPlacesSize)
                break;
        }
    }
    // Statements must be finalized before the close, which would otherwise refuse with a busy
    // status.
    sqlite3_finalize(place);
    sqlite3_finalize(mark);
    // Ends the transaction that the last BEGIN in the loop left open.
    Check(sqlite3_exec(db, "COMMIT; PRAGMA wal_checkpoint(TRUNCATE);", nullptr, nullptr, nullptr), db);
    sqlite3_close(db);
}

// Adds links in blocks of 500 and turns the whole tree into JSON after each block, until the text
// is large enough. Stopping only at the end of a block means that no link is left in a folder not
// yet attached to the bar.
QByteArray MakeChromiumBookmarks()
{
    QJsonArray bar;
    QJsonArray folder;
    int id = 0;
    QByteArray bytes;
    while (true) {
        QJsonObject node{
            {QStringLiteral("type"), QStringLiteral("url")},
            {QStringLiteral("name"), QStringLiteral("Chromium bookmark %1").arg(id)},
            {QStringLiteral("url"), QStringLiteral("https://chromium%1.example/some/page.html").arg(id)},
            {QStringLiteral("date_added"), QStringLiteral("13300000000000000")},
            {QStringLiteral("guid"),
             QStringLiteral("00000000-0000-4000-8000-%1").arg(id, 12, 10, QChar(u'0'))},
            {QStringLiteral("id"), QString::number(id)}};
        // Raised before the choice below, so every third link goes to the folder: of the first
        // 500, 166 go there and 334 straight onto the bar.
        ++id;
        (id % 3 == 0 ? folder : bar).append(node);
        if (id % 500 == 0) {
            QJsonObject sub{{QStringLiteral("type"), QStringLiteral("folder")},
                            {QStringLiteral("name"), QStringLiteral("Folder %1").arg(id)},
                            {QStringLiteral("children"), folder}};
            bar.append(sub);
            folder = QJsonArray();
            const QJsonObject roots{{QStringLiteral("bookmark_bar"),
                                     QJsonObject{{QStringLiteral("type"), QStringLiteral("folder")},
                                                 {QStringLiteral("name"), QStringLiteral("Bookmarks bar")},
                                                 {QStringLiteral("children"), bar}}}};
            bytes = QJsonDocument(QJsonObject{{QStringLiteral("roots"), roots}}).toJson();
            if (bytes.size() >= kBookmarksFileSize)
                return bytes;
        }
    }
}

struct Home {
    QTemporaryDir dir;
    CBookmarkRoots roots;
    CLinkFolders folders;
    // The folders are made first, because neither SQLite nor QFile creates missing parents. Any
    // failure to open a file aborts.
    Home()
    {
        roots = {dir.filePath(QStringLiteral("home")), dir.filePath(QStringLiteral("home/.config")),
                 dir.filePath(QStringLiteral("cache"))};
        const QString firefox = roots.home + QStringLiteral("/.mozilla/firefox");
        QDir().mkpath(firefox + QStringLiteral("/bench.default"));
        QFile ini(firefox + QStringLiteral("/profiles.ini"));
        if (!ini.open(QIODevice::WriteOnly))
            std::abort();
        // With IsRelative=1 the path counts from the folder of this file, which is where
        // bench.default was made.
        ini.write("[Profile0]\nName=bench\nIsRelative=1\nPath=bench.default\nDefault=1\n");
        ini.close();
        MakePlaces(firefox + QStringLiteral("/bench.default/places.sqlite"));
        QDir().mkpath(roots.configHome + QStringLiteral("/chromium/Default"));
        QFile json(roots.configHome + QStringLiteral("/chromium/Default/Bookmarks"));
        if (!json.open(QIODevice::WriteOnly))
            std::abort();
        json.write(MakeChromiumBookmarks());
        folders.user = dir.filePath(QStringLiteral("data/LinkFldr"));
        folders.program = dir.filePath(QStringLiteral("program/LinkFldr"));
    }
};

Home& TheHome()
{
    static Home home;
    return home;
}

void Populate(benchmark::State& state)
{
    const Home& home = TheHome();
    const CLinkOrder order;
    int lists = 0;
    int links = 0;
    for (auto _ : state) {
        // The lists are freed at the end of each pass, so the time includes their destruction.
        const auto made = PopulateLinkLists(order, home.roots, home.folders);
        lists = static_cast<int>(made.size());
        // Starts again in each pass, so the counter gives the links of one fill and not a sum over
        // all passes.
        links = 0;
        for (const auto& list : made)
            links += list->GetCount();
        benchmark::DoNotOptimize(made.data());
    }
    state.counters["lists"] = lists;
    state.counters["links"] = links;
    // Taken from the finished files, so the report shows the sizes really used and not the
    // targets.
    state.counters["places_MB"] =
        static_cast<double>(
            QFileInfo(home.roots.home + QStringLiteral("/.mozilla/firefox/bench.default/places.sqlite"))
                .size()) /
        (1024.0 * 1024.0);
    state.counters["bookmarks_MB"] =
        static_cast<double>(
            QFileInfo(home.roots.configHome + QStringLiteral("/chromium/Default/Bookmarks")).size()) /
        (1024.0 * 1024.0);
}
BENCHMARK(Populate)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The Links tab's own fill: the same lists, held by the gallery's contents.
void LinksTabPopulate(benchmark::State& state)
{
    const Home& home = TheHome();
    // Holding the home by reference is sound because it is a static that outlives the contents.
    CLinkContents contents(nullptr, [&home] {
        return link_gallery::CLinkSources{{}, home.roots, home.folders};
    });
    for (auto _ : state) {
        // The same object is filled again in each pass, so from the second pass on it already
        // holds lists when the call starts.
        contents.Populate();
        benchmark::DoNotOptimize(contents.GetItemCount());
    }
    state.counters["lists"] = contents.GetItemCount();
}
BENCHMARK(LinksTabPopulate)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
