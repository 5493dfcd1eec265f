// Small helpers every part of the program calls: unique names, fitting one rectangle
// into another, byte comparison, display questions and the user's special folders.
// The global-block helpers live in platform/GlobalBlock.h, the web palette in
// platform/WebPalette.h.
#pragma once

#include "platform/Geometry.h"
#include "platform/Types.h"

#include <QString>

// prefix + year, month, day of week, day, hour, minute, second, millisecond of the
// current UTC time and a counter that restarts every millisecond, each as upper-case
// hexadecimal without leading zeros, run together. Because the fields run together two
// different times can spell the same text; every name handed out in this process is
// remembered and the counter counts on until the name is new. User-interface thread only.
QString MakeUniqueName(const QString& prefix);

// Replaces inner by the largest rectangle of inner's proportions that fits into outer,
// centred on the free axis when centre is true, else at outer's top-left. An empty
// inner or outer (after normalising) leaves inner as it was.
void FitRectInRect(CRect& inner, const CRect& outer, bool centre);

// True when the count bytes are equal (true for count 0).
bool CompareBytes(const BYTE* a, const BYTE* b, UINT count);

// Whether the screen draws through a palette (never on Linux displays).
bool IsPaletteDevice();
// Bits per pixel of the screen.
int GetBitsPerPixel();

class CShellFuncs {
  public:
    // Shell folder numbers the program asks for.
    static constexpr int kPersonal = 5;    // the user's documents
    static constexpr int kMyMusic = 13;    // the user's music
    static constexpr int kMyPictures = 39; // the user's pictures

    // The path of a special folder without a trailing separator; empty when the folder is
    // unknown or does not exist. Returns whether the folder was found.
    static bool GetSpecialFolderPath(QString& out, int folder);
};
