// Pictures read through Qt's image plugins (the qt6-image-formats-plugins package and
// Qt's own icon reader), under the same size limits as the codecs of our own. Only the
// plugins named here are used, and only when installed: a type without its plugin is
// neither read nor offered.
#include "imaging/ImageCodecs.h"
#include "imaging/PictureTypes.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <cstring>
#include <limits>

namespace imaging {
namespace {

struct SPluginType {
    int format;
    const char* plugin;
    const char* title;
    std::initializer_list<const char*> patterns;
};

// In the order a file is tried: the strictest test first. The icon header (zeros, then
// 1 or 2) is so short that a TARGA header passes it, so icons come last.
const SPluginType kPluginTypes[] = {
    {CLeadBitmap::kFormatTiff, "tiff", "TIFF", {"*.tif", "*.tiff"}},
    {CLeadBitmap::kFormatWebp, "webp", "WebP", {"*.webp"}},
    {CLeadBitmap::kFormatIcns, "icns", "Apple Icons", {"*.icns"}},
    {CLeadBitmap::kFormatTga, "tga", "Truevision TARGA", {"*.tga"}},
    {CLeadBitmap::kFormatIcon, "ico", "Icons & Cursors", {"*.ico", "*.cur"}},
};

// The file's own marks of its type, tested before its plugin is asked (which would
// otherwise warn about every file of another type).
bool HasSignature(int format, const BYTE* data, std::size_t size)
{
    const auto starts = [data, size](const char* mark, std::size_t length, std::size_t at = 0) {
        return size >= at + length && std::memcmp(data + at, mark, length) == 0;
    };
    switch (format) {
    case CLeadBitmap::kFormatTiff:
        return starts("II*\0", 4) || starts("MM\0*", 4);
    case CLeadBitmap::kFormatWebp:
        return starts("RIFF", 4) && starts("WEBP", 4, 8);
    case CLeadBitmap::kFormatIcns:
        return starts("icns", 4);
    case CLeadBitmap::kFormatTga:
        // Uncompressed true colour with the version 2 footer, the only kind Qt reads.
        return size >= 18 + 26 && data[2] == 2 && starts("TRUEVISION-XFILE.", 17, size - 18);
    case CLeadBitmap::kFormatIcon:
        return size >= 6 && data[0] == 0 && data[1] == 0 && (data[2] == 1 || data[2] == 2) && data[3] == 0 &&
               (data[4] != 0 || data[5] != 0);
    default:
        return false;
    }
}

bool Installed(const SPluginType& type)
{
    return QImageReader::supportedImageFormats().contains(QByteArray(type.plugin));
}

const SPluginType* Find(int format)
{
    for (const SPluginType& type : kPluginTypes)
        if (type.format == format)
            return &type;
    return nullptr;
}

// A reader of the bytes (not copied) through the plugin.
class CPluginReader {
  public:
    CPluginReader(const BYTE* data, std::size_t size, const char* plugin)
        : m_bytes(QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size))),
          m_buffer(&m_bytes)
    {
        m_buffer.open(QIODevice::ReadOnly);
        m_reader.setDevice(&m_buffer);
        m_reader.setFormat(plugin);
        m_reader.setDecideFormatFromContent(false);
    }
    QImageReader& Reader() { return m_reader; }

  private:
    QByteArray m_bytes;
    QBuffer m_buffer;
    QImageReader m_reader;
};

// Qt's readers also refuse a picture above an allocation limit, one for the whole process
// (128 MB unless changed) that our own limits do not follow. Those are checked first; for
// the one read the limit is then that of the picture's pixels at the widest a reader makes
// (8 bytes), and the process's own is given back after.
class CReadAllocationLimit {
  public:
    explicit CReadAllocationLimit(qint64 pixels) : m_previous(QImageReader::allocationLimit())
    {
        const qint64 bytes = 8 * pixels;
        QImageReader::setAllocationLimit(static_cast<int>((bytes + kMegabyte - 1) / kMegabyte));
    }
    ~CReadAllocationLimit() { QImageReader::setAllocationLimit(m_previous); }
    CReadAllocationLimit(const CReadAllocationLimit&) = delete;
    CReadAllocationLimit& operator=(const CReadAllocationLimit&) = delete;

  private:
    static constexpr qint64 kMegabyte = 1 << 20;
    int m_previous;
};

// The size the reader states before reading, checked against our limits: kSuccess with
// extent invalid when the reader cannot tell it (Apple icons' cannot).
int StatedSize(QImageReader& reader, QSize& extent)
{
    extent = reader.size();
    if (!extent.isValid())
        return CLeadBitmap::kSuccess;
    if (extent.isEmpty())
        return CLeadBitmap::kErrorFileFormat;
    if (!SizeAllowed(extent.width(), extent.height()))
        return CLeadBitmap::kErrorImageTooLarge;
    return CLeadBitmap::kSuccess;
}

} // namespace

int SniffPluginFormat(const BYTE* data, std::size_t size)
{
    if (!data || size == 0 || size > static_cast<std::size_t>(std::numeric_limits<qsizetype>::max()))
        return 0;
    for (const SPluginType& type : kPluginTypes) {
        if (!HasSignature(type.format, data, size) || !Installed(type))
            continue;
        CPluginReader reader(data, size, type.plugin);
        if (reader.Reader().canRead())
            return type.format;
    }
    return 0;
}

int PluginInfo(const BYTE* data, std::size_t size, int format, LeadFileInfo& info)
{
    const SPluginType* type = Find(format);
    if (!type || !data || size == 0)
        return CLeadBitmap::kErrorFileFormat;
    CPluginReader reader(data, size, type->plugin);
    QSize extent;
    if (const int status = StatedSize(reader.Reader(), extent); status != CLeadBitmap::kSuccess)
        return status;
    int depth = DepthOfFormat(reader.Reader().imageFormat());
    if (!extent.isValid() || depth == 32) {
        // The picture is read when only reading tells its size, or when it has an alpha
        // channel: whether it keeps 32 bits is then for its pixels to say, as on loading.
        CLeadBitmap picture;
        if (const int status = DecodePlugin(data, size, format, picture); status != CLeadBitmap::kSuccess)
            return status;
        extent = QSize(picture.Width(), picture.Height());
        depth = picture.BitsPerPixel();
    }
    info.Format = format;
    info.Width = extent.width();
    info.Height = extent.height();
    info.BitsPerPixel = depth;
    info.TotalPages = 1;
    return CLeadBitmap::kSuccess;
}

int DecodePlugin(const BYTE* data, std::size_t size, int format, CLeadBitmap& out)
{
    const SPluginType* type = Find(format);
    if (!type || !data || size == 0)
        return CLeadBitmap::kErrorFileFormat;
    CPluginReader reader(data, size, type->plugin);
    // The size the file states is checked before anything is allocated for it; without
    // one, the reader may make no more than the largest picture allowed.
    QSize extent;
    if (const int status = StatedSize(reader.Reader(), extent); status != CLeadBitmap::kSuccess)
        return status;
    QImage image;
    {
        const CReadAllocationLimit limit(extent.isValid() ? qint64(extent.width()) * extent.height()
                                                          : CLeadBitmap::kMaxPixels);
        image = reader.Reader().read();
    }
    if (image.isNull())
        return CLeadBitmap::kErrorFileFormat;
    if (!SizeAllowed(image.width(), image.height()))
        return CLeadBitmap::kErrorImageTooLarge;
    const int status = out.FromImage(std::move(image), 0);
    if (status != CLeadBitmap::kSuccess)
        return status;
    // Some readers give every picture an alpha channel (TARGA's always does): one that
    // covers everything is no transparency, and the picture keeps 24 bits per pixel.
    if (out.BitsPerPixel() == 32 && !out.HasAlpha())
        return out.ColorRes(out, 24, 0);
    return CLeadBitmap::kSuccess;
}

std::vector<SPictureType> ReadablePictureTypes()
{
    std::vector<SPictureType> types = {
        {QStringLiteral("GIF"), {QStringLiteral("*.gif")}},
        {QStringLiteral("JPEG"),
         {QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"), QStringLiteral("*.jpe")}},
        {QStringLiteral("Portable Network Graphics"), {QStringLiteral("*.png")}},
        {QStringLiteral("Bitmaps"), {QStringLiteral("*.bmp"), QStringLiteral("*.dib")}},
    };
    for (const SPluginType& type : kPluginTypes) {
        if (!Installed(type))
            continue;
        SPictureType shown{QString::fromLatin1(type.title), {}};
        for (const char* pattern : type.patterns)
            shown.patterns << QString::fromLatin1(pattern);
        types.push_back(std::move(shown));
    }
    return types;
}

QString PictureFileFilter()
{
    const std::vector<SPictureType> types = ReadablePictureTypes();
    QStringList all;
    for (const SPictureType& type : types)
        all << type.patterns;
    QStringList parts{QStringLiteral("Pictures"), all.join(QLatin1Char(';'))};
    for (const SPictureType& type : types)
        parts << type.title << type.patterns.join(QLatin1Char(';'));
    parts << QStringLiteral("All Files") << QStringLiteral("*");
    return parts.join(QLatin1Char('|')) + QLatin1Char('|');
}

} // namespace imaging
