/*
 * Packs the files of one folder into a data file plus a map of names to lengths and offsets, and
 * takes single files out again. Packing runs from ArtFolderFiles to WriteArtDatabase, which joins
 * the bytes, notes an entry per file and has WriteArtMap lay the entries out in bucket order.
 * Extraction reads the map with ReadArtMap, looks up the capitalised name and copies that span of
 * the data into a temporary file. The two files only make sense as a pair, so they are replaced in
 * a fixed order.
 */
#include "gallery/ArtDatabase.h"

#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QtEndian>

#include <algorithm>
#include <optional>

namespace {

// A forward cursor over the map's bytes. Each read checks what is left before it moves, so m_pos
// never passes the end; a false result means the rest cannot be parsed and the caller gives up.
// The byte array is held by reference and must outlive the reader.
class CMapReader {
  public:
    explicit CMapReader(const QByteArray& bytes) : m_bytes(bytes) {}
    bool Read(void* out, qsizetype count)
    {
        if (m_bytes.size() - m_pos < count)
            return false;
        std::memcpy(out, m_bytes.constData() + m_pos, static_cast<std::size_t>(count));
        m_pos += count;
        return true;
    }
    // Widens into 32 bits so that the same variable can take the U32 that follows when the value
    // is the 0xFFFF escape.
    bool U16(quint32& value)
    {
        quint16 raw = 0;
        if (!Read(&raw, 2))
            return false;
        value = qFromLittleEndian(raw);
        return true;
    }
    bool U32(quint32& value)
    {
        quint32 raw = 0;
        if (!Read(&raw, 4))
            return false;
        value = qFromLittleEndian(raw);
        return true;
    }
    // A length of 5 is the byte 05, 300 is FF 2C 01, and 70000 is FF FF FF 70 11 01 00. The length
    // counts UTF-8 bytes, not characters.
    bool String(QString& value)
    {
        quint8 shortLength = 0;
        if (!Read(&shortLength, 1))
            return false;
        quint32 length = shortLength;
        if (shortLength == 0xFF) {
            if (!U16(length))
                return false;
            if (length == 0xFFFF && !U32(length))
                return false;
        }
        if (static_cast<quint64>(length) > static_cast<quint64>(m_bytes.size() - m_pos))
            return false;
        value = QString::fromUtf8(m_bytes.constData() + m_pos, static_cast<qsizetype>(length));
        m_pos += length;
        return true;
    }
    qsizetype Remaining() const { return m_bytes.size() - m_pos; }

  private:
    const QByteArray& m_bytes;
    qsizetype m_pos = 0;
};

void PutU16(QByteArray& out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

void PutU32(QByteArray& out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

} // namespace

std::optional<ArtMap> ReadArtMap(const QByteArray& bytes)
{
    CMapReader in(bytes);
    quint32 count = 0;
    if (!in.U16(count))
        return std::nullopt;
    if (count == 0xFFFF && !in.U32(count))
        return std::nullopt;
    // An entry takes at least 9 bytes: a count past the end is refused before reading.
    if (static_cast<quint64>(count) * 9 > static_cast<quint64>(in.Remaining()))
        return std::nullopt;
    ArtMap map;
    for (quint32 i = 0; i < count; ++i) {
        QString name;
        SArtEntry entry;
        if (!in.String(name) || !in.U32(entry.length) || !in.U32(entry.offset))
            return std::nullopt;
        // A name listed twice keeps its last entry; bytes after the last counted entry are
        // ignored.
        map[name] = entry;
    }
    return map;
}

namespace {

constexpr int kMapBuckets = 17;
constexpr QLatin1String kDataFileName("graphics.dat");
constexpr QLatin1String kMapFileName("map.dat");

template <typename Entries> QByteArray WriteEntries(const Entries& entries, std::size_t count)
{
    QByteArray out;
    // Strictly less: 0xFFFF itself is the escape, so exactly 65535 entries already take the long
    // form.
    if (count < 0xFFFF) {
        PutU16(out, static_cast<quint16>(count));
    } else {
        PutU16(out, 0xFFFF);
        PutU32(out, static_cast<quint32>(count));
    }
    for (const auto& [name, entry] : entries) {
        const QByteArray bytes = name.toUtf8();
        // The same boundary rule for names: 254 bytes fit the single length byte, 255 is written
        // as FF FF 00.
        if (bytes.size() < 0xFF) {
            out.append(static_cast<char>(bytes.size()));
        } else if (bytes.size() < 0xFFFF) {
            out.append('\xFF');
            PutU16(out, static_cast<quint16>(bytes.size()));
        } else {
            out.append('\xFF');
            PutU16(out, 0xFFFF);
            PutU32(out, static_cast<quint32>(bytes.size()));
        }
        out.append(bytes);
        PutU32(out, entry.length);
        PutU32(out, entry.offset);
    }
    return out;
}

// Unsigned arithmetic wraps at 32 bits, and the cast keeps bytes above 127 positive whatever the
// sign of char. "AB" gives 65 * 33 + 66 = 2211, which is bucket 1 of 17.
quint32 NameHash(const QString& name)
{
    quint32 hash = 0;
    for (const char byte : name.toUtf8())
        hash = hash * 33 + static_cast<quint8>(byte);
    return hash;
}

// Copies the file into the open output; the bytes copied, or -1 on a read or write error.
qint64 AppendFile(const QString& path, QIODevice& out)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return -1;
    constexpr qint64 kPiece = 64 * 1024;
    qint64 copied = 0;
    while (true) {
        const QByteArray piece = in.read(kPiece);
        // An empty piece means either the end or a failed read; only the error state tells them
        // apart.
        if (piece.isEmpty())
            return in.error() == QFileDevice::NoError ? copied : -1;
        if (out.write(piece) != piece.size())
            return -1;
        copied += piece.size();
    }
}

} // namespace

QByteArray WriteArtMap(const ArtMap& map)
{
    return WriteEntries(map, map.size());
}

// "A" (65), "R" (82) and "B" (66) added in that order land in buckets 14, 14 and 15, so the file
// lists R, A, B: each bucket is walked backwards.
ArtEntryList ArtMapFileOrder(const ArtEntryList& added)
{
    std::vector<ArtEntryList> buckets(kMapBuckets);
    for (const auto& entry : added)
        buckets[NameHash(entry.first) % kMapBuckets].push_back(entry);
    ArtEntryList ordered;
    ordered.reserve(added.size());
    for (const ArtEntryList& bucket : buckets)
        ordered.insert(ordered.end(), bucket.rbegin(), bucket.rend());
    return ordered;
}

QByteArray WriteArtMap(const ArtEntryList& added)
{
    return WriteEntries(ArtMapFileOrder(added), added.size());
}

QStringList ArtFolderFiles(const QString& folder)
{
    QStringList files;
    const QDir dir(folder);
    // Left unsorted, as the byte sort below settles the order; comparing the QStrings directly
    // would use UTF-16 units and place characters beyond U+FFFF differently.
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDir::Unsorted);
    for (const QFileInfo& info : entries) {
        const QString name = info.fileName();
        // Leaving out the two database files keeps an earlier database from being packed into a
        // new one. isFile drops special files, such as sockets, that the System filter lets in.
        if (name.compare(kDataFileName, Qt::CaseInsensitive) == 0 ||
            name.compare(kMapFileName, Qt::CaseInsensitive) == 0 || !info.isFile())
            continue;
        files << name;
    }
    // Byte order of the names as stored on disk.
    std::sort(files.begin(), files.end(),
              [](const QString& a, const QString& b) { return a.toUtf8() < b.toUtf8(); });
    for (QString& name : files)
        name = dir.filePath(name);
    return files;
}

// Works in three stages: choose and measure the files, write both new files under temporary names,
// then swap them in. The result's packed list is filled only on full success; a failure puts the
// path concerned into error.
SArtPackResult WriteArtDatabase(const QString& destinationFolder, const QStringList& files)
{
    SArtPackResult result;
    const QDir dir(destinationFolder);
    // Which files go in, and whether they fit the map's 32-bit offsets.
    QStringList chosen;
    QStringList names;
    QSet<QString> taken;
    quint64 total = 0;
    for (const QString& path : files) {
        const QFileInfo info(path);
        const QString name = info.fileName().toUpper();
        // Lookup is by capitals, so "a.gif" and "A.GIF" would share one key; the first in the
        // given order wins.
        if (taken.contains(name)) {
            result.leftOut << path;
            continue;
        }
        if (!info.isFile()) {
            result.error = path;
            return result;
        }
        total += static_cast<quint64>(info.size());
        if (total > kMaxArtDatabaseSize) {
            result.error = path;
            return result;
        }
        chosen << path;
        names << name;
        taken.insert(name);
    }

    QSaveFile data(dir.filePath(kDataFileName));
    if (!data.open(QIODevice::WriteOnly)) {
        result.error = data.fileName();
        return result;
    }
    ArtEntryList packed;
    quint64 offset = 0;
    for (qsizetype i = 0; i < chosen.size(); ++i) {
        // The entry uses the bytes really copied, not the size measured above, so the offsets hold
        // even if a file changed meanwhile. Files of 100 and 40 bytes get offsets 0 and 100.
        const qint64 copied = AppendFile(chosen[i], data);
        // A file that grew since it was measured could push the offsets past 32 bits.
        if (copied < 0 || offset + static_cast<quint64>(copied) > kMaxArtDatabaseSize) {
            data.cancelWriting();
            result.error = chosen[i];
            return result;
        }
        packed.emplace_back(names[i], SArtEntry{static_cast<DWORD>(copied), static_cast<DWORD>(offset)});
        offset += static_cast<quint64>(copied);
    }

    const QString mapPath = dir.filePath(kMapFileName);
    // Stays empty when nothing was packed, so that no map file is made beside the empty data file.
    std::optional<QSaveFile> map;
    if (!packed.empty()) {
        map.emplace(mapPath);
        const QByteArray bytes = WriteArtMap(packed);
        if (!map->open(QIODevice::WriteOnly) || map->write(bytes) != bytes.size()) {
            map->cancelWriting();
            data.cancelWriting();
            result.error = mapPath;
            return result;
        }
    }
    // An old map goes before the data it described, so no map ever points into other
    // bytes; the new one follows the data.
    if (QFile::exists(mapPath) && !QFile::remove(mapPath)) {
        if (map)
            map->cancelWriting();
        data.cancelWriting();
        result.error = mapPath;
        return result;
    }
    if (!data.commit()) {
        if (map)
            map->cancelWriting();
        result.error = data.fileName();
        return result;
    }
    if (map && !map->commit()) {
        result.error = mapPath;
        return result;
    }
    result.packed = std::move(packed);
    return result;
}

// "LOGO.PNG" gives ".PNG"; "NOTES.BACKUP" has six letters after the dot and gives ".GIF", as does
// a name without a dot.
QString ExtractionExtension(const QString& name)
{
    static const QRegularExpression kExtension(QStringLiteral("\\.([A-Za-z0-9]{1,4})$"));
    const QRegularExpressionMatch match = kExtension.match(name);
    return match.hasMatch() ? QLatin1Char('.') + match.captured(1) : QStringLiteral(".GIF");
}

QString ExtractPackedPicture(const QString& path)
{
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    if (cut <= 0)
        return {};
    // Stored names use "\" and may differ in case from the folders on disk.
    QString folder = paths::ToSlashes(path.left(cut));
    if (!QFileInfo(folder).isDir())
        folder = paths::LookupPath(QString(), folder).value_or(folder);
    const QString name = path.mid(cut + 1);
    if (name.isEmpty())
        return {};
    QFile mapFile(QDir(folder).filePath(kMapFileName));
    if (!mapFile.open(QIODevice::ReadOnly))
        return {};
    const std::optional<ArtMap> map = ReadArtMap(mapFile.readAll());
    if (!map)
        return {};
    const auto found = map->find(name.toUpper());
    if (found == map->end())
        return {};
    // The sum is taken in 64 bits: offset 0xFFFFFFF0 plus length 0x20 would wrap to 0x10 in 32
    // bits and pass the test against a short data file.
    QFile data(QDir(folder).filePath(kDataFileName));
    if (!data.open(QIODevice::ReadOnly) || !data.seek(found->second.offset) ||
        static_cast<quint64>(data.size()) < quint64{found->second.offset} + found->second.length)
        return {};

    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (cache.isEmpty() || !QDir().mkpath(cache))
        return {};
    QTemporaryFile out(QDir(cache).filePath(QStringLiteral("~XFER-XXXXXX") + ExtractionExtension(name)));
    if (!out.open())
        return {};
    constexpr qint64 kPiece = 10000;
    qint64 left = found->second.length;
    while (left > 0) {
        const QByteArray piece = data.read(std::min(left, kPiece));
        if (piece.isEmpty() || out.write(piece) != piece.size())
            return {}; // the temporary file goes with `out`
        left -= piece.size();
    }
    if (!out.flush())
        return {};
    // Until here each early return deletes the temporary file through `out`; from here on the file
    // belongs to the caller.
    out.setAutoRemove(false);
    return out.fileName();
}
