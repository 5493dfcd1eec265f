/*
 * Converts between Windows-1252 bytes and UTF-16 text, one byte to one unit. Both directions share
 * one table for 0x80 to 0x9F and use the value itself elsewhere, so every byte survives decoding
 * and encoding again. The encoders differ only in what they put for a unit that has no byte.
 */
#include "platform/Codec1252.h"

#include <QStringDecoder>

namespace codec1252 {
namespace {

// 0x80..0x9F; unassigned positions keep their own value.
constexpr char16_t kHighBlock[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

char16_t ToUnicode(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return kHighBlock[byte - 0x80];
    return byte;
}

std::optional<unsigned char> FromUnicode(char16_t ch)
{
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF))
        return static_cast<unsigned char>(ch);
    // The position in the table gives the byte: 0x20AC is at 0 and becomes 0x80. U+0080 is not in
    // the table and has no byte.
    for (int i = 0; i < 32; ++i)
        if (kHighBlock[i] == ch)
            return static_cast<unsigned char>(0x80 + i);
    return std::nullopt;
}

QString Decode(const char* data, qsizetype size)
{
    QString out;
    out.resize(size);
    for (qsizetype i = 0; i < size; ++i)
        out[i] = QChar(ToUnicode(static_cast<unsigned char>(data[i])));
    return out;
}

QString Decode(const QByteArray& bytes) { return Decode(bytes.constData(), bytes.size()); }

bool CanEncode(const QString& text)
{
    for (QChar c : text)
        if (!FromUnicode(c.unicode()))
            return false;
    return true;
}

QByteArray Encode(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text) {
        auto b = FromUnicode(c.unicode());
        out.append(b ? static_cast<char>(*b) : '?');
    }
    return out;
}

QByteArray EncodeWithReferences(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (auto b = FromUnicode(c.unicode())) {
            out.append(static_cast<char>(*b));
            continue;
        }
        char32_t cp = c.unicode();
        // A pair is joined and its second half skipped: D83D DE00 gives one reference, &#128512;.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(c, text[i + 1]);
            ++i;
        }
        out.append("&#").append(QByteArray::number(static_cast<uint>(cp))).append(';');
    }
    return out;
}

QString DecodeUtf8Or1252(const QByteArray& bytes)
{
    // Stateless makes a sequence cut off at the end count as an error, so a text ending in a lone
    // E9 byte is decoded as Windows-1252.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return Decode(bytes);
}

}  // namespace codec1252
