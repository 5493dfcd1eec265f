/*
 * Parses ini text once into a list of sections with their keys and answers lookups from that list.
 * Parse keeps sections and keys in file order, duplicates included; Value scans from the front,
 * which is what lets the first of a name win. GetString and GetInt both go through Value and fall
 * back to the default when it finds nothing.
 */
#include "platform/IniFile.h"

#include "platform/Codec1252.h"

#include <QFile>

namespace {

// The blanks the platform trims: spaces and tabs (line ends are gone already).
bool IsBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

QStringView Trim(QStringView s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && IsBlank(s[b]))
        ++b;
    // Testing e > b stops an all-blank view here: the first loop has already moved b to the end,
    // and the result is empty.
    while (e > b && IsBlank(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}

QString Unquote(QStringView v)
{
    // At least two characters, so a lone quote stays as it is. The ends must be the same kind of
    // quote. Blanks inside the quotes survive, because Parse trims before it calls this.
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        return v.mid(1, v.size() - 2).toString();
    return v.toString();
}

} // namespace

CIniFile::CIniFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    Parse(file.read(kMaxFileSize));
    loaded_ = true;
}

CIniFile CIniFile::FromBytes(const QByteArray& bytes)
{
    CIniFile ini;
    ini.Parse(bytes.left(kMaxFileSize));
    ini.loaded_ = true;
    return ini;
}

void CIniFile::Parse(const QByteArray& bytes)
{
    static const QByteArray kUtf8Bom("\xEF\xBB\xBF", 3);
    const QString text =
        bytes.startsWith(kUtf8Bom) ? QString::fromUtf8(bytes.mid(3)) : codec1252::Decode(bytes);

    // Lines before the first section header belong to a section without a name.
    sections_.append(Section{});
    for (QStringView raw : QStringView(text).split(u'\n')) {
        if (raw.endsWith(u'\r'))
            raw.chop(1);
        const QStringView line = Trim(raw);
        if (line.isEmpty() || line.front() == u';')
            continue;
        if (line.front() == u'[') {
            // The last bracket closes the header: "[a]b] x" names the section "a]b", and the text
            // after it is ignored.
            const qsizetype close = line.lastIndexOf(u']');
            if (close > 0) {
                sections_.append(Section{Trim(line.mid(1, close - 1)).toString(), {}});
                continue;
            }
            // Without a closing bracket the line is read as a key line.
        }
        // The first '=' splits the line, so "a=b=c" gives the key "a" the value "b=c".
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue; // a key without '=' has no value: lookups give the default
        sections_.back().keys.append(Key{Trim(line.left(eq)).toString(), Unquote(Trim(line.mid(eq + 1)))});
    }
}

std::optional<QString> CIniFile::Value(const QString& section, const QString& key) const
{
    const QStringView wantSection = Trim(section);
    const QStringView wantKey = Trim(key);
    for (const Section& s : sections_) {
        if (QStringView(s.name).compare(wantSection, Qt::CaseInsensitive) != 0)
            continue;
        // Only the first section of the name is searched.
        for (const Key& k : s.keys)
            if (QStringView(k.name).compare(wantKey, Qt::CaseInsensitive) == 0)
                return k.value;
        return std::nullopt;
    }
    return std::nullopt;
}

QString CIniFile::GetString(const QString& section, const QString& key, const QString& defaultValue) const
{
    if (auto v = Value(section, key))
        return *v;
    // A found value was trimmed when it was parsed; the default loses only its trailing blanks and
    // keeps its leading ones.
    QStringView d(defaultValue);
    while (!d.isEmpty() && IsBlank(d.back()))
        d.chop(1);
    return d.toString();
}

std::optional<int> CIniFile::ParseInt(const QString& text)
{
    const QStringView s = Trim(text);
    qsizetype i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) {
        negative = s[i] == u'-';
        ++i;
    }
    const qsizetype firstDigit = i;
    quint32 value = 0; // wraps like the platform's 32-bit conversion
    while (i < s.size() && s[i] >= u'0' && s[i] <= u'9') {
        value = value * 10u + static_cast<quint32>(s[i].unicode() - u'0');
        ++i;
    }
    // Nothing but a sign, or text such as "abc", consumes no digit and is no number.
    if (i == firstDigit)
        return std::nullopt;
    // Negates without signed overflow: "-5" becomes 4294967291, which the cast reads as -5.
    if (negative)
        value = 0u - value;
    return static_cast<int>(value);
}

int CIniFile::GetInt(const QString& section, const QString& key, int defaultValue) const
{
    const auto v = Value(section, key);
    if (!v)
        return defaultValue;
    return ParseInt(*v).value_or(defaultValue);
}

QString GetPrivateProfileString(const QString& section, const QString& key, const QString& defaultValue,
                                const QString& path)
{
    return CIniFile(path).GetString(section, key, defaultValue);
}

int GetPrivateProfileInt(const QString& section, const QString& key, int defaultValue, const QString& path)
{
    return CIniFile(path).GetInt(section, key, defaultValue);
}
