/*
 * Moves the style and behaviours words between memory and three outside forms: an eight-byte
 * buffer, an archive record and a registry key. The free functions below interpret a gallery
 * item's text, where ParseGalleryKeyword produces the upper-cased keyword that IsFormatKey
 * compares against.
 */
#include "common/ContentProps.h"

#include "platform/Archive.h"

#include <QtEndian>

std::optional<DWORD> ReadRegistryDword(const IRegistryKeyReader& key, const QString& name)
{
    const std::optional<RegistryValue> value = key.QueryValue(name);
    // Checking the size first keeps the four-byte read below within the data.
    if (!value || value->type != RegistryValue::Dword || value->bytes.size() != 4)
        return std::nullopt;
    return qFromLittleEndian<quint32>(value->bytes.constData());
}

bool CContentProps::Set(DWORD style, DWORD behaviors)
{
    m_style = style;
    m_behaviors = behaviors;
    return true;
}

int CContentProps::WriteTo(std::span<BYTE> buffer) const
{
    // A short buffer is refused before anything is touched, so neither the buffer nor, in
    // ReadFrom, the members end up half changed.
    if (buffer.size() < static_cast<std::size_t>(kTransferSize))
        return 0;
    qToLittleEndian<quint32>(m_style, buffer.data());
    qToLittleEndian<quint32>(m_behaviors, buffer.data() + 4);
    return kTransferSize;
}

int CContentProps::ReadFrom(std::span<const BYTE> buffer)
{
    if (buffer.size() < static_cast<std::size_t>(kTransferSize))
        return 0;
    m_style = qFromLittleEndian<quint32>(buffer.data());
    m_behaviors = qFromLittleEndian<quint32>(buffer.data() + 4);
    return kTransferSize;
}

void CContentProps::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kRecordVersion << m_style << m_behaviors;
    } else {
        DWORD version = 0;
        // The version has to be read even though it is not used, since it stands before the two
        // words in the record.
        ar >> version >> m_style >> m_behaviors;
    }
}

bool CContentProps::LoadFromRegistry(const IRegistryKeyReader& key)
{
    DWORD tabProperties = 0;
    bool complete = false;
    if (const auto category = ReadRegistryDword(key, QStringLiteral("ContentCategory"))) {
        m_style = *category;
        if (const auto tabs = ReadRegistryDword(key, QStringLiteral("ContentTabProperties"))) {
            tabProperties = *tabs;
            if (const auto behaviors = ReadRegistryDword(key, QStringLiteral("ContentBehaviors"))) {
                m_behaviors = *behaviors;
                complete = true;
            }
        }
    }
    // Category 4 with tab properties 2 gives 0x4 | (0x2 << 8) = 0x204. When a value is missing the
    // words read before it stay set, and an unread tab value adds 0.
    m_style |= tabProperties << kTabPropertyShift;
    return complete;
}

GalleryKeyword ParseGalleryKeyword(const QString& wizardType)
{
    const QString text = wizardType.trimmed();
    GalleryKeyword result;
    // Only a space splits the text. " path  abc " is trimmed, then gives the keyword "PATH" and
    // the argument "ABC".
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    if (blank < 0) {
        result.keyword = text.toUpper();
        return result;
    }
    result.keyword = text.left(blank).toUpper();
    QString argument = text.mid(blank + 1);
    qsizetype start = 0;
    while (start < argument.size() && argument[start].isSpace())
        ++start;
    result.argument = argument.mid(start).toUpper();
    return result;
}

bool IsFormatKey(const QString& keyword)
{
    // The comparison is case-sensitive, so the keyword must already be upper-cased.
    return keyword == QLatin1String("RGB?") || keyword == QLatin1String("GRA_") ||
           keyword == QLatin1String("FNT_");
}

bool IsSubGalleryLink(const QString& wizardType)
{
    return wizardType.startsWith(QLatin1String("PATH "), Qt::CaseInsensitive);
}
