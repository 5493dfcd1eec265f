// The private-profile reader over arbitrary bytes (ini files and internet shortcuts
// come from outside).
#include "platform/IniFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const CIniFile ini =
        CIniFile::FromBytes(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    (void)ini.GetString(QStringLiteral("InternetShortcut"), QStringLiteral("URL"), QStringLiteral("Bogus"));
    (void)ini.GetInt(QStringLiteral("Debug"), QStringLiteral("menu"), 0);
    (void)ini.GetInt(QString(), QString(), -1);
    return 0;
}
