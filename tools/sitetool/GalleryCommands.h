// sitetool's gallery commands: the maintenance builders of the gallery run from the
// command line, page templates made from a description, and a dump of page files.
//
//     sitetool gallery artdb SRC DST [--now TIME]
//     sitetool gallery browser FOLDER OUT.pgv [--root DIR] [--now TIME]
//     sitetool gallery wizdt TEMPLATES OUT [--now TIME]
//     sitetool gallery template TEMPLATE.json OUT.pgv [--now TIME]
//     sitetool dump FILE.pgv     (any file that is not a site file)
//
// artdb packs the art tree SRC into databases under DST; browser writes the gallery page
// of the folder's pictures, their remote names relative to DIR (the folder itself unless
// given); wizdt writes the gallery page of the templates listed in TEMPLATES's
// "pagewizards.txt"; template writes the page a description gives (below). TIME (ISO 8601,
// UTC) names the pages made, so two runs give the same bytes. Every message goes to the
// standard error, and a run that gave one exits with 1.
//
// A template description is a JSON object:
//     { "title": "...", "size": [W, H], "background": "#RRGGBB",
//       "objects": [ OBJECT... ] }
// each OBJECT with "rect": [X, Y, W, H] and optional "keyword" and "prompt"; then
// either "picture": an SVG file beside the description, drawn at the object's size, or
// "text": [paragraph...] with optional "font", "points", "bold", "italic", "color" and
// "align" (left, center, right).
#pragma once

#include <QStringList>

namespace sitetool {

// Whether the arguments are one of these commands.
bool IsGalleryCommand(const QStringList& args);
// Runs it; the exit status.
int RunGalleryCommand(const QStringList& args);

} // namespace sitetool
