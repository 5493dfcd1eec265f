// The program's dialog colours: the gallery tabs' labels are painted in the active colour
// for the current tab and the inactive one for the others. Both come from the private ini
// file ("Lattica.ini" in the program folder), sections "ActiveDlgColor" and
// "InActiveDlgColor", keys "red", "green", "blue"; defaults black and RGB(123, 17, 52).
#pragma once

#include "platform/ColorRef.h"

COLORREF GetDialogColor(bool active);
// The same from an ini file of that path.
COLORREF GetDialogColorFrom(const QString& iniPath, bool active);
