// Printing a page and saving it as a picture. Both draw the page, without selection
// handles, into an image of their own at one pixel per page unit, whatever view is
// active; on paper 72 page units make an inch. A page larger than the printable area is
// printed scaled to one sheet or at actual size over several, as the user chooses.
#pragma once

#include "platform/Geometry.h"

#include <QImage>
#include <QString>
#include <optional>

class CFolioDoc;
class QPrinter;

struct SPrintLayout {
    int printableWidth = 0; // page units (1/72 inch)
    int printableHeight = 0;
    int across = 1;
    int down = 1;
    int count = 1;
};

// The sheets a page needs on a printable area of that many page units; nullopt for an
// empty area (nothing can be printed there).
std::optional<SPrintLayout> ComputePrintLayout(CSize page, CSize printable);
// The part of the page on sheet n (from 1): the whole page when fitted, else the tile
// across and then down from the top-left corner.
CRect PrintSourceRect(const SPrintLayout& layout, bool fitOnOneSheet, int sheet, CSize page);
// The destination of a source of that many page units on a sheet whose printable area is
// `area` (device pixels at `dpi`): scaled by one percentage to fit, at least 1 %, centred.
CRect PrintDestinationRect(CSize source, const CRect& area, int dpiX, int dpiY);

// The whole page without handles; a null image for an empty page or one too large.
QImage RenderPageImage(CFolioDoc& page);

// Prints the page on the printer, asking the shell whether to fit it on one sheet when it
// needs several (the choice is read from and kept in fitOnOneSheet). False, with a message
// through the shell, when the printer has no printable area or cannot be started.
bool PrintPage(CFolioDoc& page, QPrinter& printer, bool& fitOnOneSheet);

// The page as a 24-bit BMP file; false, reported through the shell, when it cannot be
// written.
bool SavePageAsGraphic(CFolioDoc& page, const QString& path);
