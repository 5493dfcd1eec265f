/*
 * Turns the bookmarks of other browsers into link lists and joins them with the program's own
 * lists. PopulateLinkLists calls ImportBrowserBookmarks, which walks the sources in the order
 * ImportOrder gives and picks one reader for each: HTML bookmark file, places database, JSON
 * bookmarks or a folder of shortcut files. The reader fills a CListBuilder, which applies the
 * limits and flattens nested folders into a row of lists, the source's top list first. Tree
 * readers use an explicit stack and push in reverse, so lists keep the source's order. A source
 * that cannot be read yields no lists.
 */
#include "gallery/BookmarkImport.h"

#include "platform/Codec1252.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "platform/Profile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <algorithm>
#include <cstdlib>
#include <sqlite3.h>
#include <unordered_map>
#include <unordered_set>

namespace {

const QString kSection = QStringLiteral("LinkOrder");
const QString kNetscapeList = QStringLiteral("Netscape");
const QString kFirefoxList = QStringLiteral("Firefox");
const QString kFavoritesList = QStringLiteral("Internet Explorer");
const QString kChromiumList = QStringLiteral("Chromium");
const QString kUnnamedFolder = QStringLiteral("Nestscape Subfolder");

// A bookmark file line longer than this is no bookmark (and is not looked at).
constexpr qsizetype kMaxLine = 1024 * 1024;
// Rows of a places database that are read at most.
constexpr int kMaxPlacesRows = 1000000;

// Gathers the lists of one source within the limits.
class CListBuilder {
  public:
    // List 0 is the source's own list at depth 0; lists_ and depths_ grow together, so one index
    // serves both. The limits are kept by reference and must outlive the builder.
    CListBuilder(const CImportLimits& limits, const QString& topName) : limits_(limits)
    {
        lists_.push_back(std::make_unique<CImportedLinkList>(topName));
        depths_.push_back(0);
    }

    // A list for a folder inside `parent`; the parent itself when the folder lies too deep
    // or there are lists enough already.
    int AddList(const QString& name, int parent)
    {
        // With maxDepth 2, a folder inside a list of depth 2 would be at 3 and is refused; the
        // caller then files its links under the parent, so they are not lost. maxLists counts the
        // top list too.
        const int depth = depths_[static_cast<size_t>(parent)] + 1;
        if (depth > limits_.maxDepth || static_cast<int>(lists_.size()) >= limits_.maxLists)
            return parent;
        QString shown = name.trimmed();
        if (shown.isEmpty())
            shown = kUnnamedFolder;
        lists_.push_back(std::make_unique<CImportedLinkList>(shown.left(limits_.maxTitle)));
        depths_.push_back(depth);
        return static_cast<int>(lists_.size()) - 1;
    }

    // The link's index in its list, -1 when it was not taken.
    int AddLink(int list, QString title, const QString& url, const QString& description = {})
    {
        // An address over the limit is refused, since a shortened one would lead elsewhere, while
        // titles are merely cut. maxLinks is one budget for all lists of the source together, and
        // refused links do not use it up.
        if (url.isEmpty() || url.size() > limits_.maxUrl || links_ >= limits_.maxLinks)
            return -1;
        title = title.trimmed();
        if (title.isEmpty())
            title = url;
        title.truncate(limits_.maxTitle);
        QString text = description.isEmpty() ? title : description.left(limits_.maxTitle);
        ++links_;
        return lists_[static_cast<size_t>(list)]->AddLink(title, url, text);
    }

    CLinkList& List(int index) { return *lists_[static_cast<size_t>(index)]; }
    ImportedLists Take() { return std::move(lists_); }

  private:
    const CImportLimits& limits_;
    ImportedLists lists_;
    std::vector<int> depths_;
    int links_ = 0;
};

// Empty bytes can mean an empty file or a failure, and only ok tells which; callers that pass no
// ok treat both alike.
QByteArray ReadBounded(const QString& path, qint64 limit, bool* ok = nullptr)
{
    if (ok != nullptr)
        *ok = false;
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > limit)
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Asking for one byte more than allowed reveals a file that grew after its size was checked:
    // with a limit of 100, a read of 101 bytes is refused rather than cut.
    QByteArray bytes = file.read(limit + 1);
    if (bytes.size() > limit)
        return {};
    if (ok != nullptr)
        *ok = true;
    return bytes;
}

// The position just past the end of the tag that started before `from`, with quoted
// attribute values skipped; -1 when the line has none.
qsizetype TagEnd(const QString& line, qsizetype from)
{
    // Holds the open quote mark, null outside a value, so the ">" in TITLE="a>b" does not end the
    // tag, and an apostrophe inside double quotes does not close them.
    QChar quote;
    for (qsizetype at = from; at < line.size(); ++at) {
        const QChar ch = line[at];
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
        } else if (ch == u'"' || ch == u'\'') {
            quote = ch;
        } else if (ch == u'>') {
            return at + 1;
        }
    }
    return -1;
}

QString FolderName(const QString& line, qsizetype h3)
{
    const qsizetype start = TagEnd(line, h3);
    if (start < 0)
        return kUnnamedFolder;
    qsizetype end = line.indexOf(QLatin1String("</H3"), start, Qt::CaseInsensitive);
    if (end < 0)
        end = line.indexOf(u'<', start);
    const QString name = bookmarks::DecodeEntities(line.mid(start, end < 0 ? -1 : end - start)).trimmed();
    return name.isEmpty() ? kUnnamedFolder : name;
}

QString DecodeBookmarkText(const QByteArray& bytes)
{
    const QByteArray head = bytes.left(4096).toLower();
    if (head.contains("charset=utf-8") || head.contains("charset=\"utf-8"))
        return QString::fromUtf8(bytes);
    return codec1252::DecodeUtf8Or1252(bytes);
}

// The profile name read from Chromium's state file becomes one component of a path, so a name that
// would climb out of the folder or split into more parts is refused.
bool IsPlainName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(u'/') && !name.contains(u'\0');
}

// A folder of the cache root made for one copy, mode 0700, removed with everything in it.
class CPrivateFolder {
  public:
    // mkdtemp replaces the six X in the buffer itself, hence the writable byte array. On failure
    // the path stays empty: callers must test Path(), and the destructor then removes nothing.
    explicit CPrivateFolder(const QString& root)
    {
        QString base = root.isEmpty() ? QDir::tempPath() : root;
        if (!QDir().mkpath(base))
            return;
        QByteArray name = QFile::encodeName(base + QStringLiteral("/places-XXXXXX"));
        if (::mkdtemp(name.data()) != nullptr)
            path_ = QFile::decodeName(name);
    }
    ~CPrivateFolder()
    {
        if (!path_.isEmpty())
            QDir(path_).removeRecursively();
    }
    CPrivateFolder(const CPrivateFolder&) = delete;
    CPrivateFolder& operator=(const CPrivateFolder&) = delete;
    const QString& Path() const { return path_; }

  private:
    QString path_;
};

bool CopyBounded(const QString& from, const QString& to, qint64 limit)
{
    QFile in(from);
    const QFileInfo info(from);
    if (!info.isFile() || info.size() > limit || !in.open(QIODevice::ReadOnly))
        return false;
    QFile out(to);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    qint64 total = 0;
    QByteArray chunk;
    // The running total is checked as well as the size above, as the source may grow while it is
    // copied.
    while (!(chunk = in.read(1 << 20)).isEmpty()) {
        total += chunk.size();
        if (total > limit || out.write(chunk) != chunk.size())
            return false;
    }
    return in.error() == QFileDevice::NoError && out.flush();
}

struct CSqlite {
    sqlite3* db = nullptr;
    ~CSqlite() { sqlite3_close_v2(db); }
};
// Declared after the CSqlite it belongs to, so that the reverse order of destruction finalizes it
// before the connection closes; finalizing null does nothing.
struct CStatement {
    sqlite3_stmt* stmt = nullptr;
    ~CStatement() { sqlite3_finalize(stmt); }
};

// The text is fetched before the size, since sqlite3_column_text may convert the value and
// sqlite3_column_bytes then counts the converted form. NULL and a failed fetch both give a null
// string.
QString Column(sqlite3_stmt* stmt, int column)
{
    if (sqlite3_column_type(stmt, column) == SQLITE_NULL)
        return {};
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    const int size = sqlite3_column_bytes(stmt, column);
    return text == nullptr ? QString() : QString::fromUtf8(text, size);
}

// One row of the bookmarks table. children holds indexes into the vector of places, not ids or
// pointers, so they stay right when the vector reallocates.
struct CPlace {
    qint64 id = 0;
    int type = 0;
    qint64 parent = 0;
    QString title;
    QString guid;
    QString url;
    QString placeTitle;
    std::vector<size_t> children;
};

// Picks the profile folder in three passes over profiles.ini: the default of an Install section,
// then a profile marked Default=1, then the first profile whose folder exists. A candidate whose
// folder is gone is passed over, so a stale entry does not end the search.
QString FindProfileIn(const QString& folder)
{
    const QByteArray bytes = ReadBounded(folder + QStringLiteral("/profiles.ini"), 1024 * 1024);
    if (bytes.isEmpty())
        return {};
    struct Section {
        QString name;
        std::vector<std::pair<QString, QString>> keys;
        QString Get(const QString& key) const
        {
            for (const auto& [k, v] : keys)
                if (k.compare(key, Qt::CaseInsensitive) == 0)
                    return v;
            return {};
        }
    };
    std::vector<Section> sections;
    for (const QString& raw : QString::fromUtf8(bytes).split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'[') && line.endsWith(u']'))
            sections.push_back({line.mid(1, line.size() - 2), {}});
        else if (!sections.empty() && line.contains(u'='))
            sections.back().keys.emplace_back(line.section(u'=', 0, 0).trimmed(),
                                              line.section(u'=', 1).trimmed());
    }
    // A relative path is joined to the folder of profiles.ini; one that starts with "/" is used as
    // it is, even if marked relative. The result is empty unless it names an existing folder.
    const auto resolve = [&folder](const QString& path, bool relative) -> QString {
        if (path.isEmpty())
            return {};
        const QString full = relative && !path.startsWith(u'/') ? folder + u'/' + path : path;
        return QFileInfo(full).isDir() ? full : QString();
    };
    for (const Section& section : sections)
        if (section.name.startsWith(QLatin1String("Install"), Qt::CaseInsensitive))
            if (QString found = resolve(section.Get(QStringLiteral("Default")), true); !found.isEmpty())
                return found;
    // A missing IsRelative counts as relative, since only the value "0" turns it off.
    const auto profilePath = [&resolve](const Section& section) {
        return resolve(section.Get(QStringLiteral("Path")),
                       section.Get(QStringLiteral("IsRelative")) != u"0");
    };
    for (const Section& section : sections)
        if (section.name.startsWith(QLatin1String("Profile"), Qt::CaseInsensitive) &&
            section.Get(QStringLiteral("Default")) == u"1")
            if (QString found = profilePath(section); !found.isEmpty())
                return found;
    for (const Section& section : sections)
        if (section.name.startsWith(QLatin1String("Profile"), Qt::CaseInsensitive))
            if (QString found = profilePath(section); !found.isEmpty())
                return found;
    return {};
}

} // namespace

CBookmarkRoots CBookmarkRoots::Default()
{
    CBookmarkRoots roots;
    roots.home = QDir::homePath();
    const QByteArray config = qgetenv("XDG_CONFIG_HOME");
    // An unset, empty or relative XDG_CONFIG_HOME does not start with "/" and gives way to .config
    // in the home folder.
    roots.configHome =
        config.startsWith('/') ? QFile::decodeName(config) : roots.home + QStringLiteral("/.config");
    roots.cache = paths::UserFolderPath(paths::UserFolder::Cache);
    return roots;
}

CLinkOrder CLinkOrder::Read(const CProfile& profile)
{
    CLinkOrder order;
    order.nn = profile.GetProfileInt(kSection, QStringLiteral("NN"), 2);
    order.ie = profile.GetProfileInt(kSection, QStringLiteral("IE"), 1);
    order.nnBookmark = profile.GetProfileString(kSection, QStringLiteral("NNBookmark"));
    order.ieFavorites = profile.GetProfileString(kSection, QStringLiteral("IEFavorites"));
    return order;
}

// 0 leaves a source out; otherwise the smaller number goes first and a tie goes to Favorites. nn 2
// and ie 1 give Favorites, Netscape; nn 1 and ie 2 the reverse; nn 0 and ie 5 Favorites alone.
std::vector<BookmarkSource> ImportOrder(int nn, int ie)
{
    std::vector<BookmarkSource> order;
    if (ie != 0 && (nn == 0 || ie <= nn))
        order.push_back(BookmarkSource::Favorites);
    if (nn != 0)
        order.push_back(BookmarkSource::Netscape);
    if (ie != 0 && nn != 0 && ie > nn)
        order.push_back(BookmarkSource::Favorites);
    return order;
}

// A path given in the order settles its source: if it cannot be read, no installed browser is
// tried in its place. Without one, the Netscape slot takes a Firefox profile and the Favorites
// slot Chromium's bookmarks. Each reader has its own builder, so the limits count per source, not
// for the whole import.
ImportedLists ImportBrowserBookmarks(const CLinkOrder& order, const CBookmarkRoots& roots,
                                     const CImportLimits& limits)
{
    ImportedLists all;
    for (const BookmarkSource source : ImportOrder(order.nn, order.ie)) {
        ImportedLists lists;
        if (source == BookmarkSource::Netscape) {
            if (!order.nnBookmark.isEmpty()) {
                lists = bookmarks::ReadNetscapeFile(order.nnBookmark, kNetscapeList, limits);
            } else if (const QString profile = bookmarks::FindFirefoxProfile(roots); !profile.isEmpty()) {
                lists = bookmarks::ReadFirefoxProfile(profile, roots.cache, limits);
            }
        } else if (!order.ieFavorites.isEmpty()) {
            lists = bookmarks::ReadFavoritesFolder(order.ieFavorites, kFavoritesList, limits);
        } else if (const QString file = bookmarks::FindChromiumBookmarks(roots); !file.isEmpty()) {
            lists = bookmarks::ParseChromiumBookmarks(ReadBounded(file, limits.maxFileSize), kChromiumList,
                                                      limits);
        }
        for (auto& list : lists)
            all.push_back(std::move(list));
    }
    return all;
}

namespace bookmarks {

// One pass from left to right; decoded text is not looked at again, so "&amp;lt;" becomes "&lt;"
// and is not decoded further. Unknown or malformed entities stay as written: only the "&" is
// copied here and the rest follows as plain characters. Names must match in case.
QString DecodeEntities(const QString& text)
{
    if (!text.contains(u'&'))
        return text;
    static const std::pair<const char*, char16_t> kNamed[] = {
        {"amp", u'&'}, {"lt", u'<'}, {"gt", u'>'}, {"quot", u'"'}, {"apos", u'\''}, {"nbsp", u'\u00A0'}};
    QString out;
    out.reserve(text.size());
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar ch = text[at];
        // Entities are short: look for the ";" close by only, so that a line full of "&"
        // is not searched to its end again and again.
        qsizetype semi = -1;
        // For "&amp;" at 0 the loop finds ";" at 4, the name is "amp", and `at` moves to 4 so that
        // the scan goes on behind it. At most nine characters fit between the two marks.
        for (qsizetype look = at + 1; ch == u'&' && look < text.size() && look <= at + 10; ++look)
            if (text[look] == u';') {
                semi = look;
                break;
            }
        if (semi < 0) {
            out += ch;
            continue;
        }
        const QString name = text.mid(at + 1, semi - at - 1);
        bool decoded = false;
        if (name.startsWith(u'#')) {
            bool ok = false;
            const uint code = name.startsWith(QLatin1String("#x"), Qt::CaseInsensitive)
                                  ? name.mid(2).toUInt(&ok, 16)
                                  : name.mid(1).toUInt(&ok, 10);
            // Zero, values past the last code point and the surrogate range D800 to DFFF are no
            // characters and are left undecoded. "&#x41;" and "&#65;" both pass and give "A".
            if (ok && code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF)) {
                const char32_t cp = code;
                out += QString::fromUcs4(&cp, 1);
                decoded = true;
            }
        } else {
            for (const auto& [entity, value] : kNamed)
                if (name == QLatin1String(entity)) {
                    out += QChar(value);
                    decoded = true;
                    break;
                }
        }
        if (decoded)
            at = semi;
        else
            out += ch;
    }
    return out;
}

// Reads line by line instead of parsing HTML: a line gives one link, description, folder heading
// or list end, tested in that order, and other lines are ignored. An H3 heading opens a list and
// the DL end tag closes the innermost one; the DL start tag is not looked at.
ImportedLists ParseNetscapeBookmarks(const QByteArray& bytes, const QString& name,
                                     const CImportLimits& limits)
{
    CListBuilder builder(limits, name);
    const QString text = DecodeBookmarkText(bytes);
    // The open lists, innermost last; a folder that got no list of its own repeats its parent.
    std::vector<int> open{0};
    int lastList = -1;
    int lastLink = -1;
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        const qsizetype length = end - start;
        const qsizetype lineStart = start;
        start = end + 1;
        if (length > kMaxLine)
            continue;
        const QString line = text.mid(lineStart, length);
        const int current = open.back();
        if (const qsizetype at = line.indexOf(QLatin1String("<DT><A HREF="), 0, Qt::CaseInsensitive);
            at >= 0) {
            // 12 is the length of the text searched for. When that text starts the line and a
            // nine-character address follows in quotes, close is 22, the address is taken from 13
            // for 22 - 12 - 1 = 9 characters, and after is 23.
            qsizetype from = at + 12;
            QString url;
            qsizetype after = from;
            if (from < line.size() && (line[from] == u'"' || line[from] == u'\'')) {
                const qsizetype close = line.indexOf(line[from], from + 1);
                url = line.mid(from + 1, close < 0 ? -1 : close - from - 1);
                after = close < 0 ? line.size() : close + 1;
            } else {
                qsizetype stop = from;
                while (stop < line.size() && line[stop] != u' ' && line[stop] != u'>')
                    ++stop;
                url = line.mid(from, stop - from);
                after = stop;
            }
            url = DecodeEntities(url).trimmed();
            const qsizetype titleStart = TagEnd(line, after);
            QString title;
            if (titleStart >= 0) {
                const qsizetype titleEnd =
                    line.indexOf(QLatin1String("</A>"), titleStart, Qt::CaseInsensitive);
                title = DecodeEntities(line.mid(titleStart, titleEnd < 0 ? -1 : titleEnd - titleStart));
            }
            lastLink = builder.AddLink(current, title, url);
            lastList = current;
        } else if (const qsizetype dd = line.indexOf(QLatin1String("<DD>"), 0, Qt::CaseInsensitive);
                   dd >= 0) {
            const QString description = DecodeEntities(line.mid(dd + 4)).trimmed();
            if (description.isEmpty())
                continue;
            CLinkList& list = builder.List(current);
            const CLinkItem* link = lastList == current ? list.GetLink(lastLink) : nullptr;
            if (link != nullptr) {
                // Copied out first, because link points at the item that RemoveAt takes away. The
                // new item is inserted at the same index, so lastLink still names it and a further
                // DD line would replace the text again.
                const QString title = link->Title();
                const QString url = link->Url();
                list.RemoveAt(lastLink);
                list.InsertLink(lastLink, title, url, description.left(limits.maxTitle));
            } else {
                lastLink = -1;
            }
        } else if (const qsizetype h3 = line.indexOf(QLatin1String("<H3"), 0, Qt::CaseInsensitive); h3 >= 0) {
            // A refused folder pushes its parent's index again, so the matching list end still
            // pops exactly one entry.
            open.push_back(builder.AddList(FolderName(line, h3), current));
            lastLink = -1;
        } else if (line.contains(QLatin1String("</DL>"), Qt::CaseInsensitive)) {
            // The end of the file's outermost list finds only the top list open; that entry must
            // stay, since open.back() is read for the next line.
            if (open.size() > 1)
                open.pop_back();
            lastLink = -1;
        }
    }
    return builder.Take();
}

ImportedLists ReadNetscapeFile(const QString& path, const QString& name, const CImportLimits& limits)
{
    // ok keeps an empty file apart from an unreadable one: the first gives a single empty list,
    // the second none.
    bool ok = false;
    const QByteArray bytes = ReadBounded(path, limits.maxFileSize, &ok);
    if (!ok)
        return {};
    return ParseNetscapeBookmarks(bytes, name, limits);
}

// The bookmark bar's links go straight into the top list; the other and synced folders become
// lists under it by their own names. Input that is too large or not a JSON object gives no lists,
// while an object without roots gives one empty list.
ImportedLists ParseChromiumBookmarks(const QByteArray& bytes, const QString& name,
                                     const CImportLimits& limits)
{
    if (bytes.size() > limits.maxFileSize)
        return {};
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {};
    const QJsonObject roots = document.object().value(QLatin1String("roots")).toObject();
    CListBuilder builder(limits, name);
    struct Pending {
        QJsonObject folder;
        int parent; // -1: the top list itself
    };
    std::vector<Pending> stack;
    // Pushed in reverse, so that the bar is read first, then the other and synced folders.
    for (const char* key : {"synced", "other"}) {
        const QJsonValue root = roots.value(QLatin1String(key));
        if (root.isObject())
            stack.push_back({root.toObject(), 0});
    }
    if (const QJsonValue bar = roots.value(QLatin1String("bookmark_bar")); bar.isObject())
        stack.push_back({bar.toObject(), -1});
    while (!stack.empty()) {
        Pending pending = std::move(stack.back());
        stack.pop_back();
        const int list =
            pending.parent < 0
                ? 0
                : builder.AddList(pending.folder.value(QLatin1String("name")).toString(), pending.parent);
        const QJsonArray children = pending.folder.value(QLatin1String("children")).toArray();
        std::vector<QJsonObject> folders;
        for (const QJsonValue& child : children) {
            const QJsonObject node = child.toObject();
            const QString type = node.value(QLatin1String("type")).toString();
            if (type == QLatin1String("url"))
                builder.AddLink(list, node.value(QLatin1String("name")).toString(),
                                node.value(QLatin1String("url")).toString());
            else if (type == QLatin1String("folder"))
                folders.push_back(node);
        }
        // The stack gives back the last pushed first, so A, B, C are pushed as C, B, A; each is
        // followed by its own subfolders before the next sibling.
        for (auto it = folders.rbegin(); it != folders.rend(); ++it)
            stack.push_back({*it, list});
    }
    return builder.Take();
}

// Loads the rows first, then links children to parents by index, then walks down from the known
// root folders. ok turns true once the rows are read, even if they hold no bookmarks, and tells
// the caller whether another source is needed. Meant for a private copy, as opening may write
// beside the file.
ImportedLists ReadPlacesDatabase(const QString& path, const QString& name, const CImportLimits& limits,
                                 bool* ok)
{
    *ok = false;
    CSqlite db;
    // Opened for writing because SQLite may have to build the index of the write-ahead log before
    // it can read the log; query_only below keeps statements from changing the data.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db.db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr) != SQLITE_OK)
        return {};
    sqlite3_db_config(db.db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db.db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db.db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db.db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_busy_timeout(db.db, 0);
    if (sqlite3_exec(db.db, "PRAGMA query_only = ON", nullptr, nullptr, nullptr) != SQLITE_OK)
        return {};
    CStatement query;
    // The left join keeps folders, which have no page row of their own. Column 3, the position,
    // serves the ordering alone and is not read below.
    const char* sql = "SELECT b.id, b.type, b.parent, b.position, b.title, b.guid, p.url, p.title "
                      "FROM moz_bookmarks b LEFT JOIN moz_places p ON p.id = b.fk "
                      "ORDER BY b.parent, b.position, b.id";
    if (sqlite3_prepare_v2(db.db, sql, -1, &query.stmt, nullptr) != SQLITE_OK)
        return {};
    std::vector<CPlace> places;
    std::unordered_map<qint64, size_t> byId;
    int step = SQLITE_ROW;
    // The step comes first in the test, so at the row cap step is still SQLITE_ROW: the rows so
    // far are used, and only a result other than a row or the end counts as failure.
    while ((step = sqlite3_step(query.stmt)) == SQLITE_ROW &&
           static_cast<int>(places.size()) < kMaxPlacesRows) {
        CPlace place;
        place.id = sqlite3_column_int64(query.stmt, 0);
        place.type = sqlite3_column_int(query.stmt, 1);
        place.parent = sqlite3_column_int64(query.stmt, 2);
        place.title = Column(query.stmt, 4);
        place.guid = Column(query.stmt, 5);
        place.url = Column(query.stmt, 6);
        place.placeTitle = Column(query.stmt, 7);
        if (byId.emplace(place.id, places.size()).second)
            places.push_back(std::move(place));
    }
    if (step != SQLITE_ROW && step != SQLITE_DONE)
        return {};
    *ok = true;
    // Rows come ordered by parent and position, so each folder's children are in order.
    for (size_t index = 0; index < places.size(); ++index) {
        // A row that names itself as parent is not made its own child, and one whose parent was
        // not read is attached to nothing.
        const auto parent = byId.find(places[index].parent);
        if (parent != byId.end() && parent->second != index)
            places[parent->second].children.push_back(index);
    }
    const auto root = [&places](const char* guid) -> std::optional<size_t> {
        for (size_t index = 0; index < places.size(); ++index)
            if (places[index].guid == QLatin1String(guid))
                return index;
        return std::nullopt;
    };
    CListBuilder builder(limits, name);
    struct Pending {
        size_t folder;
        int parent; // -1: the top list
        QString name;
    };
    std::vector<Pending> stack;
    // Pushed in reverse of the resulting order: the menu comes off first and fills the top list,
    // then toolbar, other and mobile become lists beneath it. Their titles are set here, not read
    // from the rows.
    const std::pair<const char*, const char*> kFolders[] = {{"mobile______", "Mobile Bookmarks"},
                                                            {"unfiled_____", "Other Bookmarks"},
                                                            {"toolbar_____", "Bookmarks Toolbar"}};
    for (const auto& [guid, shown] : kFolders)
        if (const auto found = root(guid))
            stack.push_back({*found, 0, QString::fromLatin1(shown)});
    if (const auto menu = root("menu________"))
        stack.push_back({*menu, -1, {}});
    std::unordered_set<size_t> seen;
    constexpr int kBookmark = 1;
    constexpr int kFolder = 2;
    while (!stack.empty()) {
        Pending pending = std::move(stack.back());
        stack.pop_back();
        // A damaged database can make a root folder the child of its own descendant, or put one
        // root inside another. Each folder is read only the first time it comes off the stack, so
        // the walk ends.
        if (!seen.insert(pending.folder).second)
            continue;
        const int list = pending.parent < 0 ? 0 : builder.AddList(pending.name, pending.parent);
        std::vector<size_t> folders;
        for (const size_t child : places[pending.folder].children) {
            const CPlace& place = places[child];
            if (place.type == kBookmark) {
                // Firefox keeps saved searches under this scheme; they are queries, not pages to
                // open.
                if (place.url.startsWith(QLatin1String("place:"), Qt::CaseInsensitive))
                    continue;
                builder.AddLink(list, place.title.isEmpty() ? place.placeTitle : place.title, place.url);
            } else if (place.type == kFolder) {
                folders.push_back(child);
            }
        }
        for (auto it = folders.rbegin(); it != folders.rend(); ++it)
            stack.push_back({*it, list, places[*it].title});
    }
    return builder.Take();
}

// Works on a copy, since a running Firefox may hold the database locked and opening it could touch
// the profile. bookmarks.html is read only when the database could not be copied or read; an empty
// but readable database counts as an answer.
ImportedLists ReadFirefoxProfile(const QString& profileFolder, const QString& cacheRoot,
                                 const CImportLimits& limits)
{
    {
        const CPrivateFolder copy(cacheRoot);
        const QString source = profileFolder + QStringLiteral("/places.sqlite");
        if (!copy.Path().isEmpty() &&
            CopyBounded(source, copy.Path() + QStringLiteral("/places.sqlite"), limits.maxPlacesSize)) {
            // Recent changes may still sit in the write-ahead log, which SQLite finds by the
            // database's name plus "-wal". If the log exists but cannot be copied, the database is
            // not read at all, as it would show an older state.
            const QString wal = source + QStringLiteral("-wal");
            bool walOk =
                !QFileInfo::exists(wal) ||
                CopyBounded(wal, copy.Path() + QStringLiteral("/places.sqlite-wal"), limits.maxPlacesSize);
            bool ok = false;
            ImportedLists lists;
            if (walOk)
                lists = ReadPlacesDatabase(copy.Path() + QStringLiteral("/places.sqlite"), kFirefoxList,
                                           limits, &ok);
            if (ok)
                return lists;
        }
    }
    return ReadNetscapeFile(profileFolder + QStringLiteral("/bookmarks.html"), kFirefoxList, limits);
}

// The starting folder is the top list and each real subfolder a list below it, in name order. A
// regular file is tried as an ini file whatever its extension: the URL key decides, with "Bogus"
// standing for a missing one. The title drops only the last suffix, so "My.Site.url" becomes
// "My.Site".
ImportedLists ReadFavoritesFolder(const QString& folder, const QString& name, const CImportLimits& limits)
{
    const QFileInfo top(folder);
    if (!top.isDir())
        return {};
    CListBuilder builder(limits, name);
    struct Pending {
        QString path;
        int parent; // -1: the top list
    };
    std::vector<Pending> stack{{folder, -1}};
    while (!stack.empty()) {
        Pending pending = std::move(stack.back());
        stack.pop_back();
        const int list =
            pending.parent < 0 ? 0 : builder.AddList(QFileInfo(pending.path).fileName(), pending.parent);
        const QDir dir(pending.path);
        std::vector<QString> folders;
        for (const QFileInfo& info : dir.entryInfoList(
                 QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name)) {
            if (info.isSymLink() && info.isDir())
                continue; // a linked folder may lead back into the tree
            if (info.isDir()) {
                folders.push_back(info.filePath());
            } else if (info.isFile() && !info.isSymLink()) {
                const QString url = CIniFile(info.filePath())
                                        .GetString(QStringLiteral("InternetShortcut"), QStringLiteral("URL"),
                                                   QStringLiteral("Bogus"));
                if (url != QLatin1String("Bogus"))
                    builder.AddLink(list, info.completeBaseName(), url);
            }
        }
        for (auto it = folders.rbegin(); it != folders.rend(); ++it)
            stack.push_back({*it, list});
    }
    return builder.Take();
}

QString FindFirefoxProfile(const CBookmarkRoots& roots)
{
    if (roots.home.isEmpty())
        return {};
    for (const char* relative : {"/.mozilla/firefox", "/snap/firefox/common/.mozilla/firefox",
                                 "/.var/app/org.mozilla.firefox/.mozilla/firefox"})
        if (QString found = FindProfileIn(roots.home + QLatin1String(relative)); !found.isEmpty())
            return found;
    return {};
}

QString FindChromiumBookmarks(const CBookmarkRoots& roots)
{
    const QString config =
        roots.configHome.isEmpty() ? roots.home + QStringLiteral("/.config") : roots.configHome;
    const QString base = config + QStringLiteral("/chromium");
    // A missing, oversized or broken state file ends as an empty profile name, which IsPlainName
    // refuses, so "Default" takes its place.
    const QJsonDocument state =
        QJsonDocument::fromJson(ReadBounded(base + QStringLiteral("/Local State"), 32 * 1024 * 1024));
    QString profile = state.object()
                          .value(QLatin1String("profile"))
                          .toObject()
                          .value(QLatin1String("last_used"))
                          .toString();
    if (!IsPlainName(profile))
        profile = QStringLiteral("Default");
    for (const QString& name : {profile, QStringLiteral("Default")}) {
        const QString file = base + u'/' + name + QStringLiteral("/Bookmarks");
        if (QFileInfo(file).isFile())
            return file;
    }
    return {};
}

} // namespace bookmarks

// The site list and the my-links list come first whatever the import gives, then the imported
// lists, then one list per link file. Readers return their top list even when it has no links, and
// a folder may hold only subfolders, so empty imported lists are dropped here.
std::vector<std::unique_ptr<CLinkList>> PopulateLinkLists(const CLinkOrder& order,
                                                          const CBookmarkRoots& roots,
                                                          const CLinkFolders& folders,
                                                          const CImportLimits& limits)
{
    std::vector<std::unique_ptr<CLinkList>> lists;
    lists.push_back(std::make_unique<CSiteLinksList>());
    lists.push_back(std::make_unique<CMyLinksList>(folders));
    for (auto& list : ImportBrowserBookmarks(order, roots, limits))
        if (list->GetCount() > 0)
            lists.push_back(std::move(list));
    for (const QString& name : links::ListLinkFiles(folders))
        lists.push_back(std::make_unique<CLinkFileList>(name, folders));
    return lists;
}
