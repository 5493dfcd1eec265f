#include "gallery/ArtDatabase.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QtEndian>

namespace {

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
        map[name] = entry;
    }
    return map;
}

QByteArray WriteArtMap(const ArtMap& map)
{
    QByteArray out;
    if (map.size() < 0xFFFF) {
        PutU16(out, static_cast<quint16>(map.size()));
    } else {
        PutU16(out, 0xFFFF);
        PutU32(out, static_cast<quint32>(map.size()));
    }
    for (const auto& [name, entry] : map) {
        const QByteArray bytes = name.toUtf8();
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
    const QString folder = path.left(cut);
    const QString name = path.mid(cut + 1);
    if (name.isEmpty())
        return {};
    QFile mapFile(QDir(folder).filePath(QStringLiteral("map.dat")));
    if (!mapFile.open(QIODevice::ReadOnly))
        return {};
    const std::optional<ArtMap> map = ReadArtMap(mapFile.readAll());
    if (!map)
        return {};
    const auto found = map->find(name.toUpper());
    if (found == map->end())
        return {};
    QFile data(QDir(folder).filePath(QStringLiteral("graphics.dat")));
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
    out.setAutoRemove(false);
    return out.fileName();
}
