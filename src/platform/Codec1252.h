// Windows-1252, the single-byte code page of stored strings and written HTML.
// Its 0x80-0x9F block differs from Latin-1; five of those bytes are unassigned.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace codec1252 {

// The Unicode character of a byte. Unassigned bytes (0x81, 0x8D, 0x8F, 0x90, 0x9D)
// map to the C1 control of the same value, as the platform's converter does.
char16_t ToUnicode(unsigned char byte);

// The byte of a character, or nothing when the code page has none.
std::optional<unsigned char> FromUnicode(char16_t ch);

QString Decode(const QByteArray& bytes);
QString Decode(const char* data, qsizetype size);

// A text file's bytes: UTF-8 when they are valid UTF-8, else Windows-1252.
QString DecodeUtf8Or1252(const QByteArray& bytes);

// True when every UTF-16 unit of the text has a byte.
bool CanEncode(const QString& text);

// Bytes of the text; characters without a byte become '?'.
QByteArray Encode(const QString& text);

// Bytes of the text; characters without a byte become numeric references "&#N;"
// (surrogate pairs give one reference of the whole code point).
QByteArray EncodeWithReferences(const QString& text);

}  // namespace codec1252
