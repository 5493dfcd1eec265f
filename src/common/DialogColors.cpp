/*
 * Reads three colour components from an ini section chosen by the active flag, falling back to a
 * default for each component.
 */
#include "common/DialogColors.h"

#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "platform/Types.h"

COLORREF GetDialogColorFrom(const QString& iniPath, bool active)
{
    const CIniFile ini(iniPath);
    const QString section = active ? QStringLiteral("ActiveDlgColor") : QStringLiteral("InActiveDlgColor");
    const int r = ini.GetInt(section, QStringLiteral("red"), active ? 0 : 123);
    const int g = ini.GetInt(section, QStringLiteral("green"), active ? 0 : 17);
    const int b = ini.GetInt(section, QStringLiteral("blue"), active ? 0 : 52);
    // The casts keep the low eight bits, so an ini value of 300 becomes 44.
    return RGB(BYTE(r), BYTE(g), BYTE(b));
}

COLORREF GetDialogColor(bool active)
{
    return GetDialogColorFrom(paths::PrivateIniPath(), active);
}
