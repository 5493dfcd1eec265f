// sitetool's text commands: a one-page site of RTF files stacked as text objects, with the
// engine's line rectangles beside it, and the spelling walk over an RTF file.
#pragma once

#include <QString>
#include <QStringList>

namespace sitetool {

// OUT.lsf with one page "Text" holding each RTF file as a text object WIDTH wide, one
// below the other; OUT.lines.txt lists each object's lines as the engine laid them out:
// "NAME LINE LEFT TOP RIGHT BOTTOM" in page pixels.
bool WriteTextSite(const QString& out, int width, const QStringList& rtfFiles, QString* error);
// Each word the checker stops at in the file, ignoring all: "POSITION KIND WORD FIRST".
bool SpellWalk(const QString& rtfFile, QString& out, QString* error);

} // namespace sitetool
